"""What the dialogs of the three programs show on a real X display with a window manager: each
one opened over its main window is drawn (its inside is not one flat colour, its captions and
buttons are there) and shows what a full repaint of it shows. In the label dialog the focus is
seen on an option button as Enter moves it there, and on 印刷 again after the printer's dialog
is cancelled; after Invoxa's print dialog it is seen on the print button again, and on Master's
reader-port page on the port list."""

import collections
import os
import unittest

import orve2e
import xscreen
from test_invoxa import LINES, TITLES, write_handoff

VERSION_CAPTION = " ミルカＱＺ　●入出荷／在庫管理ソフト　のバージョン情報"
QUIT_CAPTION = " システムを終了します"
KINOU_CAPTION = " 機能バーコード 印刷"
LIST_PRINT_CAPTION = " 一覧印刷"
VOUCHER_CAPTION = " 「伝票」 印刷"
VOUCHER_PRINT_CAPTION = " 伝票印刷"
LABEL_CAPTION = " バーコード印刷"
FOCUS_COLOUR = (0, 255, 255)

# A drawn dialog has no colour covering nearly all of it; a blank one is a single colour.
MOST_OF_IT = 0.97


def commonest_share(shot):
    """The share of the window's pixels taken by its commonest colour."""
    _x, _y, w, h = shot.rect
    bpp = shot.image.bpp
    counts = collections.Counter()
    for y in range(h):
        row = shot.row(y)
        counts.update(row[i:i + 3] for i in range(0, w * bpp, bpp))
    return max(counts.values()) / (w * h)


def colour_bounds(shot, rgb):
    """(count, (x, y, width, height)) of the window's pixels of colour rgb; bounds None when
    there are none."""
    _x, _y, w, h = shot.rect
    r, g, b = rgb
    probe = bytes((b, g, r)) if shot.image.lsb_first else bytes((r, g, b))
    points = [(x, y) for y in range(h) if probe in shot.row(y)
              for x in range(w) if shot.pixel(x, y) == rgb]
    return len(points), (xscreen.bounds(points) if points else None)


def focus_points(shot):
    """The window's pixels in the focus colour, or in a shade of it a button face draws."""
    _x, _y, w, h = shot.rect
    return [(x, y) for y in range(h) for x in range(w)
            if (lambda r, g, b: g > 180 and b > 180 and r + 60 < g and r + 60 < b)(
                *shot.pixel(x, y))]


def is_frame(points, line=2):
    """True when the points draw the outline of a rectangle `line` pixels thick, all round."""
    if not points:
        return False
    x0, y0, w, h = xscreen.bounds(points)
    if w < 4 * line or h < 4 * line:
        return False
    inside = [(x, y) for x, y in points
              if x0 + line <= x < x0 + w - line and y0 + line <= y < y0 + h - line]
    ring = 2 * line * (w + h) - 4 * line * line
    return not inside and len(set(points)) >= 0.9 * ring


class DialogPaintTest(xscreen.ScreenTestCase):

    def assert_drawn(self, proc, caption):
        """The dialog captioned `caption` shows itself drawn, and as a full repaint draws it."""
        window = self.display.wait_window(proc, caption)
        shot = self.display.assert_repainted(self, window, None, repr(caption) + " opened",
                                             changes=False)
        share = commonest_share(shot)
        if share >= MOST_OF_IT:
            self.fail("%r shows one colour over %.0f%% of it: %s"
                      % (caption, 100 * share, self.display.keep(shot, "blank")))

    def assert_focus_on_one_control(self, shot, what):
        """The focus colour covers one control of the shot, and only that control."""
        count, box = colour_bounds(shot, FOCUS_COLOUR)
        if box is None or count < 500 or box[3] > 60 or count < 0.6 * box[2] * box[3]:
            self.fail("%s: the focus colour covers %d pixels in %r, not one control: %s"
                      % (what, count, box, self.display.keep(shot, "focus")))
        return box

    def assert_focus_moves_to_the_paper_kind(self, proc, inst):
        """Label dialog: the first option has the focus; four Enters take it through the page
        boxes and the start position to the chosen paper kind, each step shown as a repaint
        shows it, the focused control always in cyan."""
        window = self.display.wait_window(proc, LABEL_CAPTION)
        shot = self.display.assert_repainted(self, window, None, "the label dialog opened",
                                             changes=False)
        first = self.assert_focus_on_one_control(shot, "the first option")
        for step in range(4):
            inst.scan("{ENTER}")
            shot = self.display.assert_repainted(self, window, shot, "Enter %d" % (step + 1))
            kind = self.assert_focus_on_one_control(shot, "Enter %d" % (step + 1))
        # Below the print choice, in the left column of the dialog.
        self.assertGreater(kind[1], first[1] + first[3])
        self.assertLess(kind[0], window.rect[2] // 3)

    def assert_focus_on(self, shot, size, what):
        """The focus colour covers one control of about `size` (width, height), only that."""
        points = focus_points(shot)
        box = xscreen.bounds(points) if points else None
        if (box is None or abs(box[2] - size[0]) > 6 or abs(box[3] - size[1]) > 6
                or len(points) < 0.6 * box[2] * box[3]):
            self.fail("%s: the focus colour covers %d pixels in %r, not one control of %r: %s"
                      % (what, len(points), box, size, self.display.keep(shot, "focus")))

    def start_invoxa_printing(self):
        """Invoxa on a hand-off of two lines, its 印刷 pressed once it runs."""
        inst = self.installation(reader=False, with_db=False)
        write_handoff(inst, [TITLES] + LINES)
        script = os.path.join(inst.tmp, "script.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("click cmdPrint\n")
        return inst, inst.start("Invoxa", dict(self.display.env, ORV_UI_SCRIPT=script))

    @unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
    def test_invoxa_print_button_has_the_focus_after_the_print_dialog(self):
        """Esc in the print dialog: the voucher screen shows 印刷 in the focus colour at once,
        and Enter opens the dialog again from there."""
        inst, invoxa = self.start_invoxa_printing()
        window = self.display.wait_window(invoxa, VOUCHER_CAPTION)
        print_button = (123, 32)  # its place in the form's design
        for step in ("the click", "Enter"):
            self.display.wait_window(invoxa, VOUCHER_PRINT_CAPTION)
            self.display.key("Escape")
            self.display.wait_gone(invoxa, VOUCHER_PRINT_CAPTION)
            shot = self.display.settle(window)
            self.assert_focus_on(shot, print_button, "Esc after " + step)
            self.display.assert_repainted(self, window, None, "Esc after " + step,
                                          changes=False)
            self.display.key("Return")
        self.display.wait_window(invoxa, VOUCHER_PRINT_CAPTION)
        self.assertNotIn("UI script", inst.output(invoxa))
        inst.terminate(invoxa)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_master_label_print_cancelled_in_the_printer_dialog(self):
        """Master's product labels: a click on 印刷 opens the printer's own dialog; Esc there
        leaves the label dialog with 印刷 alone in the focus colour, nothing printed."""
        inst = self.installation()
        inst.add_base_data()
        inst.add_product("P002", "商品二")
        # No print folder: the printer's dialog is really shown.
        master = inst.start("Master", dict(self.display.env, ORV_PRINT_DIR=""))
        self.display.wait_window(master, orve2e.MASTER_CAPTION)
        inst.wait_reader_open(master)
        inst.scan("P*")  # the products listed
        inst.scan("[N]")
        label = self.display.wait_window(master, LABEL_CAPTION)
        x, y, _w, _h = label.rect
        # No product is ticked for printing: the rows are chosen by range instead.
        self.display.run("xdotool", "mousemove", str(x + 28), str(y + 95), "click", "1")
        shot = self.display.settle(label)
        before = self.display.windows_of(master)
        print_button = (440, 548, 140, 40)  # its place in the dialog's design
        self.display.run("xdotool", "mousemove", str(x + print_button[0] + 70),
                         str(y + print_button[1] + 20), "click", "1")
        printer = orve2e.wait_until(lambda: self.display.windows_of(master) - before,
                                    what="the printer's dialog")
        self.key("Escape", [str(w).encode() for w in printer])
        orve2e.wait_until(lambda: not (self.display.windows_of(master) & printer),
                          what="the printer's dialog to close")
        shot = self.display.assert_repainted(self, label, shot, "Esc in the printer's dialog")
        points = focus_points(shot)
        box = xscreen.bounds(points) if points else None
        if (box is None or any(abs(a - b) > 6 for a, b in zip(box, print_button))
                or len(points) < 0.6 * box[2] * box[3]):
            self.fail("the focus colour covers %d pixels in %r, not 印刷 at %r: %s"
                      % (len(points), box, print_button, self.display.keep(shot, "focus")))
        self.assertEqual(inst.boxes(), [])
        inst.scan("[T]")
        self.display.wait_gone(master, LABEL_CAPTION)
        inst.terminate(master)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_master_port_page_shows_its_focus_on_entry(self):
        """Entering the reader-port page: the port list has the focus and its frame, no control
        is cyan; Tab takes the frame away."""
        inst = self.installation()
        inst.add_base_data()
        master = inst.start("Master", self.display.env)
        window = self.display.wait_window(master, orve2e.MASTER_CAPTION)
        inst.wait_reader_open(master)
        before = self.display.settle(window)
        inst.scan("[4]")
        entered = self.display.settle(window, accept=lambda s: not xscreen.only_caret(
            xscreen.difference(before, s)), what="the port page")
        self.display.assert_repainted(self, window, None, "the port page", changes=False)
        self.display.key("Tab")
        tabbed = self.display.settle(window, accept=lambda s: not xscreen.only_caret(
            xscreen.difference(entered, s)), what="the window after Tab")
        # The page title is cyan by design; a control cyan on entry would lose it on Tab.
        lost = set(focus_points(entered)) - set(focus_points(tabbed))
        if lost:
            self.fail("a control was cyan on entry: %s, after Tab %s"
                      % (self.display.keep(entered, "port-page"),
                         self.display.keep(tabbed, "tabbed")))
        ring = [p for p in xscreen.difference(entered, tabbed) if entered.pixel(*p) == (0, 0, 0)]
        if not is_frame(ring):
            self.fail("the focused port list shows no frame: %s, after Tab %s"
                      % (self.display.keep(entered, "port-page"),
                         self.display.keep(tabbed, "tabbed")))
        inst.scan("[U]")
        self.assert_drawn(master, QUIT_CAPTION)
        inst.scan("[P]")
        self.assertEqual(inst.wait_exit(master), 0)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_master_and_main_dialogs(self):
        inst = self.installation()
        inst.add_base_data()
        inst.set_stock({"P001": "5"})
        master = inst.start("Master", self.display.env)
        self.display.wait_window(master, orve2e.MASTER_CAPTION)
        inst.wait_reader_open(master)
        inst.scan("[B]")
        self.assert_drawn(master, VERSION_CAPTION)
        inst.scan("[T]")
        inst.scan("[4]")
        inst.scan("[N]")
        self.assert_drawn(master, KINOU_CAPTION)
        inst.scan("[T]")
        inst.scan("[U]")
        self.assert_drawn(master, QUIT_CAPTION)
        inst.scan("[P]")
        self.assertEqual(inst.wait_exit(master), 0)

        main = inst.start_main(self.display.env)
        self.display.wait_window(main, orve2e.MAIN_CAPTION)
        inst.wait_reader_open(main)
        for scan in ["#S001#", "@T001@", "P001"]:
            inst.scan(scan)
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
        inst.scan("[N]")
        self.assert_focus_moves_to_the_paper_kind(main, inst)
        inst.scan("[T]")
        inst.scan("[2]")
        inst.scan("P*")  # the stock list of the products found
        inst.scan("[F]")
        self.assert_drawn(main, LIST_PRINT_CAPTION)
        inst.scan("[T]")
        inst.scan("[U]")
        self.assert_drawn(main, QUIT_CAPTION)
        inst.scan("[P]")
        self.assertEqual(inst.wait_exit(main), 0)
        self.assertEqual(inst.boxes(), [])

    @unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
    def test_invoxa_print_dialog(self):
        inst, invoxa = self.start_invoxa_printing()
        self.display.wait_window(invoxa, VOUCHER_CAPTION)
        self.assert_drawn(invoxa, VOUCHER_PRINT_CAPTION)
        self.assertNotIn("UI script", inst.output(invoxa))
        inst.terminate(invoxa)


if __name__ == "__main__":
    unittest.main()

"""What the dialogs of the three programs show on a real X display with a window manager: each
one opened over its main window is drawn (its inside is not one flat colour, its captions and
buttons are there) and shows what a full repaint of it shows. In the label dialog the focus is
seen on an option button as Enter moves it there."""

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
        inst = self.installation(reader=False, with_db=False)
        write_handoff(inst, [TITLES] + LINES)
        script = os.path.join(inst.tmp, "script.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("click cmdPrint\n")
        invoxa = inst.start("Invoxa", dict(self.display.env, ORV_UI_SCRIPT=script))
        self.display.wait_window(invoxa, VOUCHER_CAPTION)
        self.assert_drawn(invoxa, VOUCHER_PRINT_CAPTION)
        self.assertNotIn("UI script", inst.output(invoxa))
        inst.terminate(invoxa)


if __name__ == "__main__":
    unittest.main()

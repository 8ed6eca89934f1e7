"""The receiving page on a real display after 取消 of a row that is not the last: the row that
moves into its place is the current row, grey while the button keeps the focus, and stays
grey while the focus moves on and across a page switch; only the grid's own focus makes it
cyan. Exactly one control looks focused at every step."""

import os
import unittest

import orve2e
import xscreen

NOW = "20240501100000"
FOCUS = (0, 255, 255)
ROW = (192, 192, 192)


def bands(shot, colour):
    """The window rows (y) that the colour crosses for a third of the window: a grid row (a
    focused box or button is far narrower)."""
    x, y, w, h = shot.rect
    return [yy for yy in range(h) if shot.image.count_colour((x, y + yy, w, 1), colour) > w // 3]


def focus_marks(shot, skip=()):
    """Pixels (every second one each way) in the focus colour or its shades on a button,
    outside the window rows `skip`."""
    _x, _y, w, h = shot.rect
    return sum(1 for yy in range(0, h, 2) if yy not in skip for xx in range(0, w, 2)
               if cyanish(shot.pixel(xx, yy)))


def cyanish(pixel):
    r, g, b = pixel
    return r < 150 and g > 235 and b > 235


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class CancelRowScreenTest(xscreen.ScreenTestCase):

    def fail_with(self, shot, what, why):
        self.fail("%s: %s: %s" % (what, why, self.display.keep(shot, what.replace(" ", "-"))))

    def assert_focus_off_grid(self, shot, what):
        """The current row is grey, no row is cyan, and a control outside the grid shows the
        focus colour."""
        if not bands(shot, ROW):
            self.fail_with(shot, what, "no grey current row")
        if bands(shot, FOCUS):
            self.fail_with(shot, what, "a cyan row while the grid has no focus")
        if focus_marks(shot) < 100:
            self.fail_with(shot, what, "no control looks focused")

    def test_the_row_moved_up_is_grey_while_the_button_keeps_the_focus(self):
        inst = self.installation(now=NOW)
        inst.add_base_data()
        inst.add_product("P1", "品一")
        inst.set_stock({"P1": "3"})
        inst.insert("InpTB", [
            {"Code": "P1", "Name": "品一", "NyuSuu": "0000001", "NyuPrice": "0000100",
             "NyuNebiki": "0000000", "Henkyaku": "0000000", "NyuDate": "20240501",
             "NyuTime": "08000%d" % i, "Bikou": "", "InpDate": "2024050108000%d" % i,
             "UpdDate": ""} for i in range(3)])
        script = os.path.join(inst.tmp, "cancel.ui")
        with open(script, "w", encoding="utf-8") as f:
            f.write("click cmdNDelete\n")
        # Real boxes: the window is not the active one while the grid changes.
        main = inst.start_main(dict(self.display.env, ORV_MSGBOX_LOG="", ORV_UI_SCRIPT=script))
        window = self.display.wait_window(main, orve2e.MAIN_CAPTION)
        self.answer("削除の確認", "y")
        inst.wait_for(lambda: inst.count("InpTB") == 2, what="the cancellation")
        self.answer("削除の完了", "Return")
        shot = self.display.settle(window)
        shot = self.display.assert_repainted(self, window, shot, "the cancellation",
                                             changes=False)
        self.assert_focus_off_grid(shot, "after the cancellation")

        main_ids = [str(window.wid).encode()]
        self.key("Tab", main_ids)
        shot = self.display.assert_repainted(self, window, shot, "Tab from 取消")
        self.assert_focus_off_grid(shot, "after Tab")

        inst.scan("[1]")
        shot = self.display.settle(window, accept=lambda s: not bands(s, ROW),
                                   what="the shipping page")
        inst.scan("[0]")
        shot = self.display.settle(window, accept=lambda s: bands(s, ROW),
                                   what="the receiving page again")
        shot = self.display.assert_repainted(self, window, shot, "the page switch back",
                                             changes=False)
        self.assert_focus_off_grid(shot, "after the page switch and back")

        # A click into the grey row gives the grid the focus: the row turns cyan, and no other
        # control looks focused.
        row = bands(shot, ROW)
        x, y, w, h = window.rect
        self.display.run("xdotool", "mousemove", str(x + w // 2), str(y + row[len(row) // 2]),
                         "click", "1")
        shot = self.display.settle(window, accept=lambda s: bands(s, FOCUS),
                                   what="the click into the row")
        if bands(shot, ROW):
            self.fail_with(shot, "the click", "a grey row besides the cyan one")
        if focus_marks(shot, skip=set(bands(shot, FOCUS))):
            self.fail_with(shot, "the click", "another control still looks focused")
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

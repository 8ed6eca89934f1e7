"""The shipping page on a real display after 終了します with an unsaved edit: No at
「変更されています」, then Esc (戻る) in the quit dialog. The page stays as the user left it: the
current row is still the one the user was on (grey, as the grid has lost the focus), 終了します
alone shows the focus, and 取消 cancels that row's shipment."""

import unittest

import orve2e
import xscreen

NOW = "20240501100000"
FOCUS = (0, 255, 255)
ROW = (192, 192, 192)  # the current row of a grid without the focus


def band(shot, colour):
    """The window rows (y) where a row of the grid is painted in colour across most of it."""
    x, y, w, h = shot.rect
    return [yy for yy in range(h) if shot.image.count_colour((x, y + yy, w, 1), colour) > w // 3]


def cyanish(rgb):
    """Cyan, or a button face the style shades from it."""
    r, g, b = rgb
    return g > 180 and b > 180 and r + 60 < g and r + 60 < b


def cyan_box(shot):
    """The bounds (x0, y0, x1, y1) of every cyan pixel of the window, or None."""
    _, _, w, h = shot.rect
    xs, ys = [], []
    for yy in range(0, h, 2):
        for xx in range(0, w, 2):
            if cyanish(shot.pixel(xx, yy)):
                xs.append(xx)
                ys.append(yy)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class QuitBackScreenTest(xscreen.ScreenTestCase):

    def test_no_then_back_keeps_the_row_and_shows_one_focus(self):
        inst = self.installation(now=NOW, answers=["no",          # 「変更されています」
                                                   "yes", "ok"])  # 取消
        inst.add_base_data()
        inst.set_stock({"P001": "100"})
        main = inst.start_main(self.display.env)
        window = self.display.wait_window(main, orve2e.MAIN_CAPTION)
        inst.wait_reader_open(main)
        inst.scan("[1]")
        for _ in range(6):
            inst.scan("P001")
        inst.wait_for(lambda: inst.count("OutTB") == 6, what="six shipments")
        stamps = [s for (s,) in inst.query("SELECT InpDate FROM OutTB ORDER BY InpDate DESC")]
        first = band(self.display.settle(window, accept=lambda s: band(s, FOCUS),
                                         what="the grid with row 1 current"), FOCUS)
        # Row 5 (the second shipment) gets quantity 2; Tab leaves the cell.
        inst.scan("{DOWN}{DOWN}{DOWN}{DOWN}{2}{TAB}")
        shot = self.display.settle(
            window, accept=lambda s: band(s, FOCUS)[:1] >= [first[0] + 4 * len(first)],
            what="the grid with row 5 current")
        lit = band(shot, FOCUS)
        inst.scan("[U]")
        self.answer(" システムを終了します", "Escape")
        self.assertEqual([b["title"] for b in inst.boxes()], ["ミルカＱＺ"])
        shot = self.display.assert_repainted(self, window, shot, "No and 戻る")
        self.assertIsNone(main.poll(), "Main ended")
        grey = band(shot, ROW)
        if band(shot, FOCUS) or not grey or abs(sum(grey) / len(grey) - sum(lit) / len(lit)) > 2:
            self.fail("the current row is not row 5 in grey (%s, was %s): %s"
                      % (grey, lit, self.display.keep(shot, "row")))
        # One control shows the focus, and it is 終了します in the window's bottom right corner.
        box = cyan_box(shot)
        _, _, w, h = shot.rect
        if not box or box[2] - box[0] > w // 4 or box[1] < h * 3 // 4 or box[0] < w // 2:
            self.fail("cyan at %s, not 終了します alone: %s"
                      % (box, self.display.keep(shot, "focus")))
        # 取消 cancels the shipment the user was on.
        inst.scan("[J]")
        inst.wait_box("削除の完了")
        left = [s for (s,) in inst.query("SELECT InpDate FROM OutTB ORDER BY InpDate DESC")]
        self.assertEqual(left, stamps[:4] + stamps[5:])
        self.assertEqual(inst.query("SELECT SyuSuu FROM OutTB WHERE SyuSuu <> '0000001'"), [])
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

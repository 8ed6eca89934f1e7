"""Main's shipping page and Master's bill of materials on a real display after 終了します with an
unsaved edit: No at 「変更されています」, then Esc (戻る) in the quit dialog. The page stays as
the user left it: the current row is still the one the user was on (grey, as the grid has lost
the focus), 終了します alone shows the focus, and a delete removes that row's record. Main's
first switch to a page that shows rows, and Tab and 戻る after it, leave one control cyan."""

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


class QuitBackScreenTest(xscreen.ScreenTestCase):

    def quit_back_then_delete(self, inst, proc, window, before, lit, question):
        """終了します ([U]), No at the question titled `question`, Esc in the quit dialog; then
        the page's delete ([J]) once the page is checked."""
        inst.scan("[U]")
        self.answer(" システムを終了します", "Escape")
        self.assertEqual([b["title"] for b in inst.boxes()], [question])
        self.assert_kept(window, before, lit)
        self.assertIsNone(proc.poll(), "the program ended")
        inst.scan("[J]")
        inst.wait_box("削除の完了")

    def assert_one_focus(self, shot, what):
        """No grid row is cyan, a grey one is there, and the cyan covers one control; its
        bounds."""
        box = cyan_box(shot)
        _, _, w, _h = shot.rect
        if band(shot, FOCUS) or not band(shot, ROW):
            self.fail("%s: the current row is not grey: %s" % (what, self.display.keep(shot, "row")))
        if not box or box[2] - box[0] > w // 4 or box[3] - box[1] > 60:
            self.fail("%s: cyan at %s, not one control: %s"
                      % (what, box, self.display.keep(shot, "focus")))
        return box

    def assert_kept(self, window, before, lit):
        """After 戻る: the row `lit` (cyan before) is grey, and 終了します alone is cyan."""
        shot = self.display.assert_repainted(self, window, before, "No and 戻る")
        grey = band(shot, ROW)
        if band(shot, FOCUS) or not grey or abs(sum(grey) / len(grey) - sum(lit) / len(lit)) > 2:
            self.fail("the current row is not the user's in grey (%s, was %s): %s"
                      % (grey, lit, self.display.keep(shot, "row")))
        # One control shows the focus, and it is 終了します in the window's bottom right corner.
        box = cyan_box(shot)
        _, _, w, h = shot.rect
        if not box or box[2] - box[0] > w // 4 or box[1] < h * 3 // 4 or box[0] < w // 2:
            self.fail("cyan at %s, not 終了します alone: %s"
                      % (box, self.display.keep(shot, "focus")))

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_main_keeps_the_row_and_shows_one_focus(self):
        inst = self.installation(now=NOW, answers=["no",          # 「変更されています」
                                                   "yes", "ok"])  # 取消
        inst.add_base_data()
        inst.set_stock({"P001": "100"})
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION)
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
        self.quit_back_then_delete(inst, main, window, shot, lit, "ミルカＱＺ")
        # 取消 cancelled the shipment the user was on.
        left = [s for (s,) in inst.query("SELECT InpDate FROM OutTB ORDER BY InpDate DESC")]
        self.assertEqual(left, stamps[:4] + stamps[5:])
        self.assertEqual(inst.query("SELECT SyuSuu FROM OutTB WHERE SyuSuu <> '0000001'"), [])
        self.assertEqual(inst.quit_main(main), 0)

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_main_page_switch_shows_one_focus(self):
        """Five shipments of the day on file, Main just started: [1] shows them with row 1 grey
        and the code box alone cyan; Tab moves the cyan on, and 終了します with 戻る leaves it on
        終了します alone."""
        inst = self.installation(now=NOW)
        inst.add_base_data()
        inst.insert("OutTB", [
            {"Code": "P001", "Name": "商品一", "SyuSuu": "0000001", "SyuPrice": "0000100",
             "SyuNebiki": "0000000", "RHenkyaku": "0000000", "FHenkyaku": "0000000",
             "Unit": "個", "SyuDate": NOW[:8], "SyuTime": "09000%d" % i, "Bikou": "",
             "InpDate": NOW[:8] + "09000%d" % i, "UpdDate": ""} for i in range(5)])
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION)
        shot = self.display.settle(window)
        inst.scan("[1]")
        shot = self.display.assert_repainted(self, window, shot, "the switch to the shipping page")
        code_box = self.assert_one_focus(shot, "the shipping page")
        self.key("Tab", [str(window.wid).encode()])
        shot = self.display.assert_repainted(self, window, shot, "Tab")
        self.assertNotEqual(self.assert_one_focus(shot, "Tab"), code_box)
        inst.scan("[U]")
        self.answer(" システムを終了します", "Escape")
        shot = self.display.assert_repainted(self, window, shot, "終了します and 戻る")
        end = self.assert_one_focus(shot, "終了します and 戻る")
        _, _, w, h = shot.rect
        self.assertGreater(end[1], h * 3 // 4, "終了します lies at the window's bottom")
        self.assertGreater(end[0], w // 2, "終了します lies at the window's right")
        self.assertEqual(inst.boxes(), [])
        self.assertEqual(inst.quit_main(main), 0)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_master_keeps_the_bill_of_materials_and_its_row(self):
        inst = self.installation(answers=["no",          # 「変更されています」
                                          "yes", "ok"])  # the link's delete
        for code in ("A", "B", "C"):
            inst.add_product(code, "品 " + code)
        inst.add_components("A", [("B", "2"), ("C", "3")])
        master, window = self.start_shown(inst, "Master", orve2e.MASTER_CAPTION)
        inst.scan("[1]")
        inst.scan("A")
        # The source's components are listed with the first, B, current; its quantity becomes 9.
        shot = self.display.settle(window, accept=lambda s: band(s, FOCUS),
                                   what="the list of A's components")
        lit = band(shot, FOCUS)
        inst.scan("{9}{TAB}")
        shot = self.display.assert_repainted(self, window, shot, "the quantity edited")
        self.quit_back_then_delete(inst, master, window, shot, lit, "基本情報 登録")
        # The delete removed B, the link the user was on; C moved up with its stored quantity.
        self.assertEqual(inst.query("SELECT Renban, HSeihinCD, Suuryou FROM HSeihinTB"),
                         [("00001", "C", "3")])
        inst.terminate(master)


if __name__ == "__main__":
    unittest.main()

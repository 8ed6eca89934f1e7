"""The receiving page on a real display after the unsaved-edit question 「変更されています」:
Cancel leaves the focus in the grid with the current row cyan and the keys working at once;
No discards the edit, so the update that follows stores only what the user kept."""

import unittest

import orve2e
import xscreen

NOW = "20240501100000"
FOCUS = (0, 255, 255)


def cyan_band(shot):
    """The window rows (y) of a cyan row across the grid: the current row of the grid that
    has the focus (a focused box or button is far narrower)."""
    x, y, w, h = shot.rect
    return [yy for yy in range(h) if shot.image.count_colour((x, y + yy, w, 1), FOCUS) > w // 3]


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class DiscardScreenTest(xscreen.ScreenTestCase):

    def test_cancel_keeps_the_grid_lit_and_no_discards_the_edit(self):
        answers = ["yes",        # show the 1,100 rows at the first visit
                   "cancel",     # [2] with row 3 changed: stay on the page
                   "no", "no",   # [E] again: discard, and do not show the 1,100 rows
                   "yes", "ok"]  # [I]
        inst = self.installation(now=NOW, answers=answers)
        inst.add_partner("S001", "仕入先一", supplier=True)
        inst.add_partner("C001", "得意先一", customer=True)
        inst.add_staff("T001", "担当一")
        inst.add_product("FIN", "完成品")
        inst.set_stock({"FIN": "1100"})
        con = inst.connect()
        with con:  # 1,100 receipts of one FIN each
            con.execute(
                "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 1099) "
                "INSERT INTO InpTB (Code, Name, NyuSuu, NyuPrice, NyuNebiki, Henkyaku, NyuDate, "
                "NyuTime, Bikou, InpDate, UpdDate) SELECT 'FIN', '完成品', '0000001', '0000100', "
                "'0000000', '0000000', '20240501', printf('08%04d', i), '', "
                "printf('2024050108%04d', i), '' FROM k")
        con.close()
        main = inst.start_main(self.display.env)
        window = self.display.wait_window(main, orve2e.MAIN_CAPTION)
        inst.wait_reader_open(main)
        inst.wait_box("表示の確認")
        shot = self.display.settle(window, accept=xscreen.unlocked, what="the rows shown")
        # A scan adds row 1 and leaves the grid with the focus; row 3's quantity becomes 9.
        # The window stays locked until the scan's second has passed.
        inst.scan("FIN")
        inst.wait_for(lambda: inst.count("InpTB") == 1101, what="the receipt")
        shot = self.display.changed(window, shot, "the receipt shown, the window unlocked",
                                    xscreen.unlocked)
        inst.scan("{DOWN}{DOWN}{9}{TAB}")
        shot = self.display.changed(window, shot, "the edit", xscreen.unlocked)
        inst.scan("[2]")
        inst.wait_box("ミルカＱＺ")
        shot = self.display.assert_repainted(self, window, shot, "Cancel at the question",
                                             changes=False)
        band = cyan_band(shot)
        if not band:
            self.fail("no cyan current row after Cancel: " + self.display.keep(shot, "cancel"))
        # The keys work at once: Down moves the cyan row one row down.
        self.display.run("xdotool", "key", "Down")
        shot = self.display.assert_repainted(self, window, shot, "Down in the grid")
        moved = cyan_band(shot)
        if not moved or min(moved) <= max(band):
            self.fail("the cyan row did not move down: " + self.display.keep(shot, "down"))

        # No discards; the declined search keeps the grid; an edit of another row is updated.
        inst.scan("[E]")
        inst.wait_for(lambda: [b["title"] for b in inst.boxes()].count("表示の確認") == 2,
                      what="the second row-count question")
        inst.scan("{DOWN}{1}{TAB}")
        inst.scan("[I]")
        inst.wait_box("更新の完了")
        self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='FIN'"),
                         [("1101",)])
        self.assertEqual(inst.query("SELECT COUNT(*) FROM InpTB WHERE NyuSuu <> '0000001'"),
                         [(0,)])
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

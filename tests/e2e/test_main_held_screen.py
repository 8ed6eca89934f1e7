"""The receiving page on a real display when another program keeps reading the data file past
the wait: 更新 stores nothing and says so, and the window still shows the typed figure, its
row current and the grid focused, exactly as before the press; the next 更新 stores it."""

import unittest

import orve2e
import xscreen

NOW = "20240501100000"


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class HeldScreenTest(xscreen.ScreenTestCase):

    def test_an_update_held_up_by_a_reader_leaves_the_typed_figure_on_the_screen(self):
        inst = self.installation(now=NOW, answers=["yes", "ok", "yes", "ok"])
        inst.add_partner("S001", "仕入先一", supplier=True)
        inst.add_partner("C001", "得意先一", customer=True)
        inst.add_staff("T001", "担当一")
        inst.add_product("P1", "品一", NyuSuu="1")
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION)
        start = self.display.settle(window)
        inst.scan("P1")
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
        # The window stays locked (grey) until the scan's second has passed.
        scanned = self.display.changed(window, start, "the receipt shown, the window unlocked",
                                       xscreen.unlocked)
        inst.scan("{3}{TAB}")
        typed = self.display.changed(window, scanned, "the typed figure", xscreen.unlocked)

        # Another program reads and keeps its read open: Main's commit cannot finish.
        with inst.held_by_another_program("BEGIN", "SELECT COUNT(*) FROM InpTB"):
            inst.scan("[I]")
            inst.wait_box("更新エラー")
        shot = self.display.assert_repainted(self, window, typed, "the refused update",
                                             changes=False)
        if not xscreen.only_caret(xscreen.difference(typed, shot)):
            self.fail("the refused update changed the window: before %s, after %s"
                      % (self.display.keep(typed, "typed"), self.display.keep(shot, "refused")))
        self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB"), [("0000001",)])

        inst.scan("[I]")
        inst.wait_box("更新の完了")
        self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB"), [("0000003",)])
        self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P1'"), [("3",)])
        self.assertEqual([b["title"] for b in inst.boxes()],
                         ["更新の確認", "更新エラー", "更新の確認", "更新の完了"])
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

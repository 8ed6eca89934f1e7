"""Main's receiving page on a real display: a code typed with Enter while another program holds
the data file past the wait is refused and stays in the code box for another try; the next code
the user typed meanwhile is dropped, named in 「入力の取消」, so the retry stores the code as
typed."""

import unittest

import orve2e
import xscreen
from test_keys_after_lock_screen import CODE_BOX, NOW, click, receipts


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class MainScanHeldTypingScreenTest(xscreen.ScreenTestCase):

    def test_a_code_typed_while_a_refused_scan_waits_is_dropped(self):
        inst = self.installation(now=NOW)
        inst.add_base_data()
        inst.add_product("Q002", "商品二")
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION)
        self.display.settle(window, accept=xscreen.unlocked, what="the receiving page")
        click(self.display, window, CODE_BOX)
        self.display.run("xdotool", "type", "--delay", "30", "P001")
        with inst.held_by_another_program("BEGIN IMMEDIATE", "SELECT COUNT(*) FROM InpTB"):
            self.display.run("xdotool", "key", "Return")
            orve2e.wait_until(lambda: not xscreen.unlocked(self.display.shot(window)),
                              what="the scan's wait shown")
            self.display.run("xdotool", "type", "--delay", "30", "Q002")  # the next code
            inst.wait_box("入荷の記録エラー")
        inst.wait_box("入力の取消")
        self.assertEqual([b["title"] for b in inst.boxes()], ["入荷の記録エラー", "入力の取消"])
        self.assertIn("「Q002」", inst.boxes()[1]["text"])
        self.display.settle(window, accept=xscreen.unlocked, what="the window free again")
        # The retry: Enter on the code kept in its box.
        self.display.run("xdotool", "key", "Return")
        inst.wait_for(lambda: len(receipts(inst)) == 1, what="the retried scan")
        self.display.settle(window, accept=xscreen.unlocked, what="the retried scan stored")
        self.assertEqual([r[0] for r in receipts(inst)], ["P001"])
        self.assertEqual(len(inst.boxes()), 2)
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

"""Main started on a day with more than 1,000 receipts asks 「表示の確認」 before its window
shows. The reader is open while the question waits: codes scanned meanwhile are recorded once
the question is answered, in the order read, one receipt each."""

import unittest

import orve2e
import xscreen

NOW = "20240501100000"
RECEIPTS = 1001


def clock(second):
    """HHMMSS of the day's `second`."""
    return "%02d%02d%02d" % (second // 3600, second // 60 % 60, second % 60)


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class StartupQuestionScansTest(xscreen.ScreenTestCase):

    def test_scans_read_while_the_question_waits_are_recorded_after_it(self):
        inst = self.installation(now=NOW)
        inst.add_base_data()
        inst.add_product("Q002", "商品二")
        inst.insert("InpTB", [
            {"Code": "P001", "Name": "商品一", "NyuSuu": "0000001", "NyuPrice": "0000100",
             "NyuNebiki": "0000000", "Henkyaku": "0000000", "Unit": "個", "Bikou": "",
             "NyuDate": NOW[:8], "NyuTime": clock(i), "InpDate": NOW[:8] + clock(i),
             "UpdDate": ""} for i in range(RECEIPTS)])
        main = inst.start("Main", dict(self.display.env, ORV_MSGBOX_LOG=""))  # boxes shown
        self.wait_box("表示の確認")
        inst.wait_reader_open(main)
        for code in ("Q002", "P001", "Q002"):
            inst.scan(code)
        self.answer("表示の確認", "Return")  # はい, the default
        window = self.display.wait_window(main, orve2e.MAIN_CAPTION)
        new = "SELECT Code FROM InpTB WHERE InpDate >= '%s' ORDER BY InpDate" % NOW
        inst.wait_for(lambda: len(inst.query(new)) == 3, what="the three scans recorded")
        self.assertEqual(inst.query(new), [("Q002",), ("P001",), ("Q002",)])
        self.display.settle(window, accept=xscreen.unlocked, what="the window free")
        self.assertEqual(inst.count("InpTB"), RECEIPTS + 3)
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

"""The receiving and shipping list pages by scans: the product box's refusal, the print
button's refusal on an empty list, and a search that lists rows (after which printing is no
longer refused)."""

import unittest

import mainrun
import orve2e

TODAY = "20240415"


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class ListPagesTest(mainrun.MainRunTest):

    def setUp(self):
        self.inst = orve2e.Installation(now=TODAY + "120000")
        inst = self.inst
        inst.add_base_data()
        inst.insert("InpTB", [{
            "Code": "P001", "Name": "商品一", "NyuSuu": "0000002", "NyuPrice": "0000100",
            "NyuSakiCD": "S001", "NysName": "仕入先一", "NyuDate": TODAY, "NyuTime": "100000",
            "Unit": "個", "NyuNebiki": "0000000", "Henkyaku": "0000000", "TanCD": "T001",
            "TanName": "担当一", "Bikou": "", "InpDate": TODAY + "000001",
            "UpdDate": TODAY + "000001"}])
        self.run_main()

    def titles(self):
        return [b["title"] for b in self.inst.boxes()]

    def test_refusals_and_a_search(self):
        inst = self.inst
        inst.scan("[3]")
        inst.scan("[F]")  # nothing searched yet
        box = inst.wait_box("一覧印刷")
        self.assertEqual(box["icon"], "critical")
        inst.scan("NOSUCH")
        box = inst.wait_box("取扱商品 未登録エラー")
        self.assertIn("「 NOSUCH 」", box["text"])
        inst.scan("P001")  # a registered code: the filter for the next search
        inst.scan("[E]")
        inst.scan("[F]")  # rows listed: the print dialog's turn, no refusal
        inst.scan("[T]")  # back from the print dialog
        inst.scan("[4]")
        inst.scan("[E]")  # no shipments in the period: the grid stays empty
        inst.scan("[F]")
        inst.scan("NOSUCH")  # a last box, so every scan before it has been handled
        inst.wait_for(lambda: len(inst.boxes()) >= 4, what="the last box")
        self.assertEqual(self.titles(), ["一覧印刷", "取扱商品 未登録エラー", "一覧印刷",
                                         "取扱商品 未登録エラー"])


if __name__ == "__main__":
    unittest.main()

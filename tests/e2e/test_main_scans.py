"""The reader drives Main: page switches, partner and staff picks and item codes, as they
show in the stored movement rows."""

import time
import unittest

import orve2e


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class MainScanTest(unittest.TestCase):

    def setUp(self):
        self.inst = orve2e.Installation()
        inst = self.inst
        # Partners and staff that share a name: only the code tells them apart.
        inst.add_partner("S001", "同名商店", supplier=True)
        inst.add_partner("S002", "同名商店", supplier=True)
        inst.add_partner("C001", "得意先一", customer=True)
        inst.add_partner("C002", "得意先二", customer=True)
        inst.add_staff("T001", "山田")
        inst.add_staff("T002", "山田")
        inst.add_product("P001", "商品一", NyuSuu="3", SyuSuu="2")
        self.main = inst.start_main()
        inst.wait_reader_open(self.main)

    def tearDown(self):
        try:
            if self.main.poll() is None:
                self.inst.quit_main(self.main)
        finally:
            self.inst.close()

    def rows(self, table, cols):
        return self.inst.query("SELECT %s FROM %s ORDER BY InpDate" % (cols, table))

    def test_picks_by_code_reach_the_stored_rows(self):
        inst = self.inst
        inst.scan("#S002#")
        inst.scan("@T002@")
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
        self.assertEqual(self.rows("InpTB", "Code, NyuSuu, NyuSakiCD, NysName, TanCD, TanName"),
                         [("P001", "0000003", "S002", "同名商店", "T002", "山田")])

        inst.scan("[1]")
        inst.scan("#C002#")
        inst.scan("#S001#")  # a supplier code is no customer: nothing changes
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("OutTB") == 1, what="the shipment")
        self.assertEqual(self.rows("OutTB", "Code, SyuSuu, SyuSakiCD, TanCD"),
                         [("P001", "0000002", "C002", "T002")])
        self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P001'"),
                         [("1",)])
        self.assertEqual(inst.boxes(), [])

    def test_scans_the_grammar_refuses_change_nothing(self):
        inst = self.inst
        for scan in ["P001" + "X" * 13, "#P001", "@T001", "[P001", "{P001", "[5]", "[a]",
                     "#NOSUCH#", "@NOSUCH@", "[2]", "P001", "[3]", "P001", "[4]", "P001"]:
            inst.scan(scan)
        # The stock and list pages take codes for their searches, not as movements.
        inst.scan("[0]")
        inst.scan("#S001#")
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
        time.sleep(0.5)
        self.assertEqual(inst.count("InpTB"), 1)
        self.assertEqual(inst.count("OutTB"), 0)
        self.assertEqual(self.rows("InpTB", "NyuSakiCD, TanCD"), [("S001", "T001")])
        # A line too long for a code is named as an unknown one; of the rest only the stock page
        # speaks: P001's stock "0" is hidden by its filters.
        boxes = inst.boxes()
        self.assertEqual([b["title"] for b in boxes], ["取扱商品 未登録エラー", " 在庫数 非該当"])
        self.assertIn("P001" + "X" * 13, boxes[0]["text"])

    def test_scans_wait_while_a_scan_is_being_recorded(self):
        inst = self.inst
        # Three scans at once: each is recorded in turn, each with its own stamp.
        for _ in range(3):
            inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 3, what="three receipts")
        stamps = [r[0] for r in self.rows("InpTB", "InpDate")]
        self.assertEqual(len(set(stamps)), 3, stamps)
        self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P001'"),
                         [("9",)])


if __name__ == "__main__":
    unittest.main()

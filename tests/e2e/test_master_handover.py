"""Main and Master handing over to each other with the real programs: the newcomer's road
from an empty database, and the round trip Main -> Master -> Main."""

import unittest

import masterflow
import orve2e

TAB = "{TAB}"


@unittest.skipUnless(orve2e.built_program("Master") and orve2e.built_program("Main"),
                     "Master or Main is not built")
class MasterHandOverTest(unittest.TestCase):

    def setUp(self):
        self.others = []

    def tearDown(self):
        for proc in self.others:
            masterflow.end(proc)

    def started(self, inst, name, exclude=()):
        proc = masterflow.wait_started(inst, name, exclude)
        self.others.append(proc)
        return proc

    def test_newcomer_registers_everything_and_scans_in_main(self):
        with orve2e.Installation(now="20050401090000") as inst:
            main = inst.start_main()
            self.assertEqual(inst.wait_exit(main), 0)
            self.assertEqual(masterflow.box_titles(inst), ["入荷先の未登録エラー"])

            master = self.started(inst, "Master")
            inst.wait_reader_open(master)
            inst.scan("[2]")
            inst.scan("#S1#")
            inst.scan("{S}upplier" + TAB * 6 + "{ }" + TAB * 3)  # supplier only
            inst.wait_for(lambda: inst.count("KokyakuTB") == 1, what="the supplier")
            inst.scan("#C1#")
            inst.scan("{C}ustomer" + TAB * 5 + "{ }" + TAB * 4)  # customer only
            inst.wait_for(lambda: inst.count("KokyakuTB") == 2, what="the customer")
            inst.scan("[3]")
            inst.scan("@T1@")
            inst.scan("{T}anaka" + TAB * 3)
            inst.wait_for(lambda: inst.count("UsrTB") == 1, what="the staff member")
            inst.scan("[0]")
            for code in ("P1", "P2"):
                inst.scan(code)
                inst.scan("{I}tem" + TAB + "100" + TAB + "1" + TAB + "150" + TAB + "1" + TAB +
                          "0" + TAB + "pc" + TAB + TAB)
            inst.wait_for(lambda: inst.count("ZaikoTB") == 2, what="the products")
            self.assertEqual(inst.query("SELECT Code, NyuKyk, SyuKyk FROM KokyakuTB ORDER BY Code"),
                             [("C1", "0", "1"), ("S1", "1", "0")])

            inst.scan("[O]")
            masterflow.wait_gone(master)
            main = self.started(inst, "Main")
            inst.wait_reader_open(main)
            inst.scan("P1")
            inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
            self.assertEqual(inst.query("SELECT Code, NyuSakiCD FROM InpTB"), [("P1", "S1")])
            self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P1'"),
                             [("1",)])
            inst.scan("[U]")
            inst.scan("[P]")
            masterflow.wait_gone(main)
            self.assertEqual(masterflow.box_titles(inst), ["入荷先の未登録エラー"])

    def test_round_trip_main_master_main(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("[O]")
            self.assertEqual(inst.wait_exit(main), 0)
            master = self.started(inst, "Master")
            inst.wait_reader_open(master)
            inst.scan("[O]")
            masterflow.wait_gone(master)
            main2 = self.started(inst, "Main")
            inst.wait_reader_open(main2)
            inst.scan("P001")
            inst.wait_for(lambda: inst.count("InpTB") == 1, what="a receipt in the new Main")
            inst.scan("[U]")
            inst.scan("[P]")
            masterflow.wait_gone(main2)
            self.assertEqual(inst.boxes(), [])


if __name__ == "__main__":
    unittest.main()

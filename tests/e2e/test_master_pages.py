"""Master's list pages driven from the reader: registration by keystroke scans, delete with
what goes with a product, codes with quotes and texts that try to be SQL."""

import unittest

import masterflow
import orve2e

TAB = "{TAB}"


def wait_master(inst):
    master = inst.start("Master")
    inst.wait_reader_open(master)
    return master


def quit_master(inst, master):
    inst.scan("[U]")
    inst.scan("[P]")
    return inst.wait_exit(master)


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class MasterPagesTest(unittest.TestCase):

    def test_product_partner_and_staff_registered_by_scans(self):
        with orve2e.Installation(now="20050401090000") as inst:
            master = wait_master(inst)
            # Products: the code goes to the entry row, the rest is typed from the reader;
            # moving on past the last cell registers the row.
            inst.scan("P100")
            inst.scan("{A}pple" + TAB + "120" + TAB + "2" + TAB + "180" + TAB + "3" + TAB +
                      "5" + TAB + "pc" + TAB + TAB)
            inst.wait_for(lambda: inst.count("ZaikoTB") == 1, what="the product registered")
            self.assertEqual(
                inst.query("SELECT Code, Name, NyuPrice, NyuSuu, SyuPrice, SyuSuu, Stock, Unit "
                           "FROM Master"),
                [("P100", "Apple", "120", "2", "180", "3", "5", "pc")])
            self.assertEqual(inst.query("SELECT Code, ZaikoSuu, KuriSuu FROM ZaikoTB"),
                             [("P100", "0", "0")])
            # Partners: a supplier only (the customer box unticked with a space).
            inst.scan("[2]")
            inst.scan("#S1#")
            inst.scan("{S}upplier" + TAB * 6 + "{ }" + TAB * 3)
            inst.wait_for(lambda: inst.count("KokyakuTB") == 1, what="the partner registered")
            self.assertEqual(inst.query("SELECT Code, Name, NyuKyk, SyuKyk FROM KokyakuTB"),
                             [("S1", "Supplier", "1", "0")])
            # A partner code on the products page does nothing.
            inst.scan("[0]")
            inst.scan("#S2#")
            # Staff.
            inst.scan("[3]")
            inst.scan("@T1@")
            inst.scan("{T}anaka" + TAB * 3)
            inst.wait_for(lambda: inst.count("UsrTB") == 1, what="the staff member registered")
            self.assertEqual(inst.query("SELECT Code, Name, ifnull(Pwd, '') FROM UsrTB"),
                             [("T1", "Tanaka", "")])
            self.assertEqual(quit_master(inst, master), 0)
            self.assertEqual(inst.count("KokyakuTB"), 1)
            self.assertEqual(masterflow.box_titles(inst), [])

    def test_product_delete_takes_stock_and_bom_rows_and_keeps_movements(self):
        with orve2e.Installation(answers=["yes", "yes", "yes", "ok"]) as inst:
            inst.add_product("A1", "一")
            inst.add_product("A2", "二")
            con = inst.connect()
            with con:
                con.execute("UPDATE ZaikoTB SET ZaikoSuu='4' WHERE Code='A2'")
                con.execute("INSERT INTO HSeihinTB (Code, Renban, HSeihinCD, Suuryou) "
                            "VALUES ('A1', '1', 'A2', '2')")
                con.execute("INSERT INTO InpTB (InpDate, Code) VALUES ('20050101000001', 'A2')")
            con.close()
            master = wait_master(inst)
            inst.scan("A2")
            inst.scan("[J]")
            inst.wait_box("削除の完了")
            self.assertEqual([b["title"] for b in inst.boxes()],
                             ["削除の確認", "削除の確認", "削除の確認", "削除の完了"])
            self.assertIn("（入荷の実績あり）", inst.boxes()[0]["text"])
            self.assertIn("（在庫数 = 4 ）", inst.boxes()[1]["text"])
            self.assertEqual(inst.query("SELECT Code FROM Master"), [("A1",)])
            self.assertEqual(inst.query("SELECT Code FROM ZaikoTB"), [("A1",)])
            self.assertEqual(inst.count("HSeihinTB"), 0)
            self.assertEqual(inst.query("SELECT Code FROM InpTB"), [("A2",)])
            self.assertEqual(quit_master(inst, master), 0)

    def test_quoted_code_is_found_and_deleted_and_sql_text_finds_nothing(self):
        with orve2e.Installation(answers=["yes", "ok"]) as inst:
            inst.add_product("Q'1", "引用")
            inst.add_product("Q2", "二")
            master = wait_master(inst)
            # A text that would be SQL: a pattern that finds nothing, so there is nothing to
            # delete.
            inst.scan("*' OR '1'='1")
            inst.scan("[J]")
            inst.scan("Q'1")
            inst.scan("[J]")
            inst.wait_box("削除の完了")
            self.assertEqual(inst.query("SELECT Code FROM Master"), [("Q2",)])
            self.assertEqual(inst.query("SELECT Code FROM ZaikoTB"), [("Q2",)])
            self.assertEqual([b["title"] for b in inst.boxes()], ["削除の確認", "削除の完了"])
            self.assertEqual(quit_master(inst, master), 0)


if __name__ == "__main__":
    unittest.main()

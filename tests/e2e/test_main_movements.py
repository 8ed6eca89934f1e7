"""Stored movements corrected, updated and cancelled from the reader: the grid edit, the update
[I] and the cancellation [J] with their stock changes, the large-search question, and a failed
update inside the unsaved-edit question."""

import os
import unittest

import orve2e

NOW = "20240501100000"


def add_parties(inst):
    inst.add_partner("S001", "仕入先一", supplier=True)
    inst.add_partner("C001", "得意先一", customer=True)
    inst.add_staff("T001", "担当一")


def add_kit(inst, stock="0"):
    """FIN: received 3 at a time, made of 2 x C1 and 0.5 x C2."""
    inst.add_product("FIN", "完成品", NyuSuu="3", NyuPrice="1000", Unit="台")
    inst.add_product("C1", "部品一")
    inst.add_product("C2", "部品二")
    con = inst.connect()
    with con:
        con.execute("UPDATE ZaikoTB SET ZaikoSuu=? WHERE Code='FIN'", (stock,))
        con.execute("UPDATE ZaikoTB SET ZaikoSuu='100' WHERE Code='C1'")
        con.execute("UPDATE ZaikoTB SET ZaikoSuu='10' WHERE Code='C2'")
    con.close()
    inst.insert("HSeihinTB", [
        {"Code": "FIN", "Renban": "00001", "HSeihinCD": "C1", "Suuryou": "2"},
        {"Code": "FIN", "Renban": "00002", "HSeihinCD": "C2", "Suuryou": "0.5"},
    ])


def stock(inst):
    return dict(inst.query("SELECT Code, ZaikoSuu FROM ZaikoTB"))


def titles(inst):
    return [b["title"] for b in inst.boxes()]


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class MovementsTest(unittest.TestCase):

    def test_corrected_updated_and_cancelled_receipt_leaves_stock_where_it_started(self):
        answers = ["yes", "ok", "yes", "ok"]  # update: confirm, done; cancel: confirm, done
        with orve2e.Installation(now=NOW, answers=answers) as inst:
            add_parties(inst)
            add_kit(inst)
            before = stock(inst)
            main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("FIN")
            inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
            self.assertEqual(stock(inst), {"FIN": "3", "C1": "94", "C2": "8.5"})
            # The new row's quantity cell is active: 5 replaces 3.
            inst.scan("{5}{TAB}")
            inst.scan("[I]")
            inst.wait_box("更新の完了")
            self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB"), [("0000005",)])
            self.assertEqual(stock(inst), {"FIN": "5", "C1": "90", "C2": "7.5"})
            inst.scan("[J]")
            inst.wait_box("削除の完了")
            self.assertEqual(inst.count("InpTB"), 0)
            self.assertEqual(stock(inst), before)
            self.assertEqual(titles(inst), ["更新の確認", "更新の完了", "削除の確認", "削除の完了"])
            self.assertEqual(inst.quit_main(main), 0)

    def test_a_declined_large_search_then_cancel_removes_the_row_the_grid_shows(self):
        # The first visit's search and the [E] search are both declined.
        answers = ["no", "no", "yes", "ok"]
        with orve2e.Installation(now=NOW, answers=answers) as inst:
            add_parties(inst)
            add_kit(inst, stock="1001")
            con = inst.connect()
            with con:
                con.executemany(
                    "INSERT INTO InpTB (Code, Name, NyuSuu, NyuPrice, NyuNebiki, Henkyaku, "
                    "NyuDate, NyuTime, InpDate, UpdDate) VALUES ('FIN', '完成品', '0000001', "
                    "'0001000', '0000000', '0000000', '20240501', ?, ?, ?)",
                    (("09%04d" % i, "2024050109%04d" % i, "2024050109%04d" % i)
                     for i in range(1001)))
            con.close()
            main = inst.start_main()
            inst.wait_reader_open(main)
            inst.wait_box("表示の確認")
            inst.scan("FIN")
            inst.wait_for(lambda: inst.count("InpTB") == 1002, what="the receipt")
            scanned = inst.query("SELECT MAX(InpDate) FROM InpTB")[0][0]
            inst.scan("[E]")
            inst.wait_for(lambda: titles(inst).count("表示の確認") == 2, what="the second question")
            inst.scan("[J]")
            inst.wait_box("削除の完了")
            self.assertEqual(inst.count("InpTB"), 1001)
            self.assertEqual(inst.query("SELECT COUNT(*) FROM InpTB WHERE InpDate=?",
                                        (scanned,)), [(0,)])
            self.assertEqual(stock(inst)["FIN"], "1001")
            self.assertEqual(inst.quit_main(main), 0)

    def test_a_failed_update_in_the_unsaved_question_keeps_main_running(self):
        # Hand-over question: Yes (update, which overflows); then at the quit: No.
        answers = ["yes", "ok", "no"]
        with orve2e.Installation(now=NOW, answers=answers) as inst:
            add_parties(inst)
            add_kit(inst, stock="99999999999950")
            con = inst.connect()
            with con:  # no stock warnings for the components
                con.execute("UPDATE ZaikoTB SET ZaikoSuu='1000' WHERE Code IN ('C1', 'C2')")
            con.close()
            started = inst.add_stub("Master")
            main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("FIN")
            inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
            inst.scan("{9}{9}{TAB}")  # +96 would take FIN past fourteen digits
            inst.scan("[O]")
            inst.wait_box("桁あふれエラー")
            inst.scan("@T001@")  # a later scan is still taken: the window is unlocked
            inst.wait_for(lambda: titles(inst)[-1] == "桁あふれエラー", what="the overflow box")
            self.assertIsNone(main.poll(), "Main must keep running")
            self.assertFalse(os.path.exists(started), "Master must not be started")
            self.assertEqual(stock(inst)["FIN"], "99999999999953")
            self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB"), [("0000003",)])
            self.assertEqual(titles(inst), ["ミルカＱＺ", "桁あふれエラー"])
            self.assertEqual(inst.quit_main(main), 0)
            self.assertEqual(titles(inst)[-1], "ミルカＱＺ")


if __name__ == "__main__":
    unittest.main()

"""Stored movements corrected, updated and cancelled from the reader: the grid edit, the update
[I] and the cancellation [J] with their stock changes, a movement another program corrected
meanwhile, another program holding the file past the wait, the large-search question, and a
failed update inside the unsaved-edit question."""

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
    inst.set_stock({"FIN": stock, "C1": "100", "C2": "10"})
    inst.add_components("FIN", [("C1", "2"), ("C2", "0.5")])


def start_with_a_receipt(inst):
    """Main, started with the parties and P1, after one scan of P1 (a receipt of 1)."""
    add_parties(inst)
    inst.add_product("P1", "品一", NyuSuu="1")
    main = inst.start_main()
    inst.wait_reader_open(main)
    inst.scan("P1")
    inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
    return main


def stock(inst):
    return dict(inst.query("SELECT Code, ZaikoSuu FROM ZaikoTB"))


def titles(inst):
    return [b["title"] for b in inst.boxes()]


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class MovementsTest(unittest.TestCase):

    def test_a_corrected_updated_and_cancelled_movement_leaves_stock_where_it_started(self):
        # page, table, quantity column, typed quantity, stock after the scan, after the update
        cases = [
            ("[0]", "InpTB", "NyuSuu", "5", {"FIN": "53", "C1": "94", "C2": "8.5"},
             {"FIN": "55", "C1": "90", "C2": "7.5"}),
            # ships 1 at a time; components never move with shipments
            ("[1]", "OutTB", "SyuSuu", "4", {"FIN": "49", "C1": "100", "C2": "10"},
             {"FIN": "46", "C1": "100", "C2": "10"}),
        ]
        for page, table, column, typed, scanned, updated in cases:
            with self.subTest(table), orve2e.Installation(
                    now=NOW, answers=["yes", "ok", "yes", "ok"]) as inst:
                add_parties(inst)
                add_kit(inst, stock="50")
                before = stock(inst)
                main = inst.start_main()
                inst.wait_reader_open(main)
                inst.scan(page)
                inst.scan("FIN")
                inst.wait_for(lambda: inst.count(table) == 1, what="the movement")
                self.assertEqual(stock(inst), scanned)
                # The new row's quantity cell is active: the typed figure replaces it.
                inst.scan("{%s}{TAB}" % typed)
                inst.scan("[I]")
                inst.wait_box("更新の完了")
                self.assertEqual(inst.query("SELECT %s FROM %s" % (column, table)),
                                 [(typed.rjust(7, "0"),)])
                self.assertEqual(stock(inst), updated)
                inst.scan("[J]")
                inst.wait_box("削除の完了")
                self.assertEqual(inst.count(table), 0)
                self.assertEqual(stock(inst), before)
                self.assertEqual(titles(inst), ["更新の確認", "更新の完了", "削除の確認", "削除の完了"])
                self.assertEqual(inst.quit_main(main), 0)

    def test_a_movement_another_program_corrected_is_neither_updated_nor_cancelled_over(self):
        # The unsaved correction is discarded (No) at the quit.
        answers = ["yes", "ok", "yes", "ok", "no"]
        with orve2e.Installation(now=NOW, answers=answers) as inst:
            main = start_with_a_receipt(inst)
            # Another program corrects the receipt of 1 to 5 and moves the stock with it.
            con = inst.connect()
            with con:
                con.execute("UPDATE InpTB SET NyuSuu='0000005'")
                con.execute("UPDATE ZaikoTB SET ZaikoSuu='5' WHERE Code='P1'")
            con.close()
            # Main, which still shows 1, corrects it to 2, then cancels it.
            inst.scan("{2}{TAB}")
            inst.scan("[I]")
            inst.wait_box("データベースエラー")
            inst.scan("[J]")
            inst.wait_for(lambda: titles(inst).count("データベースエラー") == 2,
                          what="the second failure box")
            self.assertEqual(titles(inst), ["更新の確認", "データベースエラー",
                                            "削除の確認", "データベースエラー"])
            self.assertIn("他の処理で 変更・削除されている可能性があります", inst.boxes()[1]["text"])
            self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB"), [("0000005",)])
            self.assertEqual(stock(inst), {"P1": "5"})
            self.assertEqual(inst.quit_main(main), 0)

    def test_an_update_and_a_cancel_held_up_by_another_program_keep_the_typed_figure(self):
        """Another program holds the data file past the 5 s wait: writing (Main gets no write
        turn) or reading (Main's commit cannot finish). 更新 and 取消 say the data is in use
        and store nothing; the typed 3 stays, and pressing them again stores exactly it."""
        held_by = [("writing", "BEGIN IMMEDIATE",
                    "UPDATE Master SET Name = Name WHERE Code = 'P1'"),
                   ("reading", "BEGIN", "SELECT COUNT(*) FROM InpTB")]
        for name, begin, statement in held_by:
            with self.subTest(name), orve2e.Installation(
                    now=NOW, answers=["yes", "ok"] * 4) as inst:
                main = start_with_a_receipt(inst)
                inst.scan("{3}{TAB}")

                def held(command, title):
                    """Runs the command while the other program holds the file."""
                    with inst.held_by_another_program(begin, statement):
                        inst.scan(command)
                        return inst.wait_box(title)

                box = held("[I]", "更新エラー")
                self.assertIn("他のプログラムが データを使用中", box["text"])
                self.assertIn("再度 「更新」 を押して下さい", box["text"])
                self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB"), [("0000001",)])
                self.assertEqual(stock(inst), {"P1": "1"})
                inst.scan("[I]")
                inst.wait_box("更新の完了")
                self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB"), [("0000003",)])
                self.assertEqual(stock(inst), {"P1": "3"})

                box = held("[J]", "削除エラー")
                self.assertIn("再度 「取消」 を押して下さい", box["text"])
                self.assertEqual(inst.count("InpTB"), 1)
                self.assertEqual(stock(inst), {"P1": "3"})
                inst.scan("[J]")
                inst.wait_box("削除の完了")
                self.assertEqual(inst.count("InpTB"), 0)
                self.assertEqual(stock(inst), {"P1": "0"})
                self.assertEqual(titles(inst), ["更新の確認", "更新エラー", "更新の確認", "更新の完了",
                                                "削除の確認", "削除エラー", "削除の確認", "削除の完了"])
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
            inst.set_stock({"C1": "1000", "C2": "1000"})  # no stock warnings for the components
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

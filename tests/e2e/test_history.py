"""The history archive driven from the reader: a month saved to a history file (rows moved,
carried-over stock recomputed, file registered) and loaded back (every live row as before),
and the refusals on the way: nothing to save, a period saved already, a renamed file."""

import os
import sqlite3
import unittest

import historye2e as H
import orve2e

JAN_FILE = "RRK20250101-20250131.履歴"


def add_movements(inst):
    inst.add_partner("S001", "仕入先一", supplier=True)
    inst.add_partner("C001", "得意先一", customer=True)
    inst.add_staff("T001", "担当一")
    inst.add_product("A", "完成品", NyuSuu="3")
    inst.add_product("B", "部品")
    con = inst.connect()
    with con:
        con.execute("UPDATE ZaikoTB SET ZaikoSuu='10' WHERE Code='A'")
        con.execute("UPDATE ZaikoTB SET ZaikoSuu='20' WHERE Code='B'")
    con.close()
    inst.insert("HSeihinTB", [{"Code": "A", "Renban": "00001", "HSeihinCD": "B",
                               "Suuryou": "2"}])

    def receipt(stamp, code, qty, name, remark=""):
        return {"Code": code, "Name": name, "NameKN": "", "NyuSuu": qty, "NyuPrice": "0000100",
                "NyuSakiCD": "S001", "NysName": "仕入先一", "NyuDate": stamp[:8],
                "NyuTime": stamp[8:], "Unit": "個", "NyuNebiki": "0000000",
                "Henkyaku": "0000000", "TanCD": "T001", "TanName": "担当一", "Bikou": remark,
                "InpDate": stamp, "UpdDate": stamp}

    def shipment(stamp, code, qty, name):
        return {"Code": code, "Name": name, "NameKN": "", "SyuSuu": qty, "SyuPrice": "0000150",
                "SyuSakiCD": "C001", "SysName": "得意先一", "SyuDate": stamp[:8],
                "SyuTime": stamp[8:], "Unit": "個", "SyuNebiki": "0000000",
                "RHenkyaku": "0000000", "FHenkyaku": "0000000", "TanCD": "T001",
                "TanName": "担当一", "Bikou": "", "TyoDate": "", "TyoTime": "",
                "InpDate": stamp, "UpdDate": stamp}

    inst.insert("InpTB", [
        receipt("20250101080000", "A", "0000003", "Joe's kit", "first day"),  # BOM receipt
        receipt("20250131170000", "B", "0000000.5", "部品"),                    # fraction
        receipt("20250201080000", "A", "0000001", "完成品"),
    ])
    inst.insert("OutTB", [
        shipment("20250115120000", "A", "0000002", "完成品"),
        shipment("20250210120000", "B", "0000001", "部品"),
    ])


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class HistoryTest(unittest.TestCase):

    def scans(self, inst, *scans):
        for s in scans:
            inst.scan(s)

    def wait_new_box(self, inst, title, seen):
        """The first box with this title after the first `seen` boxes."""
        def find():
            for box in inst.boxes()[seen:]:
                if box["title"] == title:
                    return box
            return None
        try:
            return inst.wait_for(find, what="box " + repr(title))
        except TimeoutError:
            raise AssertionError("no box %r; boxes: %r" % (title, inst.boxes()[seen:]))

    def test_save_refusals_and_load_back(self):
        with orve2e.Installation(now="20250101090000") as inst:
            add_movements(inst)
            H.install_template(inst)
            hist = H.history_folder(inst)
            start = H.live_rows(inst)

            main = inst.start_main()
            inst.wait_reader_open(main)
            # First save: the extension dialog ("履歴"), January proposed, the chooser.
            self.scans(inst, "[Q]", "[P]", "[P]", "[P]")
            done = inst.wait_box("保存の完了")
            self.assertEqual(done["text"], "「 履歴の保存 」 が 完了しました。\r\n\r\n"
                             "　（ 履歴ファイル ： \r\n　　 RRK 20250101-20250131 . 履歴 ）　　　")
            self.assertEqual(os.listdir(hist), [JAN_FILE])
            path = os.path.join(hist, JAN_FILE)

            self.assertEqual([r[15] for r in inst.query("SELECT * FROM InpTB")],
                             ["20250201080000"])
            self.assertEqual([r[18] for r in inst.query("SELECT * FROM OutTB")],
                             ["20250210120000"])
            saved = H.file_rows(path, "SELECT * FROM InpTB ORDER BY InpDate")
            self.assertEqual(saved, start[0][:2])  # row for row, apostrophe and fraction
            self.assertEqual(H.file_rows(path, "SELECT * FROM OutTB"), start[1][:1])
            # A: 10 - 1 (February receipt); B: 20 + 1 (February shipment) + 1 x 2 (part of A).
            self.assertEqual(inst.query("SELECT Code, KuriSuu FROM ZaikoTB ORDER BY Code"),
                             [("A", "9"), ("B", "23")])
            reg = H.register(inst)
            self.assertEqual(len(reg), 1)
            self.assertEqual(reg[0][:3], ("20250101", "20250131", "履歴"))
            self.assertEqual(reg[0][3], str(os.path.getsize(path)))
            self.assertEqual(inst.query("SELECT KakuTyo FROM RirekiTB WHERE DateFrom='Orv'"),
                             [("履歴",)])
            ini = os.path.join(inst.orvpath, "Ini", "OrvList.ini")
            self.assertEqual(inst.read_ini(ini, "MainDate", "MainDate"), "20250131")

            # Refusals in the period dialog: March holds nothing, January is saved already.
            seen = len(inst.boxes())
            self.scans(inst, "[Q]", "{2}025{ENTER}03{ENTER}01{ENTER}2025{ENTER}03{ENTER}31{ENTER}",
                       "[P]")
            self.wait_new_box(inst, " 保存情報なし", seen)
            self.scans(inst, "[T]")
            # A receipt scanned today (1 January) puts a row into the saved period again.
            self.scans(inst, "A")
            inst.wait_for(lambda: inst.count("InpTB") == 2, what="the scanned receipt")
            scanned = inst.query("SELECT InpDate FROM InpTB WHERE NyuDate='20250101'")[0][0]
            self.scans(inst, "[Q]", "{2}025{ENTER}01{ENTER}01{ENTER}2025{ENTER}01{ENTER}31{ENTER}",
                       "[P]")
            self.wait_new_box(inst, " 履歴の保存済", seen)
            self.scans(inst, "[T]")

            # A renamed file is not the registered one: refused, nothing changes.
            renamed = os.path.join(hist, "RRK20250301-20250331.履歴")
            os.rename(path, renamed)
            seen = len(inst.boxes())
            self.scans(inst, "[S]", "{TAB}{TAB}", "[P]")
            box = self.wait_new_box(inst, " 履歴ファイル 管理不整合エラー", seen)
            self.assertIn("「 RRK20250301-20250331 . 履歴 」 は", box["text"])
            self.assertTrue(os.path.exists(renamed))
            os.rename(renamed, path)

            # The load puts every row back as it was and removes the file and its row.
            seen = len(inst.boxes())
            self.scans(inst, "[S]", "{TAB}{TAB}", "[P]")
            self.wait_new_box(inst, "読込の完了", seen)
            receipts, shipments, stock = H.live_rows(inst)
            self.assertEqual([r for r in receipts if r[15] != scanned], start[0])
            self.assertEqual(shipments, start[1])
            # The stock as it was, plus the scanned receipt: A + 3, B - 3 x 2.
            self.assertEqual(start[2], [("A", "10"), ("B", "20")])
            self.assertEqual(stock, [("A", "13"), ("B", "14")])
            self.assertEqual(os.listdir(hist), [])
            self.assertEqual(H.register(inst), [])
            titles = [b["title"] for b in inst.boxes()]
            self.assertNotIn("保存の失敗", titles)
            self.assertNotIn("読込の失敗", titles)
            inst.quit_main(main)

    def test_nothing_saved_yet_refuses_the_load(self):
        with orve2e.Installation(now="20250101090000") as inst:
            inst.add_base_data()
            H.install_template(inst)
            H.settings_row(inst, "rrk")
            main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("[S]")
            box = inst.wait_box(" 履歴の未保存")
            self.assertEqual(box["text"], "履歴が保存されていません。\r\n\r\n"
                             "　　「履歴の保存」 を 行った後に\r\n"
                             "　  「履歴の読込」 を 実行して下さい。　　　")
            inst.quit_main(main)

    def test_the_first_save_stores_its_extension_at_once(self):
        with orve2e.Installation(now="20250101090000") as inst:
            add_movements(inst)
            H.install_template(inst)
            hist = H.history_folder(inst)
            main = inst.start_main()
            inst.wait_reader_open(main)
            # The extension ("履歴") confirmed, then back from the period dialog: the
            # extension is stored for every program, and Main holds up no other writer.
            self.scans(inst, "[Q]", "[P]")
            stored = lambda: inst.query("SELECT KakuTyo FROM RirekiTB WHERE DateFrom='Orv'")
            inst.wait_for(lambda: stored() == [("履歴",)], what="the extension stored")
            self.scans(inst, "[T]")
            con = sqlite3.connect(inst.db_path, timeout=1, isolation_level=None)
            try:
                con.execute("BEGIN IMMEDIATE")
                con.execute("INSERT INTO Master (Code, Name) VALUES ('X', 'n')")
                con.execute("COMMIT")
            finally:
                con.close()
            # Never asked again: the period and the chooser alone make the next save.
            self.scans(inst, "[Q]", "[P]", "[P]")
            inst.wait_box("保存の完了")
            self.assertEqual(os.listdir(hist), [JAN_FILE])
            self.assertEqual(stored(), [("履歴",)])
            inst.quit_main(main)


if __name__ == "__main__":
    unittest.main()

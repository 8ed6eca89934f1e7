"""Invoxa refuses what it cannot print truthfully: a hand-off with a number field that is no
plain decimal or lies beyond its cell, a stored voucher number that is no whole number, and a
stored tax rate the rate box cannot hold (印刷 asks for a rate instead of printing at 0 %)."""

import os
import unittest

import orve2e
from test_invoxa import TITLES, pdf_text, print_ini, set_print_ini, write_handoff

NOW = "20260105093000"
ONE_LINE = [TITLES, ["A001", "ボルト", "1005", "2", "個", "0", "0", ""]]


@unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
class InvoxaStrictTest(unittest.TestCase):

    def installation(self, values, answers=None):
        inst = orve2e.Installation(reader=False, with_db=False, now=NOW, answers=answers)
        keys = {("Rpt_Tax", "ParTax"): "10", ("Rpt_Tax", "MathTax"): "0",
                ("Rpt_Date", "DenpyouNum"): "41", ("Rpt_Opt", "PrinterOpt"): "1",
                ("Rpt_Opt", "Sheet1Opt"): "1", ("Rpt_Opt", "Sheet2Opt"): "0",
                ("Rpt_Opt", "OutLine"): "1", ("Rpt_Opt", "FontPich"): "小"}
        keys.update(values)
        set_print_ini(inst, keys)
        return inst

    def run_invoxa(self, inst, script):
        path = os.path.join(inst.tmp, "script.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(script) + "\n")
        pdfs = os.path.join(inst.tmp, "pdf")
        os.makedirs(pdfs, exist_ok=True)
        proc = inst.start("Invoxa", {"ORV_UI_SCRIPT": path, "ORV_PRINT_DIR": pdfs})
        self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
        return sorted(os.listdir(pdfs)), proc

    def test_junk_numbers_refuse_the_handoff(self):
        digits201 = "1" + "0" * 200
        cases = [  # (line of the file, field, value, what the box says of it)
            (2, "出荷単価", digits201, "範囲外の値です。"),
            (3, "出荷単価", "5E+2", "数値ではありません。"),
            (2, "個数", "1e101", "数値ではありません。"),
        ]
        for line, title, value, what in cases:
            with self.subTest(value=value[:12]), self.installation({}) as inst:
                item = ["B002", "ナット", "100", "1", "個", "0", "0", ""]
                bad = list(item)
                bad[TITLES.index(title)] = value
                write_handoff(inst, [TITLES] + ([item] if line == 3 else []) + [bad])
                self.assert_refused(inst, "　　 %d 行目の 「 %s 」 %s は %s" % (line, title, value,
                                                                            what))

    def assert_refused(self, inst, said):
        """Invoxa refuses the hand-off with one box saying `said`, before any window."""
        pdfs, proc = self.run_invoxa(inst, ["click cmdPrint", "click CmdOK", "click CmdEnd"])
        self.assertEqual(pdfs, [])
        self.assertNotIn("UI script", inst.output(proc), "no window: the script never ran")
        boxes = inst.boxes()
        self.assertEqual(len(boxes), 1, boxes)
        self.assertEqual(boxes[0]["title"], " 情報の取得エラー")
        self.assertEqual(boxes[0]["icon"], "critical")
        self.assertEqual(boxes[0]["text"], "出荷情報の取得中に エラーが発生しました。　　　\r\n\r\n" +
                         said + "\r\n\r\n　　 「伝票」 印刷を中止します。")
        self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "41")

    def test_malformed_files_refuse_the_handoff_naming_the_line(self):
        title = ",".join(TITLES).encode("cp932") + b",\r\n"
        item = "A001,ボルト,100,1,個,0,0,,\r\n".encode("cp932")
        cases = [  # (bytes of the file, what the box says)
            (title + b'B002,"bolt,100,1,x,0,0,,\r\n' + item,
             "　　 2 行目の 引用符 「 \" 」 が 閉じていません。"),
            (title + item + b"B002,\x82\xff,100,1,x,0,0,,\r\n",
             "　　 3 行目に 文字として 読めない データ が あります。"),
            # Caught while another program writes it: a last line cut short (inside the
            # quantity, inside a name), or a line with fewer fields than Main writes.
            (title + "A001,ボルト,1005,12".encode("cp932"),
             "　　 2 行目が 途中で 切れています（改行 が ありません）。"),
            (title + item + "B002,ナ".encode("cp932"),
             "　　 3 行目が 途中で 切れています（改行 が ありません）。"),
            (title + "A001,ボルト,1005,12\r\n".encode("cp932") + item,
             "　　 2 行目の 項目 が 足りません。"),
        ]
        for body, said in cases:
            with self.subTest(said=said), self.installation({}) as inst:
                with open(os.path.join(inst.orvpath, "Ini", "FileCsv.csv"), "wb") as f:
                    f.write(body)
                self.assert_refused(inst, said)

    def test_a_utf8_file_prints_its_names_whole(self):
        with self.installation({}) as inst:
            lines = [TITLES, ["A001", "ボルト長", "100", "1", "個", "0", "0", "急ぎ"]]
            body = "".join(",".join(line) + ",\r\n" for line in lines)
            with open(os.path.join(inst.orvpath, "Ini", "FileCsv.csv"), "wb") as f:
                f.write(body.encode("utf-8"))
            pdfs, _ = self.run_invoxa(inst, ["click cmdPrint", "click CmdOK", "click CmdEnd"])
            self.assertEqual(inst.boxes(), [])
            self.assertEqual(pdfs, ["Invoxa-0001.pdf"])
            text = pdf_text(os.path.join(inst.tmp, "pdf", "Invoxa-0001.pdf"))
            self.assertEqual(text.count("ボルト長"), 2, text)
            self.assertEqual(text.count("急ぎ"), 2, text)

    def test_voucher_number_that_is_no_whole_number_prints_nothing(self):
        for stored in ["41 ;c", "1e3", "12345678901234567890"]:
            with self.subTest(stored=stored), \
                    self.installation({("Rpt_Date", "DenpyouNum"): stored}) as inst:
                write_handoff(inst, ONE_LINE)
                # The dialog stays open after the error: back, then leave the screen.
                pdfs, _ = self.run_invoxa(inst, ["click cmdPrint", "click CmdOK",
                                                 "click CmdEnd", "click CmdEnd"])
                self.assertEqual(pdfs, [])
                boxes = inst.boxes()
                self.assertEqual([b["title"] for b in boxes], [" 印刷エラー"], boxes)
                self.assertEqual(boxes[0]["text"], "印刷中に エラーが発生しました。　　　\r\n\r\n"
                                                   "　　印刷設定 の 伝票番号 「%s」 を 番号 として "
                                                   "読めません。\r\n\r\n"
                                                   "　　印刷を中止します。" % stored)
                self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), stored)

    def test_refused_stored_rate_asks_for_a_rate_before_printing(self):
        for stored in ["１０", "5.5", "100", "-5", "010", "abc"]:
            # The start box, the rate box at the first 印刷, the recompute question.
            with self.subTest(stored=stored), \
                    self.installation({("Rpt_Tax", "ParTax"): stored},
                                      answers=["ok", "ok", "yes"]) as inst:
                write_handoff(inst, ONE_LINE)
                pdfs, _ = self.run_invoxa(inst, [
                    "click cmdPrint", "set txtTax_Rate 10", "click cmdCalTaxGoukei",
                    "click cmdPrint", "click CmdOK", "click CmdEnd"])
                boxes = inst.boxes()
                self.assertEqual([b["title"] for b in boxes],
                                 [" 「伝票」 印刷", " 「伝票」 印刷", "再計算の確認"], boxes)
                self.assertIn("「 %s 」 は 使用できません。" % stored, boxes[0]["text"])
                self.assertTrue(boxes[1]["text"].startswith("税率 が 入力されていません。"))
                self.assertIn("「 税率 」", boxes[1]["text"])
                # Printed once, with the typed rate: 1005 + 100 tax, twice.
                self.assertEqual(pdfs, ["Invoxa-0001.pdf"])
                text = pdf_text(os.path.join(inst.tmp, "pdf", "Invoxa-0001.pdf"))
                self.assertEqual(text.count("2,210"), 4, text)  # line and total, both copies
                self.assertNotIn("2,010", text)
                self.assertEqual(print_ini(inst, "Rpt_Tax", "ParTax"), "10")


if __name__ == "__main__":
    unittest.main()

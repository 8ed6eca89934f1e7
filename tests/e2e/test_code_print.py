"""Codes print whole on paper, read back from the PDFs: the voucher's customer and item codes
(a 13-character customer code of wide letters used to lose its end in its narrow box) and the
codes and units of Main's stock and receiving lists."""

import os
import unittest

import orve2e
from test_invoxa import NOW, TITLES, pdf_text, print_voucher, set_print_ini, write_handoff
from test_list_print import TODAY, page_text, pdfs

JAN = "4901234567894"
WIDE = "MW-WMWM-MWM-W"  # 13 characters, wider than 13 digits
UNITS = {JAN: "ケース箱箱箱", WIDE: "ｹｰｽ箱箱ﾎ"}  # six characters, what a unit takes


@unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
class VoucherCodePrintTest(unittest.TestCase):

    def test_customer_and_item_codes_print_whole(self):
        for pitch in ["小", "大"]:
            with self.subTest(pitch=pitch), orve2e.Installation(
                    reader=False, with_db=False, now=NOW) as inst:
                set_print_ini(inst, {
                    ("Custom", "YouCompany"): "東京商店",
                    ("Custom", "YouCode"): WIDE,
                    ("Rpt_Date", "DenpyouNum"): "",
                    ("Rpt_Opt", "PrinterOpt"): "1",
                    ("Rpt_Opt", "Sheet1Opt"): "1",
                    ("Rpt_Opt", "Sheet2Opt"): "0",
                    ("Rpt_Opt", "OutLine"): "1",
                    ("Rpt_Opt", "FontPich"): pitch,
                })
                write_handoff(inst, [TITLES, [JAN, "ボルト", "100", "2", "個", "0", "0", ""],
                                     [WIDE, "ナット", "100", "1", "個", "0", "0", ""]])
                out = os.path.join(inst.tmp, "pdf")
                os.makedirs(out)
                proc = print_voucher(inst, out)
                self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
                self.assertEqual(inst.boxes(), [])
                text = pdf_text(os.path.join(out, "Invoxa-0001.pdf"))
                # Both copies: the customer code twice, each item code twice.
                self.assertEqual(text.count(JAN), 2, text)
                self.assertEqual(text.count(WIDE), 4, text)


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class ListCodePrintTest(unittest.TestCase):

    def test_stock_and_receiving_lists_print_codes_and_units_whole(self):
        with orve2e.Installation(now=TODAY + "120000") as inst:
            out = os.path.join(inst.tmp, "pdf")
            os.makedirs(out)
            inst.add_base_data()
            for n, code in enumerate([JAN, WIDE]):
                inst.add_product(code, "品", NyuSuu="1", Unit=UNITS[code])
                inst.set_stock({code: "5"})
                inst.insert("InpTB", [{
                    "Code": code, "Name": "品", "NyuSuu": "0000001", "NyuPrice": "0000100",
                    "NyuSakiCD": "S001", "NysName": "仕入先一", "NyuDate": TODAY,
                    "NyuTime": "100000", "Unit": UNITS[code], "NyuNebiki": "0000000",
                    "Henkyaku": "0000000", "TanCD": "T001", "TanName": "担当一", "Bikou": "",
                    "InpDate": TODAY + "10000%d" % n, "UpdDate": ""}])
            main = inst.start_main({"ORV_PRINT_DIR": out})
            inst.wait_reader_open(main)
            inst.scan("[2]")
            inst.scan("*")
            inst.scan("[F]")
            inst.scan("[P]")
            inst.wait_for(lambda: len(pdfs(out)) == 1, what="the stock list")
            inst.scan("[3]")
            inst.scan("[E]")
            inst.scan("[F]")
            inst.scan("[P]")
            inst.wait_for(lambda: len(pdfs(out)) == 2, what="the receiving list")
            for pdf in pdfs(out):
                text = "".join(page_text(pdf, 1).split())
                for code in [JAN, WIDE]:
                    self.assertIn(code, text, pdf)
                    self.assertIn(UNITS[code], text, pdf)
            self.assertEqual(inst.boxes(), [])
            inst.quit_main(main)


if __name__ == "__main__":
    unittest.main()

"""Invoxa's amounts at their limits and a stored tax rate it cannot use, as a user meets
them: the hand-off file from Main, the voucher screen driven by a UI script, the boxes it
shows and the invoice read back from its PDF."""

import os
import unittest

import orve2e
from test_invoxa import NOW, TITLES, pdf_text, print_ini, set_print_ini, write_handoff

OVER = "（桁落ち）"
TOP = ["M1", "最大", "999999999", "999999999", "個", "0", "0", ""]
SMALL = ["A001", "ボルト", "1005", "2", "個", "0", "0", ""]


@unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
class InvoxaAmountsTest(unittest.TestCase):

    def installation(self, rate, answers=None):
        """The installed print settings (the invoice on plain A4, truncated tax), this rate."""
        inst = orve2e.Installation(reader=False, with_db=False, now=NOW, answers=answers)
        set_print_ini(inst, {("Rpt_Tax", "ParTax"): rate})
        return inst

    def run_invoxa(self, inst, script):
        """Runs Invoxa with the UI script to its end; returns the folder of printed PDFs."""
        pdfs = os.path.join(inst.tmp, "pdf")
        os.makedirs(pdfs)
        path = os.path.join(inst.tmp, "script.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(script) + "\n")
        proc = inst.start("Invoxa", {"ORV_UI_SCRIPT": path, "ORV_PRINT_DIR": pdfs})
        self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
        self.output = inst.output(proc)
        return pdfs

    def printed(self, pdfs):
        self.assertEqual(os.listdir(pdfs), ["Invoxa-0001.pdf"])
        return pdf_text(os.path.join(pdfs, "Invoxa-0001.pdf"))

    def test_numbers_beyond_their_cells_refuse_the_hand_off(self):
        discount = ["A9", "ナット", "1", "1", "個", "9000000000000000000", "0", ""]
        cases = [
            ("two stored discounts", [SMALL, discount, discount], 3, "値引",
             "9000000000000000000"),
            ("a price beyond", [["B1", "x", "10000000000000", "10000000", "個", "0", "0", ""]],
             2, "出荷単価", "10000000000000"),
        ]
        for name, lines, line, title, value in cases:
            with self.subTest(name), self.installation("5") as inst:
                write_handoff(inst, [TITLES] + lines)
                pdfs = self.run_invoxa(inst, ["click cmdPrint", "click CmdOK", "click CmdEnd"])
                self.assertEqual(inst.boxes(), [{
                    "title": " 情報の取得エラー",
                    "text": "出荷情報の取得中に エラーが発生しました。　　　\r\n\r\n"
                            "　　 %d 行目の 「 %s 」 %s は 範囲外の値です。\r\n\r\n"
                            "　　 「伝票」 印刷を中止します。" % (line, title, value),
                    "icon": "critical", "buttons": "ok", "answer": "ok"}])
                self.assertNotIn("UI script", self.output, "no window: the script never ran")
                self.assertEqual(os.listdir(pdfs), [])
                self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "")

    def test_decimal_figures_print_as_handed_over(self):
        # 2.5 and 0.4 units at 150 with two discounts of 0.5: no figure rounded on the way.
        lines = [TITLES, ["D1", "ボルト", "150", "2.5", "個", "0.5", "0", ""],
                 ["D2", "ナット", "150", "0.4", "個", "0.5", "0", ""]]
        cases = [  # rate, amounts of the two lines, the total
            ("0", "375", "60", "434"),
            ("10", "412.5", "66", "477.5"),  # tax 15 a unit
        ]
        for rate, first, second, total in cases:
            with self.subTest(rate=rate), self.installation(rate) as inst:
                write_handoff(inst, lines)
                pdfs = self.run_invoxa(inst, ["click cmdPrint", "click CmdOK", "click CmdEnd"])
                self.assertEqual(inst.boxes(), [])
                text = self.printed(pdfs)
                # Each row and the total on the invoice and its copy: name, quantity, unit,
                # price and amount read as one run of text.
                for expected in ["ボルト2.5個150%s\n" % first, "ナット0.4個150%s\n" % second,
                                 "（値引き）-1\n", "合計%s\n" % total]:
                    self.assertEqual(text.count(expected), 2, "%s in\n%s" % (expected, text))
                for rounded in ["495", "-2\n", "ボルト3個"]:
                    self.assertNotIn(rounded, text)

    def test_amounts_beyond_the_cell_print_as_overflow(self):
        with self.installation("99") as inst:
            write_handoff(inst, [TITLES] + [TOP] * 5 + [SMALL])
            pdfs = self.run_invoxa(inst, ["click cmdPrint", "click CmdOK", "click CmdEnd"])
            self.assertEqual(inst.boxes(), [])
            text = self.printed(pdfs)
            # Five lines and the total, on the invoice and its copy.
            self.assertEqual(text.count(OVER), 12, text)
            self.assertEqual(text.count("3,998"), 2, text)  # (1005 + 994) x 2 at 99 %
            self.assertNotIn("1,989,999", text)
            self.assertEqual(print_ini(inst, "Rpt_Tax", "ParTax"), "99")

    def test_the_widest_amount_prints_whole_with_its_sign(self):
        # -999,999,999 x 100,000 at 0 %: the widest amount and total the cells hold.
        widest = ["W1", "最大", "-999999999", "100000", "個", "0", "0", ""]
        for size in ["大", "小"]:
            with self.subTest(size), self.installation("0") as inst:
                set_print_ini(inst, {("Rpt_Opt", "FontPich"): size})
                write_handoff(inst, [TITLES, widest])
                pdfs = self.run_invoxa(inst, ["click cmdPrint", "click CmdOK", "click CmdEnd"])
                self.assertEqual(inst.boxes(), [])
                text = self.printed(pdfs)
                # The amount and the total on the invoice and its copy; the price beside them.
                self.assertEqual(text.count("-99,999,999,900,000"), 4, text)
                self.assertEqual(text.count("-999,999,999"), 2, text)
                self.assertNotIn(OVER, text)

    def test_a_stored_rate_the_box_cannot_hold_is_said_kept_and_not_printed_with(self):
        for stored in ["8.5", "100", "-5"]:
            with self.subTest(stored), self.installation(stored) as inst:
                write_handoff(inst, [TITLES, SMALL])
                pdfs = self.run_invoxa(inst, ["click cmdPrint", "click CmdEnd"])
                boxes = inst.boxes()
                self.assertEqual(boxes[0], {
                    "title": " 「伝票」 印刷",
                    "text": "保存されている 税率 「 %s 」 は 使用できません。　　　\r\n\r\n"
                            "　　 税率 （ ０ ～ ９９ ） を 入力して下さい。" % stored,
                    "icon": "exclamation", "buttons": "ok", "answer": "ok"})
                # 印刷 asks for the rate instead of printing at 0 %.
                self.assertEqual(len(boxes), 2, boxes)
                self.assertIn("「 税率 」", boxes[1]["text"])
                self.assertEqual(os.listdir(pdfs), [])
                self.assertEqual(print_ini(inst, "Rpt_Tax", "ParTax"), stored)
                self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "")

    def test_the_rate_the_user_types_is_stored(self):
        with self.installation("8.5", answers=["ok", "yes"]) as inst:
            write_handoff(inst, [TITLES, SMALL])
            pdfs = self.run_invoxa(inst, ["set txtTax_Rate 8", "click cmdCalTaxGoukei",
                                          "click cmdPrint", "click CmdOK", "click CmdEnd"])
            self.assertEqual([b["title"] for b in inst.boxes()], [" 「伝票」 印刷", "再計算の確認"])
            self.assertIn("2,170", self.printed(pdfs))  # (1005 + 80) x 2
            self.assertEqual(print_ini(inst, "Rpt_Tax", "ParTax"), "8")


if __name__ == "__main__":
    unittest.main()

"""Invoxa's voucher number when the print ini cannot be written: the run stops with the
print-error box before anything is printed, so no number is ever printed twice."""

import os
import stat
import unittest

import orve2e
from test_invoxa import LINES, TITLES, pdf_text, print_ini, set_print_ini, write_handoff


@unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
class VoucherNumberTest(unittest.TestCase):

    @staticmethod
    def script(inst, name, lines):
        path = os.path.join(inst.tmp, name + ".txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        return path

    def test_read_only_print_ini_prints_nothing_and_keeps_the_number(self):
        with orve2e.Installation(reader=False, with_db=False, now="20260105093000") as inst:
            set_print_ini(inst, {
                ("Rpt_Date", "DenpyouNum"): "41",
                ("Rpt_Opt", "PrinterOpt"): "1",
                ("Rpt_Opt", "Sheet1Opt"): "1",
                ("Rpt_Opt", "Sheet2Opt"): "0",
                ("Rpt_Opt", "OutLine"): "1",
            })
            write_handoff(inst, [TITLES] + LINES)
            ini = os.path.join(inst.orvpath, "Ini", "OrvPrint.ini")
            os.chmod(ini, 0o444)
            with open(ini, "rb") as f:
                before = f.read()
            pdfs = os.path.join(inst.tmp, "pdf")
            os.makedirs(pdfs)
            # Print, close the dialog left open by the error, leave the voucher screen.
            script = self.script(inst, "failing", ["click cmdPrint", "click CmdOK",
                                                   "click CmdEnd", "click CmdEnd"])

            for run in (1, 2):
                proc = inst.start("Invoxa", {"ORV_UI_SCRIPT": script, "ORV_PRINT_DIR": pdfs})
                self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
                self.assertEqual(os.listdir(pdfs), [], "run %d printed" % run)
                boxes = inst.boxes()
                # The start says the date was not stored; the run, why nothing printed.
                self.assertEqual([b["title"] for b in boxes], [" 伝票印刷", " 印刷エラー"] * run,
                                 boxes)
                self.assertEqual(boxes[-1]["icon"], "critical")
                self.assertEqual(boxes[-1]["text"],
                                 "印刷中に エラーが発生しました。　　　\r\n\r\n"
                                 "　　伝票番号 を 保存できません。 「%s」 が 読み取り専用 です。"
                                 "\r\n\r\n　　印刷を中止します。" % ini)
                self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "41")

            with open(ini, "rb") as f:
                self.assertEqual(f.read(), before)
            self.assertEqual(stat.S_IMODE(os.stat(ini).st_mode), 0o444, "still read-only")

            # Writable again: the next run prints the number the failed runs did not use.
            os.chmod(ini, 0o644)
            script = self.script(inst, "printing", ["click cmdPrint", "click CmdOK",
                                                    "click CmdEnd"])
            proc = inst.start("Invoxa", {"ORV_UI_SCRIPT": script, "ORV_PRINT_DIR": pdfs})
            self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
            self.assertEqual(os.listdir(pdfs), ["Invoxa-0001.pdf"])
            self.assertEqual(pdf_text(os.path.join(pdfs, "Invoxa-0001.pdf")).count("202601050042"),
                             2)
            self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "42")


if __name__ == "__main__":
    unittest.main()

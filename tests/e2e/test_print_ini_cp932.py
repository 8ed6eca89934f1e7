"""Invoxa over an OrvPrint.ini carried over from the old system (code page 932, CR-only line
ends): the names print as they stand and the file is written back in its own encoding and
line ends, with one [Rpt_Date] section."""

import os
import unittest

import orve2e
from test_invoxa import LINES, NOW, TITLES, pdf_text, print_voucher, set_print_ini, write_handoff


def lines_by_key(content):
    """The raw lines of a CR-only ini file by (section, key)."""
    lines, section = {}, None
    for line in content.split(b"\r"):
        if line.startswith(b"["):
            section = line
        elif b"=" in line:
            lines[(section, line.split(b"=", 1)[0])] = line
    return lines


@unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
class OldPrintIniTest(unittest.TestCase):

    def test_names_print_and_the_file_keeps_its_encoding_and_line_ends(self):
        with orve2e.Installation(reader=False, with_db=False, now=NOW) as inst:
            set_print_ini(inst, {
                ("Company", "MyCompany"): "株式会社テスト",
                ("Custom", "YouCompany"): "取引先商店",
                ("Custom", "YouCode"): "C001",
                ("Rpt_Date", "DenpyouNum"): "",
                ("Rpt_Opt", "PrinterOpt"): "1",
                ("Rpt_Opt", "Sheet1Opt"): "1",
                ("Rpt_Opt", "Sheet2Opt"): "0",
            })
            ini = os.path.join(inst.orvpath, "Ini", "OrvPrint.ini")
            with open(ini, encoding="utf-8") as f:
                text = f.read()
            old = ("\r".join(text.splitlines()) + "\r").encode("cp932")
            with open(ini, "wb") as f:
                f.write(old)
            write_handoff(inst, [TITLES] + LINES)
            pdfs = os.path.join(inst.tmp, "pdf")
            os.makedirs(pdfs)
            proc = print_voucher(inst, pdfs)
            self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
            self.assertEqual(inst.boxes(), [])

            printed = pdf_text(os.path.join(pdfs, "Invoxa-0001.pdf"))
            for name in ("株式会社テスト", "取引先商店"):
                self.assertIn(name, printed)

            with open(ini, "rb") as f:
                after = f.read()
            self.assertNotEqual(after, old)  # the voucher number was written
            self.assertNotIn(b"\n", after)
            with self.assertRaises(UnicodeDecodeError):
                after.decode("utf-8")
            lines = after.decode("cp932").split("\r")
            self.assertEqual(lines.count("[Rpt_Date]"), 1)
            self.assertIn("MyCompany=株式会社テスト", lines)
            self.assertIn("YouCompany=取引先商店", lines)
            # Every value that is as it was is the same bytes as before.
            before, now = lines_by_key(old), lines_by_key(after)
            self.assertEqual(sorted(before), sorted(now))
            for key, line in before.items():
                if now[key].decode("cp932") == line.decode("cp932"):
                    self.assertEqual(now[key], line, key)

if __name__ == "__main__":
    unittest.main()

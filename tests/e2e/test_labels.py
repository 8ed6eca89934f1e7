"""Barcode labels of scanned receipts, printed from Main's receiving page with the reader alone:
[N] opens the label dialog, [P] prints. Each print is a PDF under ORV_PRINT_DIR; the labels
are checked the way a user checks them, by scanning the printed bars."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import orve2e

KANA = "アイウ1"
PRINTABLE = ["abc123", "490123456789", "4901234567894", "A^B"]


def add_parties(inst):
    inst.add_partner("S001", "仕入先一", supplier=True)
    inst.add_partner("C001", "得意先一", customer=True)
    inst.add_staff("T001", "担当一")


def pdf_pages(path):
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    raise AssertionError("no page count in pdfinfo output:\n" + out)


def decoded(path):
    """The symbols zbarimg reads on each page, rasterised at 600 dpi: per page the sorted
    texts, each once (zbarimg reports equal symbols of one image once)."""
    work = tempfile.mkdtemp(prefix="labels-")
    try:
        subprocess.run(["pdftoppm", "-r", "600", "-gray", path, os.path.join(work, "p")],
                       check=True)
        symbols = []
        for page in sorted(glob.glob(os.path.join(work, "p*.pgm"))):
            run = subprocess.run(["zbarimg", "--nodbus", "-q", "--raw", page],
                                 capture_output=True, text=True)
            symbols.append(sorted({line for line in run.stdout.splitlines() if line}))
        return symbols
    finally:
        shutil.rmtree(work, ignore_errors=True)


def pdf_text(path, page=None):
    pages = ["-f", str(page), "-l", str(page)] if page else []
    return subprocess.run(["pdftotext"] + pages + [path, "-"], capture_output=True, text=True,
                          check=True).stdout


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class LabelPrintTest(unittest.TestCase):

    def setUp(self):
        self.inst = orve2e.Installation(now="20240501100000")
        self.addCleanup(self.inst.close)
        self.print_dir = os.path.join(self.inst.tmp, "print")
        os.makedirs(self.print_dir)
        add_parties(self.inst)

    def pdfs(self):
        return sorted(glob.glob(os.path.join(self.print_dir, "*.pdf")))

    def start(self):
        main = self.inst.start_main({"ORV_PRINT_DIR": self.print_dir})
        self.inst.wait_reader_open(main)
        for scan in ["#S001#", "@T001@"]:
            self.inst.scan(scan)
        return main

    def receive(self, codes):
        before = self.inst.count("InpTB")
        for code in codes:
            self.inst.scan(code)
        self.inst.wait_for(lambda: self.inst.count("InpTB") == before + len(codes),
                           what="%d receipts" % len(codes))

    def print_labels(self, count):
        self.inst.scan("[N]")
        self.inst.scan("[P]")
        self.inst.wait_for(lambda: len(self.pdfs()) == count, what="the label PDF")
        return self.pdfs()[-1]

    def test_edge_codes_scan_back_and_the_kana_code_gets_no_symbol(self):
        for code in PRINTABLE + [KANA]:
            self.inst.add_product(code, "品" + code, NyuSuu="1")
        main = self.start()
        self.receive(PRINTABLE + [KANA])
        pdf = self.print_labels(1)
        self.assertEqual(os.path.basename(pdf), "Bar-0001.pdf")
        self.assertEqual(pdf_pages(pdf), 1)
        self.assertEqual(decoded(pdf), [sorted(PRINTABLE)])
        text = pdf_text(pdf)
        for code in PRINTABLE + [KANA]:
            self.assertIn(code, text)
        box = self.inst.wait_box("バーコード 印刷不可")
        self.assertIn(KANA, box["text"])
        self.assertEqual(box["icon"], "exclamation")

        # Everything printable is unticked now; only the kana row is left, and it prints again.
        # Without it nothing would be left: unticked by the first print, the rows give no PDF.
        self.inst.scan("[N]")
        self.inst.scan("[P]")
        self.inst.wait_for(lambda: len(self.pdfs()) == 2, what="a second PDF")
        self.assertEqual(decoded(self.pdfs()[-1]), [[]])
        self.assertIn(KANA, pdf_text(self.pdfs()[-1]))
        self.assertFalse([f for f in os.listdir(self.print_dir) if not f.endswith(".pdf")])
        self.inst.quit_main(main)

    def test_eleven_receipts_fill_two_sheets_and_a_second_print_makes_nothing(self):
        # Strip 1 ticked for receiving labels: the twelve-label sheet keeps 5 rows for it.
        self.inst.set_list_ini("Labeljet", "KinouPrt13", "1")
        codes = ["P%02d" % i for i in range(1, 12)]
        for code in codes:
            self.inst.add_product(code, "品名" + code, NyuSuu="1")
        main = self.start()
        self.receive(codes)
        pdf = self.print_labels(1)
        self.assertEqual(pdf_pages(pdf), 2)
        strip = ["[0]", "[1]", "[2]", "[3]", "[4]"]
        # The newest receipt is the top row: P11 to P02 fill the first sheet, P01 the second.
        self.assertEqual(decoded(pdf), [sorted(codes[1:] + strip), sorted(codes[:1] + strip)])

        self.inst.scan("[N]")
        self.inst.scan("[P]")
        box = self.inst.wait_box("印刷する情報なし エラー")
        self.assertEqual(box["icon"], "critical")
        self.inst.scan("[T]")
        self.inst.quit_main(main)
        self.assertEqual(len(self.pdfs()), 1)
        ini = os.path.join(self.inst.orvpath, "Ini", "OrvList.ini")
        self.assertEqual(self.inst.read_ini(ini, "Labeljet", "Yousi3"), "0")
        self.assertEqual(self.inst.read_ini(ini, "Labeljet", "HNum3"), "5")

    @unittest.skipIf(os.path.exists("/run/cups/cups.sock"), "this machine has a print system")
    def test_printing_on_a_machine_without_a_printer_says_so_in_japanese(self):
        """No print system and no ORV_PRINT_DIR: Qt's print dialog offers no printer; taking
        it anyway ends in the error box, which names the cause in Japanese."""
        self.inst.add_product("P01", "品名", NyuSuu="1")
        script = os.path.join(self.inst.tmp, "print.ui")
        with open(script, "w", encoding="utf-8") as f:
            f.write("click CmdOK\nkeys {ENTER}\n")  # the label dialog's 印刷, then the print dialog
        main = self.inst.start_main({"ORV_PRINT_DIR": None, "ORV_UI_SCRIPT": script})
        self.inst.wait_reader_open(main)
        self.receive(["P01"])
        self.inst.scan("[N]")
        box = self.inst.wait_box("印刷 エラー")
        self.assertIn("使用できるプリンタがありません", box["text"])
        self.assertEqual([line for line in box["text"].split("\r\n")
                          if re.search("[A-Za-z]{2,}", line)], [], box["text"])
        self.inst.scan("[T]")
        self.assertEqual(self.inst.quit_main(main), 0)

    def test_quantities_below_zero_print_no_labels(self):
        self.inst.add_product("Q20", "二十", NyuSuu="20")
        self.inst.add_product("QNEG", "負", NyuSuu="-15")
        main = self.start()
        self.receive(["Q20", "QNEG"])
        self.inst.scan("[M]")  # as many labels as the quantity
        pdf = self.print_labels(1)
        self.assertEqual(pdf_pages(pdf), 2)
        self.assertEqual(decoded(pdf), [["Q20"], ["Q20"]])
        # Each label carries its code as text too: twelve on the first sheet, eight after.
        self.assertEqual([pdf_text(pdf, 1).split().count("Q20"),
                          pdf_text(pdf, 2).split().count("Q20")], [12, 8])
        self.assertNotIn("QNEG", pdf_text(pdf))
        self.inst.quit_main(main)


if __name__ == "__main__":
    unittest.main()

"""Printing Main's lists by scans, read back from the PDFs as a user would see them: the stock
list over two A4 landscape pages, the receiving list over three pages and a range of one, and
an unwritable print folder that ends in the print-error box with no file."""

import glob
import os
import pwd
import re
import subprocess
import unittest

import mainrun
import orve2e

TODAY = "20240415"


def pdfs(folder):
    return sorted(glob.glob(os.path.join(folder, "*.pdf")))


def pdf_info(path):
    out = subprocess.run(["pdfinfo", path], check=True, capture_output=True).stdout.decode()
    pages = int(re.search(r"^Pages:\s+(\d+)", out, re.M).group(1))
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", out, re.M)
    return pages, float(size.group(1)), float(size.group(2))


def page_text(path, page):
    return subprocess.run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), path, "-"],
                          check=True, capture_output=True).stdout.decode()


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class ListPrintTest(mainrun.MainRunTest):

    def start(self):
        self.inst = orve2e.Installation(now=TODAY + "120000")
        self.print_dir = os.path.join(self.inst.tmp, "pdf")
        os.makedirs(self.print_dir)
        self.inst.add_base_data()
        return self.inst

    def run_printing_main(self):
        self.main = self.inst.start_main({"ORV_PRINT_DIR": self.print_dir})
        self.inst.wait_reader_open(self.main)

    def wait_pdfs(self, n):
        return self.inst.wait_for(lambda: len(pdfs(self.print_dir)) >= n and pdfs(self.print_dir),
                                  what="%d printed file(s)" % n)

    def assert_a4_landscape(self, width, height):
        self.assertAlmostEqual(width, 841.89, delta=1)
        self.assertAlmostEqual(height, 595.28, delta=1)

    def test_stock_list_of_thirty_products(self):
        inst = self.start()
        con = inst.connect()
        with con:
            for i in range(1, 31):
                code = "K%03d" % i
                con.execute("INSERT INTO Master (Code, Name, NyuPrice, SyuPrice, Unit, Stock) "
                            "VALUES (?, ?, '100', '150', '個', '2')", (code, "在庫品%d" % i))
                con.execute("INSERT INTO ZaikoTB (Code, ZaikoSuu, KuriSuu) VALUES (?, '5', '0')",
                            (code,))
        con.close()
        self.run_printing_main()
        inst.scan("[2]")
        inst.scan("K*")
        inst.scan("[F]")
        inst.scan("[P]")
        [pdf] = self.wait_pdfs(1)
        pages, width, height = pdf_info(pdf)
        self.assertEqual(pages, 2)
        self.assert_a4_landscape(width, height)
        first, second = page_text(pdf, 1), page_text(pdf, 2)
        self.assertIn("在庫 明細一覧", first)
        self.assertRegex(first, r"2024/04/15\s+12:00\s+現在")
        self.assertRegex(first, r"\b1\s*/\s*2\s*ページ")
        self.assertRegex(second, r"\b2\s*/\s*2\s*ページ")
        for i in range(1, 26):
            self.assertIn("K%03d" % i, first)
            self.assertNotIn("K%03d" % i, second)
        for i in range(26, 31):
            self.assertIn("K%03d" % i, second)
            self.assertNotIn("K%03d" % i, first)
        self.assertEqual(inst.boxes(), [])

    def test_receiving_list_pages_and_a_range(self):
        inst = self.start()
        inst.insert("InpTB", [{
    "Code" : "R%02d" % i,
        "Name" : "入荷品",
                 "NyuSuu" : "0000002",
                            "NyuPrice" : "0000100",
                                         "NyuSakiCD" : "S001",
                                                       "NysName" : "仕入先一",
                                                                   "NyuDate" : TODAY,
                                                                               "NyuTime" : "100000",
                                                                                           "Unit"
        : "個",
          "NyuNebiki" : "0000000",
                        "Henkyaku" : "0000000",
                                     "TanCD" : "T001",
                                               "TanName" : "担当一",
                                                           "Bikou" : "",
                                                                     "InpDate" : TODAY + "%06d" % i,
                                                                     "UpdDate" : TODAY + "%06d" % i} for i in range(1, 22)])
        self.run_printing_main()
        inst.scan("[3]")
        inst.scan("[E]")  # 21 receipts, their subtotal and the total: 23 rows
        inst.scan("[F]")
        inst.scan("[P]")
        [whole] = self.wait_pdfs(1)
        self.assertEqual(pdf_info(whole)[0], 3)
        self.assert_a4_landscape(*pdf_info(whole)[1:])
        third = page_text(whole, 3)
        self.assertIn("入荷 明細一覧", third)
        self.assertRegex(third, r"2024\s*年\s*04\s*月\s*15\s*日\s*[～〜]\s*2024\s*年\s*04\s*月\s*15\s*日")
        self.assertRegex(third, r"\b3\s*/\s*3\s*ページ")
        self.assertIn("R21", third)
        self.assertIn("合計", third)
        self.assertNotIn("R20", third)

#The third page alone : its number into both page boxes.
        inst.scan("[F]")
        for keys in ("{TAB}", "{TAB}", "{3}", "{ENTER}", "{3}", "{ENTER}"):
            inst.scan(keys)
        inst.scan("[P]")
        files = self.wait_pdfs(2)
        [part] = [f for f in files if f != whole]
        self.assertEqual(pdf_info(part)[0], 1)
        only = page_text(part, 1)
        self.assertRegex(only, r"\b3\s*/\s*3\s*ページ")
        self.assertIn("R21", only)
        self.assertNotIn("R01", only)
        self.assertEqual(inst.boxes(), [])

    @unittest.skipIf(os.path.exists("/run/cups/cups.sock"), "this machine has a print system")
    def test_no_printer_is_named_in_the_print_error(self):
        """No print system and no ORV_PRINT_DIR: Qt's print dialog offers no printer; taking
        it anyway ends in the print-error box, which names the cause."""
        inst = self.start()
        script = os.path.join(inst.tmp, "print.ui")
        with open(script, "w", encoding="utf-8") as f:
            f.write("click CmdOK\nkeys {ENTER}\n")  # the list dialog's 印刷, then Qt's dialog
        self.main = inst.start_main({"ORV_PRINT_DIR": None, "ORV_UI_SCRIPT": script})
        inst.wait_reader_open(self.main)
        self.open_stock_list_print()
        self.assert_print_error("使用できるプリンタがありません（プリンタが設定されていません）。")
        self.assertNotIn("UI script", inst.output(self.main))

    def open_stock_list_print(self):
        """Searches every product, zero stock too (the one product is listed), and opens the
        stock list's print dialog."""
        for scan in ["[2]", "[D]", "*", "[F]"]:
            self.inst.scan(scan)

    def assert_print_error(self, cause):
        box = self.inst.wait_box(" 印刷エラー")
        self.assertEqual(box["icon"], "critical")
        self.assertEqual(box["text"], "印刷中に エラーが発生しました。　　　\r\n\r\n　　%s\r\n\r\n"
                                      "　　印刷を中止します。" % cause)

    def test_unwritable_print_folder(self):
        """A read-only print folder; for root, who writes anywhere, one reached through another
        user's link, which is not followed. The box names the cause after the folder."""
        inst = self.start()
        target = folder = self.print_dir
        if os.geteuid() == 0:
            folder = self.print_dir = os.path.join(inst.tmp, "pdf-link")
            os.symlink(target, folder)
            nobody = pwd.getpwnam("nobody")
            os.lchown(folder, nobody.pw_uid, nobody.pw_gid)
            cause = ("「%s」 は ユーザー 「nobody」 の リンク で、 ユーザー 「root」 の 「%s」 を "
                     "指しています。 持ち主 の 違う リンク は たどりません。"
                     % (folder, os.path.realpath(target)))
        else:
            os.chmod(folder, 0o555)
            cause = "このユーザーには、そのフォルダに書き込む権限がありません。"
        self.run_printing_main()
        self.open_stock_list_print()
        inst.scan("[P]")
        self.assert_print_error("印刷先のフォルダ「%s」に書き込めません。 %s" % (folder, cause))
        self.assertEqual(os.listdir(target), [])
#The dialog has closed : the main window takes scans again.
        inst.scan("[F]")
        inst.scan("[P]")
        inst.wait_for(lambda: len(inst.boxes()) == 2, what="the second print error")
        self.assertEqual([b["title"] for b in inst.boxes()], [" 印刷エラー", " 印刷エラー"])


if __name__ == "__main__":
    unittest.main()

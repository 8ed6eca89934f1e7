"""Invoxa as a user sees it: the hand-off file from Main, the voucher screen driven by a UI
script, and the printed invoice read back from its PDF."""

import os
import re
import subprocess
import unittest

import orve2e

NOW = "20260105093000"
TITLES = ["品番", "商品名", "出荷単価", "個数", "単位", "値引", "合計(税込)", "備考"]
LINES = [
    ["A001", "ボルト", "1005", "2", "個", "0", "0", "急ぎ"],     # tax 50.25 a unit
    ["B002", "ナット,M6", "1001", "1", "箱", "30", "0", ""],    # tax 50.05 a unit
    ["", "　　小計", "", "3", "", "30", "0", ""],                # skipped: no code
]


def field(text):
    if "," in text or '"' in text:
        return '"' + text.replace('"', '""') + '"'
    return text


def write_handoff(inst, lines):
    path = os.path.join(inst.orvpath, "exe", "FileCsv.csv")
    body = "".join("".join(field(f) + "," for f in line) + "\r\n" for line in lines)
    with open(path, "wb") as f:
        f.write(body.encode("cp932"))


def set_print_ini(inst, values):
    """Sets keys of Ini/OrvPrint.ini: values maps (section, key) to the value."""
    path = os.path.join(inst.orvpath, "Ini", "OrvPrint.ini")
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    out, current = [], None
    for line in lines:
        s = line.strip()
        if s.startswith("[") and s.endswith("]"):
            current = s[1:-1].strip().lower()
        elif "=" in line:
            k = line.split("=", 1)[0].strip().lower()
            for (section, key), value in values.items():
                if section.lower() == current and key.strip().lower() == k:
                    line = "%s=%s" % (line.split("=", 1)[0], value)
        out.append(line)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\r\n".join(out) + "\r\n")


def print_ini(inst, section, key):
    return inst.read_ini(os.path.join(inst.orvpath, "Ini", "OrvPrint.ini"), section, key)


def pdf_text(path):
    text = subprocess.run(["pdftotext", "-layout", path, "-"], check=True,
                          capture_output=True).stdout.decode("utf-8")
    # Half-width captions are printed a character at a time on a fixed grid: join them.
    return re.sub(r"[ \u3000]", "", text)


def pdf_info(path):
    out = subprocess.run(["pdfinfo", path], check=True, capture_output=True).stdout.decode()
    return dict(line.split(":", 1) for line in out.splitlines() if ":" in line)


@unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
class InvoxaTest(unittest.TestCase):

    def installation(self):
        inst = orve2e.Installation(reader=False, with_db=False, now=NOW)
        set_print_ini(inst, {
            ("Rpt_Tax", "ParTax"): "5",
            ("Company", "MyCompany"): "オルベイン商事",
            ("Custom", "YouCompany"): "東京商店",
            ("Custom", "YouCode"): "C001",
            ("Custom", "YouAddress"): "東京都1-2-3",
            ("Rpt_Date", "DenpyouNum"): "",
            ("Rpt_Opt", "PrinterOpt"): "1",
            ("Rpt_Opt", "Sheet1Opt"): "1",
            ("Rpt_Opt", "Sheet2Opt"): "0",
            ("Rpt_Opt", "OutLine"): "1",
            ("Rpt_Opt", "FontPich"): "小",
        })
        return inst

    def start(self, inst, script, print_dir):
        path = os.path.join(inst.tmp, "script.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(script) + "\n")
        return inst.start("Invoxa", {"ORV_UI_SCRIPT": path, "ORV_PRINT_DIR": print_dir})

    def test_invoice_for_each_rounding_rule(self):
        cases = [("0", "2,110", "1,051", "3,131"),
                 ("1", "2,112", "1,052", "3,134"),
                 ("2", "2,110", "1,051", "3,131")]
        for rule, first, second, total in cases:
            with self.subTest(rule=rule), self.installation() as inst:
                set_print_ini(inst, {("Rpt_Tax", "MathTax"): rule})
                write_handoff(inst, [TITLES] + LINES)
                pdfs = os.path.join(inst.tmp, "pdf")
                os.makedirs(pdfs)
                proc = self.start(inst, ["click cmdPrint", "click CmdOK", "click CmdEnd"], pdfs)
                self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
                self.assertEqual(inst.boxes(), [])
                self.assertEqual(os.listdir(pdfs), ["Invoxa-0001.pdf"])
                pdf = os.path.join(pdfs, "Invoxa-0001.pdf")
                info = pdf_info(pdf)
                self.assertEqual(info["Pages"].strip(), "1")
                self.assertIn("595 x 842", info["Page size"])
                text = pdf_text(pdf)
                self.assertEqual(text.count("請求書"), 1, text)
                self.assertEqual(text.count("納品書（控）"), 1, text)
                for expected in ["ボルト", "ナット,M6", first, second,
                                 "（値引き）", "-30", total, "202601050001", "2026年01月05日",
                                 "東京商店", "東京都１－２－３", "C001", "オルベイン商事"]:
                    self.assertEqual(text.count(expected), 2, "%s in\n%s" % (expected, text))
                self.assertNotIn("小計", text)
                self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "1")
                self.assertEqual(print_ini(inst, "Rpt_Tax", "MathTax"), rule)
                self.assertEqual(print_ini(inst, "Custom", "YouAddress"), "東京都１－２－３")
                self.assertEqual(print_ini(inst, "Rpt_Opt", "FontPich"), "小")

    def test_missing_handoff_file_gives_one_box_and_no_window(self):
        with self.installation() as inst:
            pdfs = os.path.join(inst.tmp, "pdf")
            os.makedirs(pdfs)
            proc = self.start(inst, ["click CmdEnd"], pdfs)
            self.assertEqual(inst.wait_exit(proc), 0)
            boxes = inst.boxes()
            self.assertEqual(len(boxes), 1, boxes)
            self.assertEqual(boxes[0]["title"], " 情報の取得エラー")
            self.assertEqual(boxes[0]["icon"], "critical")
            self.assertEqual(boxes[0]["text"],
                             "出荷情報の取得中に エラーが発生しました。　　　\r\n\r\n"
                             "　　 「伝票」 印刷を中止します。")
            self.assertNotIn("UI script", inst.output(proc), "the script never ran: no window")
            self.assertEqual(print_ini(inst, "Rpt_Date", "RptDate"), "20260105")

    def test_unwritable_print_folder_is_a_print_error(self):
        with self.installation() as inst:
            write_handoff(inst, [TITLES] + LINES)
            not_a_folder = os.path.join(inst.tmp, "pdf")
            with open(not_a_folder, "w") as f:
                f.write("a file where the folder should be")
            proc = self.start(inst, ["click cmdPrint", "click CmdOK", "click CmdEnd",
                                     "click CmdEnd"], not_a_folder)
            self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
            boxes = inst.boxes()
            self.assertEqual([b["title"] for b in boxes], [" 印刷エラー"], boxes)
            self.assertEqual(boxes[0]["text"],
                             "印刷中に エラーが発生しました。　　　\r\n\r\n　　印刷を中止します。")
            leftovers = [n for n in os.listdir(inst.tmp) if n.endswith(".pdf")]
            self.assertEqual(leftovers, [])
            # The number is used up, the entry values are not stored.
            self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "1")
            self.assertEqual(print_ini(inst, "Custom", "YouAddress"), "東京都1-2-3")
            self.assertEqual(print_ini(inst, "Rpt_Opt", "FontPich"), "小")
            self.assertEqual(print_ini(inst, "Rpt_Tax", "MathTax"), "0")

    def test_second_copy_ends_silently(self):
        with self.installation() as inst:
            write_handoff(inst, [TITLES] + LINES)
            pdfs = os.path.join(inst.tmp, "pdf")
            os.makedirs(pdfs)
            first = self.start(inst, ["wait 60000"], pdfs)
            inst.wait_for(lambda: any(n for n in os.listdir(inst.rundir)), what="the lock")
            second = inst.start("Invoxa")
            self.assertEqual(inst.wait_exit(second), 0)
            self.assertIsNone(first.poll())
            self.assertEqual(inst.boxes(), [])
            inst.terminate(first)


if __name__ == "__main__":
    unittest.main()

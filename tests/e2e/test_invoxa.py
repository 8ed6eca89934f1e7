"""Invoxa as a user sees it: the hand-off file from Main, the voucher screen driven by a UI
script, and the printed invoice read back from its PDF."""

import os
import re
import stat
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
    path = os.path.join(inst.orvpath, "Ini", "FileCsv.csv")
    body = "".join("".join(field(f) + "," for f in line) + "\r\n" for line in lines)
    with open(path, "wb") as f:
        f.write(body.encode("cp932"))


def handoff_path(inst):
    return os.path.join(inst.orvpath, "Ini", "FileCsv.csv")


def installation_state(inst):
    """Every file and folder of the installation and the Windows folder as it stands: inode,
    owner, group, mode, modification time, and the bytes of each regular file outside exe/."""
    state = {}
    for top in (inst.orvpath, inst.windir):
        for folder, dirs, files in os.walk(top):
            for name in dirs + files:
                path = os.path.join(folder, name)
                st = os.lstat(path)
                entry = (st.st_ino, st.st_uid, st.st_gid, st.st_mode, st.st_mtime_ns)
                if stat.S_ISREG(st.st_mode) and os.path.basename(folder) != "exe":
                    with open(path, "rb") as f:
                        entry += (f.read(),)
                state[path] = entry
    return state


def changed_since(inst, before):
    """The paths made, removed or changed since `before` (an installation_state)."""
    after = installation_state(inst)
    return sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))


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


def print_script(inst):
    """A UI script that prints the voucher as it loads (印刷, OK in the print dialog) and leaves
    (戻る); returns its path."""
    path = os.path.join(inst.tmp, "script.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("click cmdPrint\nclick CmdOK\nclick CmdEnd\n")
    return path


def print_voucher(inst, print_dir):
    """Starts Invoxa printing its voucher into PDFs in `print_dir`; returns the process."""
    return inst.start("Invoxa", {"ORV_UI_SCRIPT": print_script(inst), "ORV_PRINT_DIR": print_dir})


def print_ini(inst, section, key):
    return inst.read_ini(os.path.join(inst.orvpath, "Ini", "OrvPrint.ini"), section, key)


def pdf_text(path):
    text = subprocess.run(["pdftotext", "-layout", path, "-"], check=True,
                          capture_output=True).stdout.decode("utf-8")
    # Half-width captions are printed a character at a time on a fixed grid: join them.
    return re.sub(r"[ \u3000]", "", text)


def pdf_text_page(path, page):
    text = subprocess.run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), path, "-"],
                          check=True, capture_output=True).stdout.decode("utf-8")
    return re.sub(r"[ \u3000]", "", text)


def dark_share_of_row(path, y_twips):
    """Share of dark pixels along the item table's width at one height of page 1 (72 dpi)."""
    pgm = subprocess.run(["pdftoppm", "-r", "72", "-gray", "-f", "1", "-l", "1", path],
                         check=True, capture_output=True).stdout
    parts = pgm.split(maxsplit=4)  # P5 width height maxval data
    width, height = int(parts[1]), int(parts[2])
    data = parts[4]
    y = round(y_twips / 20)
    best = 0.0
    for row in (y, y + 1):  # the rule is about a pixel thick
        pixels = data[row * width + 45: row * width + 555]
        best = max(best, sum(1 for p in pixels if p < 128) / len(pixels))
    return best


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
                 ("1", "2,112", "1,051", "3,133"),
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
                self.assertGreater(dark_share_of_row(pdf, 8114), 0.8, "the plain sheet's rule")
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
            # It names the file it looked for: a hand-off an upgrade left in exe/ is not lost
            # unsaid.
            self.assertEqual(boxes[0]["text"],
                             "出荷情報の取得中に エラーが発生しました。　　　\r\n\r\n"
                             "　　 「%s」 が ありません。\r\n\r\n"
                             "　　 「伝票」 印刷を中止します。"
                             % os.path.join(inst.orvpath, "Ini", "FileCsv.csv"))
            self.assertNotIn("UI script", inst.output(proc), "the script never ran: no window")
            self.assertEqual(print_ini(inst, "Rpt_Date", "RptDate"), "", "nothing stored")

    def test_a_refused_start_changes_no_file(self):
        """Whatever ends the start (no hand-off, one that cannot be read or taken, a copy
        already open, what steers the program open to others), no file of the installation or
        the Windows folder changes: same inode, owner, group, mode, time and bytes, nothing
        made or removed."""
        def fifo(inst):
            os.mkfifo(handoff_path(inst))

        def undecodable(inst):
            with open(handoff_path(inst), "wb") as f:
                f.write(b"T,,,,,,,,\r\nA1,\x82\xff,1,1,,,,,\r\n")

        def beyond(inst):
            write_handoff(inst, [TITLES, ["A9", "x", "1", "1", "個", "9000000000000", "0", ""]])

        def fonts_conf_for_everyone(inst):
            write_handoff(inst, [TITLES] + LINES)
            inst.programs_for_others()  # exe/ is then the running program's own folder
            path = os.path.join(inst.orvpath, "exe", "fonts.conf")
            with open(path, "w") as f:
                f.write("<fontconfig/>\n")
            os.chmod(path, 0o666)

        cases = [  # (what, how the installation is made, title of the box, exit status)
            ("no hand-off", lambda inst: None, " 情報の取得エラー", 0),
            ("a FIFO for a hand-off", fifo, " 情報の取得エラー", 0),
            ("bytes that are no text", undecodable, " 情報の取得エラー", 0),
            ("a figure beyond its cell", beyond, " 情報の取得エラー", 0),
            ("fonts.conf anyone may change", fonts_conf_for_everyone, "起動エラー", 1),
        ]
        for what, make, title, status in cases:
            with self.subTest(what), self.installation() as inst:
                set_print_ini(inst, {("Rpt_Date", "RptDate"): "20251231"})
                make(inst)
                before = installation_state(inst)
                proc = inst.start("Invoxa", {"FONTCONFIG_FILE": None})
                self.assertEqual(inst.wait_exit(proc), status, inst.output(proc))
                self.assertEqual([b["title"] for b in inst.boxes()], [title])
                self.assertEqual(changed_since(inst, before), [])

        with self.subTest("a copy already open"), self.installation() as inst:
            write_handoff(inst, [TITLES] + LINES)
            first = self.start(inst, ["wait 60000"], os.path.join(inst.tmp, "pdf"))
            inst.wait_for(lambda: any(os.listdir(inst.rundir)), what="the lock")
            inst.wait_for(lambda: print_ini(inst, "Rpt_Date", "RptDate") == "20260105",
                          what="the first copy's start")
            before = installation_state(inst)
            second = inst.start("Invoxa")
            self.assertEqual(inst.wait_exit(second), 0)
            self.assertEqual(changed_since(inst, before), [])
            inst.terminate(first)

    def test_handoff_that_is_no_regular_file_gives_the_box_and_ends(self):
        # A FIFO would block the read with no window; /dev/zero would be read until memory ran
        # out. Neither is opened: the read-error box, and the program ends.
        kinds = {
            "FIFO": lambda path, tmp: os.mkfifo(path),
            "link to a FIFO": lambda path, tmp: (os.mkfifo(os.path.join(tmp, "fifo")),
                                                 os.symlink(os.path.join(tmp, "fifo"), path)),
            "link to /dev/zero": lambda path, tmp: os.symlink("/dev/zero", path),
            "folder": lambda path, tmp: os.mkdir(path),
        }
        for what, make in kinds.items():
            with self.subTest(what), self.installation() as inst:
                make(os.path.join(inst.orvpath, "Ini", "FileCsv.csv"), inst.tmp)
                proc = self.start(inst, ["click CmdEnd"], os.path.join(inst.tmp, "pdf"))
                self.assertEqual(inst.wait_exit(proc), 0)
                boxes = inst.boxes()
                self.assertEqual([(b["title"], b["icon"], b["text"]) for b in boxes],
                                 [(" 情報の取得エラー", "critical",
                                   "出荷情報の取得中に エラーが発生しました。　　　\r\n\r\n"
                                   "　　 「伝票」 印刷を中止します。")])
                self.assertNotIn("UI script", inst.output(proc), "no window was shown")

    def test_a_start_that_cannot_store_its_date_names_the_cause(self):
        """The date of the start goes into OrvPrint.ini; where the file or its folder may not be
        written (for root too: their owner may not write them), a box says why, and the voucher
        is shown all the same."""
        cases = {
            "read-only file": lambda ini: (os.chmod(ini, 0o444),
                                           "「%s」 が 読み取り専用 です。" % ini),
            "read-only folder": lambda ini: (os.chmod(os.path.dirname(ini), 0o555),
                                             "「%s」 フォルダ が 読み取り専用 です。"
                                             % os.path.dirname(ini)),
        }
        for what, make in cases.items():
            with self.subTest(what), self.installation() as inst:
                write_handoff(inst, [TITLES] + LINES)
                ini = os.path.join(inst.orvpath, "Ini", "OrvPrint.ini")
                set_print_ini(inst, {("Rpt_Date", "RptDate"): "20251231"})
                _, cause = make(ini)
                try:
                    proc = self.start(inst, ["click CmdEnd"], os.path.join(inst.tmp, "pdf"))
                    self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
                finally:
                    os.chmod(os.path.dirname(ini), 0o755)
                boxes = inst.boxes()
                self.assertEqual([(b["title"], b["icon"]) for b in boxes],
                                 [(" 伝票印刷", "exclamation")], boxes)
                self.assertEqual(boxes[0]["text"],
                                 "起動日 「 20260105 」 （RptDate） を 保存できませんでした。"
                                 "\r\n\r\n　" + cause)
                self.assertEqual(print_ini(inst, "Rpt_Date", "RptDate"), "20251231")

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
                             "印刷中に エラーが発生しました。　　　\r\n\r\n"
                             "　　印刷先のフォルダ「%s」がありません。\r\n\r\n"
                             "　　印刷を中止します。" % not_a_folder)
            leftovers = [n for n in os.listdir(inst.tmp) if n.endswith(".pdf")]
            self.assertEqual(leftovers, [])
            # The number is used up, the entry values are not stored.
            self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "1")
            self.assertEqual(print_ini(inst, "Custom", "YouAddress"), "東京都1-2-3")
            self.assertEqual(print_ini(inst, "Rpt_Opt", "FontPich"), "小")
            self.assertEqual(print_ini(inst, "Rpt_Tax", "MathTax"), "0")

    @unittest.skipIf(os.path.exists("/run/cups/cups.sock"), "this machine has a print system")
    def test_no_printer_is_named_in_the_print_error(self):
        """No print system and no ORV_PRINT_DIR: Qt's print dialog offers no printer; taking
        it anyway ends in the print-error box, which names the cause, and nothing is kept."""
        with self.installation() as inst:
            write_handoff(inst, [TITLES] + LINES)
            path = os.path.join(inst.tmp, "script.txt")
            with open(path, "w", encoding="utf-8") as f:
                # 印刷, the voucher dialog's OK, Qt's print dialog; back from the dialog that
                # stays open after the error, then leave.
                f.write("click cmdPrint\nclick CmdOK\nkeys {ENTER}\nclick CmdEnd\nclick CmdEnd\n")
            proc = inst.start("Invoxa", {"ORV_UI_SCRIPT": path, "ORV_PRINT_DIR": None})
            self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
            self.assertNotIn("UI script", inst.output(proc))
            boxes = inst.boxes()
            self.assertEqual([(b["title"], b["icon"]) for b in boxes], [(" 印刷エラー", "critical")])
            self.assertEqual(boxes[0]["text"],
                             "印刷中に エラーが発生しました。　　　\r\n\r\n"
                             "　　使用できるプリンタがありません（プリンタが設定されていません）。"
                             "\r\n\r\n　　印刷を中止します。")
            self.assertEqual(print_ini(inst, "Custom", "YouAddress"), "東京都1-2-3")

    def nine_lines(self):
        return [TITLES] + [["P%02d" % i, "品%d" % i, "100", "1", "個", "0", "0", "備考%d" % i]
                           for i in range(1, 10)]

    def test_both_sets_on_a4_alternate_page_by_page(self):
        with self.installation() as inst:
            set_print_ini(inst, {("Rpt_Opt", "Sheet2Opt"): "1"})
            write_handoff(inst, self.nine_lines())
            pdfs = os.path.join(inst.tmp, "pdf")
            os.makedirs(pdfs)
            proc = self.start(inst, ["click cmdPrint", "click CmdOK", "click CmdEnd"], pdfs)
            self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
            pdf = os.path.join(pdfs, "Invoxa-0001.pdf")
            self.assertEqual(pdf_info(pdf)["Pages"].strip(), "4")
            pages = [pdf_text_page(pdf, n) for n in range(1, 5)]
            self.assertIn("請求書", pages[0])
            self.assertIn("納品書", pages[1])
            self.assertIn("物品受領書", pages[1])
            self.assertIn("請求書", pages[2])
            self.assertIn("物品受領書", pages[3])
            for n, page in enumerate(pages):
                first = "P01" if n < 2 else "P08"
                self.assertIn(first, page, n)
            # 9 x 105 = 945: the total on the last page of each voucher only.
            self.assertNotIn("945", pages[0])
            self.assertNotIn("945", pages[1])
            self.assertEqual(pages[2].count("945"), 2)
            self.assertEqual(pages[3].count("945"), 1)

    def test_continuous_form_pages_two_to_two(self):
        with self.installation() as inst:
            set_print_ini(inst, {("Rpt_Opt", "PrinterOpt"): "0"})
            lines = [TITLES] + [["P%02d" % i, "品%d" % i, "100", "1", "個", "0", "0", ""]
                                for i in range(1, 13)]
            write_handoff(inst, lines)
            pdfs = os.path.join(inst.tmp, "pdf")
            os.makedirs(pdfs)
            proc = self.start(inst, ["click cmdPrint", "set txtPage(0) 2", "set txtPage(1) 2",
                                     "click CmdOK", "click CmdEnd"], pdfs)
            self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
            pdf = os.path.join(pdfs, "Invoxa-0001.pdf")
            info = pdf_info(pdf)
            self.assertEqual(info["Pages"].strip(), "1")
            self.assertIn("684 x 324", info["Page size"])
            text = pdf_text(pdf)
            for i in range(6, 11):
                self.assertIn("P%02d" % i, text)
            for i in (5, 11):
                self.assertNotIn("P%02d" % i, text)
            self.assertNotIn("1,260", text)

    def test_preprinted_paper_prints_values_only(self):
        # A name the screen takes that its cell cannot hold even at the smallest size: what
        # fits of it prints, whole characters from its beginning.
        long_name = ("ABCDEFGHIJKLMNOPQRSTUVWXYZ" * 3)[:56]
        with self.installation() as inst:
            set_print_ini(inst, {("Rpt_Opt", "OutLine"): "0"})
            write_handoff(inst, [TITLES] + LINES +
                          [["C003", long_name, "0", "1", "個", "0", "0", ""]])
            pdfs = os.path.join(inst.tmp, "pdf")
            os.makedirs(pdfs)
            proc = self.start(inst, ["click cmdPrint", "click CmdOK", "click CmdEnd"], pdfs)
            self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
            text = pdf_text(os.path.join(pdfs, "Invoxa-0001.pdf"))
            for absent in ["請求書", "納品書（控）", "摘要", "品番", "日付"]:
                self.assertNotIn(absent, text)
            for present in ["〒", "ＴＥＬ：", "ボルト", "2,110", "3,131"]:
                self.assertIn(present, text)
            shown = max(n for n in range(len(long_name) + 1) if long_name[:n] in text)
            self.assertGreater(shown, 30, text)
            self.assertLess(shown, len(long_name), text)
            self.assertEqual(text.count(long_name[:shown]), 2, "one in each copy")
            # No rules: the item table's bottom rule (y 8114 twips) is not on the paper.
            self.assertLess(dark_share_of_row(os.path.join(pdfs, "Invoxa-0001.pdf"), 8114), 0.05)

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

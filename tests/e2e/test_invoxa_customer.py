"""A hand-off beside a read-only OrvPrint.ini: Main says that the customer could not be stored
and why, and the voucher shows and prints the customer handed over, not the previous one."""

import os
import shutil
import signal
import unittest

import mainrun
import orve2e
from test_handoff import TODAY, customer_installation, shipment
from test_invoxa import (TITLES, pdf_text, print_ini, print_voucher, set_print_ini,
                         write_handoff)

STRACE = shutil.which("strace")


@unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Invoxa"),
                     "Main or Invoxa is not built")
class InvoxaCustomerTest(mainrun.MainRunTest):

    def setUp(self):
        self.inst = customer_installation()
        inst = self.inst
        inst.add_product("P001", "ボルト")
        inst.insert("OutTB", [shipment("P001", "ボルト", "0000002", "0000100", "C001", "000001")])
        set_print_ini(inst, {("Custom", "YouCode"): "C999", ("Custom", "YouCompany"): "前回商事",
                             ("Rpt_Tax", "ParTax"): "0", ("Rpt_Opt", "PrinterOpt"): "1",
                             ("Rpt_Opt", "Sheet1Opt"): "1", ("Rpt_Opt", "OutLine"): "1"})
        self.ini = os.path.join(inst.orvpath, "Ini", "OrvPrint.ini")
        self.started = inst.add_stub("Invoxa")
        os.chmod(self.ini, 0o444)
        self.run_main()

    def test_customer_not_stored_is_said_and_still_printed(self):
        inst = self.inst
        inst.scan("[4]")
        inst.scan("#C001#")
        inst.scan("[E]")
        inst.scan("[G]")
        inst.wait_for(lambda: len(orve2e.read_lines(self.started)) == 1, what="Invoxa started")
        boxes = inst.boxes()
        self.assertEqual(len(boxes), 1, boxes)
        self.assertEqual(boxes[0]["title"], " 「伝票」 印刷")
        self.assertEqual(boxes[0]["icon"], "exclamation")
        self.assertIn("得意先 「 C001 得意先一 」 を 印刷設定 に 保存できませんでした。",
                      boxes[0]["text"])
        self.assertIn("「%s」 が 読み取り専用 です。" % self.ini, boxes[0]["text"])
        self.assertEqual(inst.read_ini(self.ini, "Custom", "YouCompany"), "前回商事")
        inst.quit_main(self.main)

        # The user makes the file writable and opens the voucher: the handed-over customer.
        os.chmod(self.ini, 0o644)
        exe = os.path.join(inst.orvpath, "exe", "Invoxa")
        os.remove(exe)
        os.symlink(orve2e.built_program("Invoxa"), exe)
        pdfs = os.path.join(inst.tmp, "pdf")
        os.makedirs(pdfs)
        proc = print_voucher(inst, pdfs)
        self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
        self.assertEqual(os.listdir(pdfs), ["Invoxa-0001.pdf"])
        text = pdf_text(os.path.join(pdfs, "Invoxa-0001.pdf"))
        self.assertEqual(text.count("得意先一"), 2, text)
        self.assertNotIn("前回商事", text)
        self.assertEqual(text.count("C001"), 2, text)
        self.assertEqual(inst.read_ini(self.ini, "Custom", "YouCompany"), "得意先一")


@unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Invoxa"),
                     "Main or Invoxa is not built")
class InvoxaCustomerCodePageTest(mainrun.MainRunTest):
    """An OrvPrint.ini carried over in code page 932 beside a customer whose name it cannot
    hold: the customer is stored whole or not at all, and the box says why."""

    def setUp(self):
        self.inst = orve2e.Installation(now=TODAY + "120000")
        inst = self.inst
        inst.add_partner("S001", "仕入先一", supplier=True)
        inst.add_partner("C001", "𠮷田商店", customer=True, Zip="100-0001", Address="東京都")
        inst.add_partner("C002", "波〜商事", customer=True, Zip="200-0002", Address="大阪府")
        inst.add_staff("T001", "担当一")
        inst.add_product("P001", "ボルト")
        inst.insert("OutTB", [shipment("P001", "ボルト", "0000002", "0000100", "C001", "000001"),
                              shipment("P001", "ボルト", "0000003", "0000100", "C002", "000002")])
        set_print_ini(inst, {("Custom", "YouCode"): "C999", ("Custom", "YouCompany"): "前回商事",
                             ("Custom", "YouAddress"): "前回の住所"})
        self.ini = os.path.join(inst.orvpath, "Ini", "OrvPrint.ini")
        with open(self.ini, encoding="utf-8") as f:
            text = f.read()
        with open(self.ini, "wb") as f:
            f.write(text.encode("cp932"))
        self.csv = os.path.join(inst.orvpath, "Ini", "FileCsv.csv")
        self.started = inst.add_stub("Invoxa")
        self.run_main()

    def ini_value(self, section, key):
        with open(self.ini, "rb") as f:
            text = f.read().decode("cp932")
        current = None
        for line in text.splitlines():
            s = line.strip()
            if s.startswith("[") and s.endswith("]"):
                current = s[1:-1]
            elif current == section and "=" in line and line.split("=")[0].strip() == key:
                return line.split("=", 1)[1].strip()
        return ""

    def hand_off(self, code):
        inst = self.inst
        inst.scan("[4]")
        inst.scan("#%s#" % code)
        inst.scan("[E]")
        inst.scan("[G]")

    def test_a_name_neither_file_can_hold_is_refused_whole(self):
        inst = self.inst
        self.hand_off("C001")
        box = inst.wait_box(" 「伝票」 印刷")
        self.assertEqual(box["icon"], "critical")
        self.assertIn("得意先 「 C001 𠮷田商店 」 を 伝票 に 渡せませんでした。", box["text"])
        self.assertIn("「 𠮷 」 は 「%s」 に 書けない 文字 です。" % self.ini, box["text"])
        self.assertIn("「 𠮷 」 は 出荷情報 の ファイル にも 書けない 文字 です。", box["text"])
        # Nothing of the new customer is stored, nothing handed over, no voucher started.
        self.assertEqual(self.ini_value("Custom", "YouCode"), "C999")
        self.assertEqual(self.ini_value("Custom", "YouCompany"), "前回商事")
        self.assertEqual(self.ini_value("Custom", "YouAddress"), "前回の住所")
        self.assertFalse(os.path.exists(self.csv))
        self.assertFalse(os.path.exists(self.started))
        self.assertEqual(len(inst.boxes()), 1, inst.boxes())

        # A look-alike the code page has a form for is stored whole, as the hand-off writes it.
        self.hand_off("C002")
        inst.wait_for(lambda: len(orve2e.read_lines(self.started)) == 1, what="Invoxa started")
        self.assertEqual(len(inst.boxes()), 1, inst.boxes())
        self.assertEqual(self.ini_value("Custom", "YouCode"), "C002")
        self.assertEqual(self.ini_value("Custom", "YouCompany"), "波～商事")
        self.assertEqual(self.ini_value("Custom", "YouAddress"), "大阪府")
        with open(self.csv, "rb") as f:
            self.assertNotIn("得意先".encode("cp932"), f.read())
        inst.quit_main(self.main)


class Traced:
    """A program run under strace: strace's process, with the program's own pid."""

    def __init__(self, proc):
        self.proc = proc
        self.log_file = proc.log_file
        found = []

        def child():
            for entry in os.listdir("/proc"):
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                except (OSError, ValueError, IndexError):
                    continue
                if ppid == proc.pid:
                    found.append(int(entry))
            return found or proc.poll() is not None

        orve2e.wait_until(child, what="the program under strace")
        self.pid = found[0] if found else -1

    def poll(self):
        return self.proc.poll()

    def wait(self, timeout=None):
        return self.proc.wait(timeout=timeout)


@unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Invoxa") and STRACE,
                     "Main, Invoxa or strace is missing")
class InterruptedHandoffTest(mainrun.MainRunTest):
    """A hand-off killed (a crash, a power cut) as it is about to store the new customer: the
    previous customer's voucher has no lines left, and Invoxa prints nothing and uses no voucher
    number, never the new lines under the previous customer."""

    def setUp(self):
        self.inst = customer_installation()
        inst = self.inst
        inst.add_partner("C002", "得意先二", customer=True)
        inst.add_product("P003", "単品C")
        inst.insert("OutTB", [shipment("P003", "単品C", "0000001", "0000500", "C002", "000001")])
        # What the previous hand-off, to 得意先一, left.
        set_print_ini(inst, {("Custom", "YouCode"): "C001", ("Custom", "YouCompany"): "得意先一",
                             ("Rpt_Date", "DenpyouNum"): "7", ("Rpt_Tax", "ParTax"): "0",
                             ("Rpt_Opt", "PrinterOpt"): "1", ("Rpt_Opt", "Sheet1Opt"): "1",
                             ("Rpt_Opt", "OutLine"): "1"})
        write_handoff(inst, [TITLES, ["P001", "ボルト", "100", "2", "個", "0", "200", ""]])
        self.ini = os.path.join(inst.orvpath, "Ini", "OrvPrint.ini")
        self.csv = os.path.join(inst.orvpath, "Ini", "FileCsv.csv")
        self.started = inst.add_stub("Invoxa")
        # strace kills Main as it is about to rename its second file into Ini/: the emptied
        # lines are in place, the customer comes next.
        calls = "rename,renameat,renameat2"
        self.main = Traced(inst.start("Main", wrap=[
            STRACE, "-f", "-qq", "-o", "/dev/null", "-P", os.path.dirname(self.ini),
            "-e", "trace=" + calls, "-e", "inject=%s:signal=SIGKILL:when=2" % calls]))
        inst.wait_reader_open(self.main)

    def leftovers(self):
        return [n for n in os.listdir(os.path.dirname(self.ini)) if n.startswith(".OrvPrint.ini.")]

    def test_a_kill_before_the_customer_is_stored_leaves_nothing_to_print(self):
        inst = self.inst
        inst.scan("[4]")
        inst.scan("#C002#")
        inst.scan("[E]")
        inst.scan("[G]")
        self.assertIn(inst.wait_exit(self.main), (-signal.SIGKILL, 128 + signal.SIGKILL))
        self.assertFalse(os.path.exists(self.started))
        self.assertEqual(len(self.leftovers()), 1, "killed before its rename")

        exe = os.path.join(inst.orvpath, "exe", "Invoxa")
        os.remove(exe)
        os.symlink(orve2e.built_program("Invoxa"), exe)
        script = os.path.join(inst.tmp, "print.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("click cmdPrint\nclick CmdEnd\n")
        pdfs = os.path.join(inst.tmp, "pdf")
        os.makedirs(pdfs)
        proc = inst.start("Invoxa", {"ORV_UI_SCRIPT": script, "ORV_PRINT_DIR": pdfs})
        self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
        boxes = inst.boxes()
        self.assertEqual([b["title"] for b in boxes], [" 「伝票」 印刷"], boxes)
        self.assertTrue(boxes[0]["text"].startswith("印刷する情報がありません。"), boxes)
        self.assertEqual(os.listdir(pdfs), [])
        self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "7")
        # The previous customer stays; the lines are gone (an empty file), the new ones never came.
        self.assertEqual(print_ini(inst, "Custom", "YouCompany"), "得意先一")
        with open(self.csv, "rb") as f:
            self.assertEqual(f.read(), b"")
        self.assertEqual(self.leftovers(), [], "Invoxa's rewrite of the file cleared it")


if __name__ == "__main__":
    unittest.main()

"""An ini file whose read comes back short (as when another program is writing it in place, or a
disk answers short) is never rewritten from what was read: Main's quit leaves Orvsys.ini whole
and says in its box that the file could not be read to its end, and the next start finds the
reader's settings; Invoxa's start leaves OrvPrint.ini whole (company, customer, voucher number,
options) and says why the date was not kept. A read that comes back short once is read again,
and the write then keeps every key. A read that fails names the read's I/O error, never a
right the user lacks."""

import os
import unittest

import orve2e
from test_invoxa import LINES, NOW, TITLES, set_print_ini, write_handoff

# Preloaded into the program: the reads of one file go wrong while a switch file exists.
FAULTS = os.path.join(orve2e.BUILD_DIR, "tests", "e2e", "liborv_read_faults.so")
CR = "\r\n"


def faulty_reads(inst, path, fault, times=None):
    """The environment of a program whose reads of `path` go wrong (`fault`: "eio" or "cut:N")
    once the switch it returns exists, every time or the first `times` passes."""
    switch = os.path.join(inst.tmp, "fault-reads")
    env = {
        "LD_PRELOAD": FAULTS,
        "ORV_READ_FAULT_OF": path,
        "ORV_READ_FAULT_WHILE": switch,
        "ORV_READ_FAULT": fault,
        "ORV_READ_FAULT_TIMES": None if times is None else str(times),
        # The library comes before the sanitizers' runtime of a sanitized build.
        "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0",
    }
    return env, switch


def arm(switch):
    with open(switch, "w") as f:
        f.write("armed")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


@unittest.skipUnless(orve2e.built_program("Main") and os.path.exists(FAULTS),
                     "Main or the read-faults library is not built")
class MainQuitShortReadTest(unittest.TestCase):

    def quit_with(self, fault, times=None):
        """Starts Main, makes the reads of Orvsys.ini go wrong, quits; returns the
        installation, the file before the quit and the boxes."""
        inst = orve2e.Installation(now="20260301090000")
        self.addCleanup(inst.close)
        inst.add_base_data()
        ini = inst.system_ini
        before = read_bytes(ini)
        if fault == "cut":
            fault = "cut:%d" % before.index(b"CommSpeed")  # the reader's speed on gone
        env, switch = faulty_reads(inst, ini, fault, times)
        main = inst.start_main(env)
        inst.wait_reader_open(main)
        arm(switch)
        self.assertEqual(inst.quit_main(main), 0, inst.output(main))
        return inst, before, inst.boxes()

    def test_a_quit_whose_read_stays_short_leaves_the_file_whole_and_says_so(self):
        inst, before, boxes = self.quit_with("cut")
        self.assertEqual(read_bytes(inst.system_ini), before)
        self.assertEqual(len(boxes), 1, boxes)
        self.assertEqual(boxes[0]["icon"], "exclamation")
        self.assertEqual(
            boxes[0]["text"],
            "業務日付 「 20260301 」 を 保存できませんでした。" + CR + CR +
            "　「%s」 を 最後まで 読み込めませんでした（%d バイト の ファイル が %d バイト "
            "しか 読めませんでした）。" % (inst.system_ini, len(before),
                                         before.index(b"CommSpeed")) + CR + CR +
            "　次回 の 起動 では 業務日付 が その日の日付 に なります。")

        # The disk reads whole again: the next start finds the reader and its quit keeps the
        # date.
        main = inst.start_main()
        inst.wait_reader_open(main)
        self.assertEqual(inst.quit_main(main), 0, inst.output(main))
        self.assertEqual(len(inst.boxes()), 1, inst.boxes())
        self.assertEqual(inst.read_ini(inst.system_ini, "DATE", "LastBusiDt"), "20260301")
        self.assertEqual(inst.read_ini(inst.system_ini, "Comm", "CommSpeed"), "9600")
        self.assertEqual(inst.read_ini(inst.system_ini, "Comm", "CommDevice1"),
                         inst.reader.device)

    def test_a_quit_whose_first_read_is_short_reads_again_and_keeps_every_key(self):
        inst, before, boxes = self.quit_with("cut", times=1)
        self.assertEqual(boxes, [])
        after = read_bytes(inst.system_ini)
        self.assertTrue(after.startswith(before), after)
        self.assertEqual(inst.read_ini(inst.system_ini, "DATE", "LastBusiDt"), "20260301")

    def test_a_quit_whose_read_fails_names_the_io_error(self):
        inst, before, boxes = self.quit_with("eio")
        self.assertEqual(read_bytes(inst.system_ini), before)
        self.assertEqual(len(boxes), 1, boxes)
        self.assertIn("　「%s」 を 読み込めませんでした（装置の読み書きに失敗しました）。"
                      % inst.system_ini, boxes[0]["text"])
        self.assertNotIn("権限", boxes[0]["text"])


@unittest.skipUnless(orve2e.built_program("Invoxa") and os.path.exists(FAULTS),
                     "Invoxa or the read-faults library is not built")
class InvoxaStartShortReadTest(unittest.TestCase):

    def start_with(self, fault):
        inst = orve2e.Installation(reader=False, with_db=False, now=NOW)
        self.addCleanup(inst.close)
        set_print_ini(inst, {
            ("Company", "MyCompany"): "オルベイン商事",
            ("Company", "MyTel"): "03-1234-5678",
            ("Custom", "YouCompany"): "東京商店",
            ("Custom", "YouCode"): "C001",
            ("Rpt_Date", "DenpyouNum"): "41",
            ("Rpt_Opt", "FontPich"): "小",
        })
        write_handoff(inst, [TITLES] + LINES)
        ini = os.path.join(inst.orvpath, "Ini", "OrvPrint.ini")
        before = read_bytes(ini)
        if fault == "cut":  # [Company] cut inside MyCompany, the rest gone
            fault = "cut:%d" % (before.index("MyCompany=".encode()) + len("MyCompany=オル".encode()))
        env, switch = faulty_reads(inst, ini, fault)
        arm(switch)
        script = os.path.join(inst.tmp, "script.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("click CmdEnd\n")
        proc = inst.start("Invoxa", dict(env, ORV_UI_SCRIPT=script))
        self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
        return inst, ini, before

    def test_a_start_whose_read_is_short_leaves_the_print_settings_whole(self):
        inst, ini, before = self.start_with("cut")
        self.assertEqual(read_bytes(ini), before)
        boxes = inst.boxes()
        self.assertEqual([b["title"] for b in boxes], [" 伝票印刷"], boxes)
        self.assertTrue(boxes[0]["text"].startswith(
            "起動日 「 20260105 」 （RptDate） を 保存できませんでした。" + CR + CR +
            "　「%s」 を 最後まで 読み込めませんでした（%d バイト の ファイル が "
            % (ini, len(before))), boxes[0]["text"])

    def test_a_start_whose_read_fails_names_the_io_error(self):
        inst, ini, before = self.start_with("eio")
        self.assertEqual(read_bytes(ini), before)
        boxes = inst.boxes()
        self.assertEqual([b["title"] for b in boxes], [" 伝票印刷"], boxes)
        self.assertIn("「%s」 を 読み込めませんでした（装置の読み書きに失敗しました）。" % ini,
                      boxes[0]["text"])
        self.assertNotIn("権限", boxes[0]["text"])


if __name__ == "__main__":
    unittest.main()

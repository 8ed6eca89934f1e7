"""The shipping list hands one customer's lines to Invoxa: the hand-off file's bytes, the
customer block of the print settings, and the refusals, all driven by scans."""

import os
import signal
import sqlite3
import subprocess
import threading
import unittest

import mainrun
import orve2e

TODAY = "20240415"
TITLE = " 「伝票」 印刷"
HEADER = "コード,商品名,単価,数量,単位,値引き,合計(税込),備考,\r\n"


def shipment(code, name, qty, price, customer, stamp, discount="0000000", good="0000000",
             bad="0000000", remarks=""):
    return {"Code": code, "Name": name, "SyuSuu": qty, "SyuPrice": price,
            "SyuSakiCD": customer, "SysName": "得意先", "SyuDate": TODAY, "SyuTime": "100000",
            "Unit": "個", "SyuNebiki": discount, "RHenkyaku": good, "FHenkyaku": bad,
            "TanCD": "T001", "TanName": "担当一", "Bikou": remarks,
            "InpDate": TODAY + stamp, "UpdDate": TODAY + stamp}


def customer_installation():
    """An installation on TODAY with a supplier, a staff member and the customer C001, with
    its post code and address, whose shipments a test hands over."""
    inst = orve2e.Installation(now=TODAY + "120000")
    inst.add_partner("S001", "仕入先一", supplier=True)
    inst.add_partner("C001", "得意先一", customer=True, Zip="100-0001", Address="東京都")
    inst.add_staff("T001", "担当一")
    return inst


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class HandoffTest(mainrun.MainRunTest):

    def setUp(self):
        self.inst = orve2e.Installation(now=TODAY + "120000")
        inst = self.inst
        inst.add_partner("S001", "仕入先一", supplier=True)
        inst.add_partner("C001", "得意先一", customer=True, Zip="100-0001",
                         Address="東京都千代田区", Tel="03-0000-0001", Fax="03-0000-0002")
        inst.add_partner("C002", "得意先二", customer=True, Zip="200-0002")
        inst.add_staff("T001", "担当一")
        inst.add_product("P001", "ボルト,M6")
        inst.add_product("P002", "ナット")
        inst.insert("OutTB", [
            shipment("P001", "ボルト,M6", "0001200", "0000100", "C001", "000001",
                     discount="0003500", remarks="至急"),
            shipment("P002", "ナット", "0000005", "0000100", "C001", "000002",
                     good="0000001", bad="0000002"),
            shipment("P002", "ナット", "0000009", "0000100", "C002", "000003"),
        ])
        self.started = inst.add_stub("Invoxa")
        self.csv = os.path.join(inst.orvpath, "Ini", "FileCsv.csv")
        self.print_ini = os.path.join(inst.orvpath, "Ini", "OrvPrint.ini")
        self.run_main()

    def starts(self):
        return orve2e.read_lines(self.started)

    def hand_off(self, expected_starts):
        self.inst.scan("[E]")
        self.inst.scan("[G]")
        self.inst.wait_for(lambda: len(self.starts()) == expected_starts, what="Invoxa started")
        with open(self.csv, "rb") as f:
            return f.read()

    def _key(self, key):
        with open(self.print_ini, encoding="utf-8") as f:
            for line in f:
                if "=" in line and line.split("=", 1)[0].strip() == key:
                    return line.split("=", 1)[1].strip()
        return None

    def test_detail_and_summary_of_one_customer(self):
        inst = self.inst
        inst.scan("[4]")
        inst.scan("#C001#")
        detail = self.hand_off(1)
        self.assertEqual(detail, (
            HEADER +
            "P002,ナット,100,2,個,0,200,,\r\n"
            "P001,\"ボルト,M6\",100,1200,個,3500,116500,至急,\r\n"
            ",　　（出荷日 計）,,1202,,3500,116700,,\r\n"
            ",,,1202,,3500,116700,,\r\n").encode("cp932"))
        self.assertTrue(self.starts()[0].endswith("|"))  # started with no arguments
        self.assertEqual(self._key("YouCode"), "C001")
        self.assertEqual(self._key("YouCompany"), "得意先一")
        self.assertEqual(self._key("YouPos"), "100-0001")
        self.assertEqual(self._key("YouAddress"), "東京都千代田区")
        self.assertEqual(self._key("YouTel"), "03-0000-0001")
        self.assertEqual(self._key("YouFax"), "03-0000-0002")
        self.assertEqual(self._key("MyTan"), "担当一")

        inst.scan("[D]")  # summary form
        summary = self.hand_off(2)
        self.assertEqual(summary, (
            HEADER +
            "P002,ナット,100,2,個,0,200,,\r\n"
            "P001,\"ボルト,M6\",100,1200,個,3500,116500,,\r\n").encode("cp932"))

        # Another customer: its own block, nothing left of the first one's.
        inst.scan("#C002#")
        self.hand_off(3)
        self.assertEqual(self._key("YouCode"), "C002")
        self.assertEqual(self._key("YouPos"), "200-0002")
        self.assertEqual(self._key("YouAddress"), "")
        self.assertEqual(inst.boxes(), [])

    def test_a_customer_held_by_another_program_hands_over_nothing(self):
        # C001's hand-off is done; another program then holds the data file (BEGIN EXCLUSIVE)
        # past the store's wait while the list is handed over again: one box in the suite's
        # words, the pair stays as it was byte for byte, no Invoxa starts. Once it lets go the
        # same scan hands over once. A hold shorter than the wait is waited out.
        inst = self.inst
        inst.scan("[4]")
        inst.scan("#C001#")
        self.hand_off(1)

        def pair():
            return tuple(open(p, "rb").read() for p in (self.csv, self.print_ini))

        before = pair()
        with inst.held_by_another_program("BEGIN EXCLUSIVE", "SELECT 1"):
            inst.scan("[G]")
            box = inst.wait_box(TITLE)
            self.assertEqual(pair(), before)
        self.assertEqual(box["icon"], "exclamation")
        self.assertEqual(box["text"],
                         "他のプログラムが データを使用中のため、\r\n"
                         "得意先 「 C001 」 を 読めず、 伝票 に 何も 渡していません。"
                         "　　　\r\n\r\n　しばらくしてから、 再度、印刷して下さい。")
        self.assertEqual(len(inst.boxes()), 1, inst.boxes())
        self.assertEqual(pair(), before)
        self.assertEqual(len(self.starts()), 1)

        inst.scan("[G]")
        inst.wait_for(lambda: len(self.starts()) == 2, what="Invoxa started")
        self.assertEqual(self._key("YouCompany"), "得意先一")

        other = sqlite3.connect(inst.db_path, isolation_level=None, timeout=30,
                                check_same_thread=False)
        other.execute("BEGIN EXCLUSIVE")
        release = threading.Timer(3, other.execute, args=("ROLLBACK",))
        release.start()
        inst.scan("[G]")
        inst.wait_for(lambda: len(self.starts()) == 3, what="Invoxa started after the hold")
        release.join()
        other.close()
        self.assertEqual(self._key("YouCompany"), "得意先一")
        self.assertEqual(self._key("YouTel"), "03-0000-0001")
        self.assertEqual(len(inst.boxes()), 1, inst.boxes())

    def test_a_lock_held_by_another_program_is_named_and_a_signal_ends_the_wait(self):
        # Another program (flock(1)) holds the Ini folder's lock: past the wait the box names it
        # and its process number, not another station; nothing is written. A SIGTERM while Main
        # waits ends it at once, as its quit does, not when the wait runs out.
        inst = self.inst
        ini = os.path.join(inst.orvpath, "Ini")
        holder = subprocess.Popen(["flock", "-x", ini, "-c", "echo held; exec cat"],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"held")
            inst.scan("[4]")
            inst.scan("#C001#")
            inst.scan("[E]")
            inst.scan("[G]")
            box = inst.wait_box(TITLE, timeout=60)
            self.assertEqual(box["icon"], "exclamation")
            self.assertTrue(box["text"].startswith(
                "他の プログラム 「flock」 （プロセス番号 %d） が 「%s」 フォルダ を ロック "
                "しているため、" % (holder.pid, ini)), box["text"])
            self.assertNotIn("端末", box["text"])
            self.assertFalse(os.path.exists(self.csv))
            self.assertEqual(self.starts(), [])

            def waiting():
                fds = "/proc/%d/fd" % self.main.pid
                for fd in os.listdir(fds):
                    try:
                        if os.readlink(os.path.join(fds, fd)) == os.path.realpath(ini):
                            return True
                    except OSError:
                        pass
                return False

            inst.scan("[G]")
            inst.wait_for(waiting, what="Main waiting for the folder's lock")
            clock = orve2e.OwnClock(self.main)
            self.main.send_signal(signal.SIGTERM)
            self.assertEqual(clock.wait_exit(self.main, timeout=60), 0)
            self.assertLess(clock.seconds, 8, "ended only when the wait ran out")
            self.assertFalse(os.path.exists(self.csv))
            self.assertEqual(self.starts(), [])
        finally:
            holder.stdin.close()
            holder.wait()

    def test_all_customers_is_refused(self):
        inst = self.inst
        inst.scan("[4]")
        inst.scan("[E]")  # every customer
        inst.scan("[G]")
        box = inst.wait_box(TITLE)
        self.assertEqual(box["icon"], "critical")
        self.assertIn("「 出荷先 」 が 指定されていません。", box["text"])
        self.assertIn("\"（すべて）\" ではなく", box["text"])
        self.assertFalse(os.path.exists(self.csv))
        self.assertEqual(self.starts(), [])

    def test_empty_list_is_refused(self):
        inst = self.inst
        inst.scan("[4]")
        inst.scan("#C001#")
        inst.scan("[G]")  # nothing searched yet
        box = inst.wait_box(TITLE)
        self.assertEqual(box["text"], "印刷する情報がありません。\r\n\r\n"
                                      "対象の情報を 検索（表示）した後に　　\r\n"
                                      "再度、印刷して下さい。")
        self.assertFalse(os.path.exists(self.csv))
        self.assertEqual(self.starts(), [])

    def test_a_character_vouchers_cannot_take_names_its_grid_row(self):
        # Shipped to C001 today, listed by name: ア twice, ナット, ニ𠮷, ボルト,M6. 𠮷 has no
        # code-page-932 form: the box names the row the list shows it in, row 4 of the detail
        # list and row 3 of the summed one (ア once), not the hand-off file's line.
        inst = self.inst
        inst.insert("OutTB", [shipment("P003", "ア", "0000001", "0000100", "C001", "000004"),
                              shipment("P003", "ア", "0000002", "0000100", "C001", "000005"),
                              shipment("P004", "ニ𠮷", "0000001", "0000100", "C001", "000006")])
        inst.scan("[4]")
        inst.scan("#C001#")
        for summed, row in [(False, 4), (True, 3)]:
            with self.subTest(summed=summed):
                if summed:
                    inst.scan("[D]")
                inst.scan("[E]")
                inst.scan("[G]")
                inst.wait_for(lambda: len(inst.boxes()) == (2 if summed else 1),
                              what="the refusal")
                box = inst.boxes()[-1]
                self.assertEqual(box["title"], TITLE)
                self.assertEqual(box["text"],
                                 "%d 行目の 「 𠮷 」 は 伝票 に 渡せない 文字 です。" % row)
        self.assertFalse(os.path.exists(self.csv))
        self.assertEqual(self.starts(), [])


if __name__ == "__main__":
    unittest.main()

"""Two stations on one installation hand their customers' lines to vouchers at about the same
moment, again and again: each station's Invoxa prints the voucher that station handed over (its
customer with its lines), or its user is told in a box that another station's hand-off came
first; never lines under another customer, never the other station's voucher, and every printed
voucher has a number of its own."""

import os
import random
import threading
import time
import unittest

import orve2e
from test_handoff import TODAY, shipment
from test_invoxa import pdf_text, print_ini, print_script, set_print_ini

TRIALS = 6
TITLE = " 「伝票」 印刷"
# What each station hands over: its customer, the customer's name and its product's name.
STATIONS = {"a": ("C001", "得意先一", "ボルト"), "b": ("C002", "得意先二", "ナット")}
LINES = {"a": 1, "b": 3}  # b's customer has more lines: a mix would show in the count


def running_invoxas(log):
    """Invoxa processes started with the box log `log` (one station's)."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or not orve2e.runs_built(pid, "Invoxa"):
            continue
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if ("ORV_MSGBOX_LOG=" + log).encode() in env:
            found.append(int(pid))
    return found


@unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Invoxa"),
                     "Main or Invoxa is not built")
class HandoffStationsTest(unittest.TestCase):

    def test_two_stations_never_cross_their_vouchers(self):
        with orve2e.Installation(now=TODAY + "120000") as inst:
            inst.add_partner("S001", "仕入先一", supplier=True)
            inst.add_staff("T001", "担当一")
            rows = []
            for n, (code, name, product) in enumerate(STATIONS.values()):
                inst.add_partner(code, name, customer=True)
                inst.add_product("P%03d" % n, product)
                for k in range(LINES["ab"[n]]):
                    rows.append(shipment("P%03d" % n, product, "0000001", "0000100", code,
                                         "%02d%04d" % (n, k)))
            inst.insert("OutTB", rows)
            set_print_ini(inst, {("Rpt_Tax", "ParTax"): "0", ("Rpt_Opt", "PrinterOpt"): "1",
                                 ("Rpt_Opt", "Sheet1Opt"): "1", ("Rpt_Opt", "OutLine"): "1",
                                 ("Rpt_Date", "DenpyouNum"): "0"})
            # The installed Invoxa, run as each station's Main starts it (its lock inherited),
            # prints its voucher and leaves.
            exe = os.path.join(inst.orvpath, "exe", "Invoxa")
            os.remove(exe)
            with open(exe, "w") as f:
                f.write("#!/bin/sh\nexec env ORV_UI_SCRIPT='%s' '%s'\n"
                        % (print_script(inst), orve2e.built_program("Invoxa")))
            os.chmod(exe, 0o755)

            b = orve2e.Station(inst, "b")
            pdfs = {s: os.path.join(inst.tmp, "pdf-" + s) for s in STATIONS}
            logs = {"a": inst.msgbox_log, "b": b.msgbox_log}
            for folder in pdfs.values():
                os.makedirs(folder)
            mains = {"a": inst.start_main({"ORV_PRINT_DIR": pdfs["a"]}),
                     "b": inst.start("Main", {"ORV_WINDIR": b.windir, "ORV_LOCK_DIR": b.rundir,
                                              "ORV_MSGBOX_LOG": b.msgbox_log,
                                              "ORV_PRINT_DIR": pdfs["b"]})}
            scan = {"a": inst.scan, "b": b.scan}
            try:
                inst.wait_reader_open(mains["a"])
                b.wait_reader_open(mains["b"])
                for s, (code, _, _) in STATIONS.items():
                    for text in ("[4]", "#%s#" % code, "[E]"):
                        scan[s](text)

                def boxes(s):
                    return orve2e._read_boxes(logs[s])

                def printed(s):
                    return sorted(os.listdir(pdfs[s]))

                rng = random.Random(53)
                told = {s: 0 for s in STATIONS}
                for trial in range(TRIALS):
                    before = {s: (len(printed(s)), len(boxes(s))) for s in STATIONS}
                    gap = rng.uniform(0, 0.05) if trial else 0
                    first, second = ("a", "b") if trial % 2 == 0 else ("b", "a")
                    later = threading.Timer(gap, scan[second], args=("[G]",))
                    later.start()
                    scan[first]("[G]")
                    later.join()
                    for s in STATIONS:
                        inst.wait_for(lambda: len(printed(s)) > before[s][0]
                                      or len(boxes(s)) > before[s][1],
                                      what="station %s's voucher or box" % s)
                    for s in STATIONS:
                        inst.wait_for(lambda: not running_invoxas(logs[s]),
                                      what="station %s's Invoxa to end" % s)
                        new_boxes = boxes(s)[before[s][1]:]
                        for box in new_boxes:
                            self.assertEqual(box["title"], TITLE, box)
                            self.assertIn("他の 端末 の 「伝票」 の 受け渡し", box["text"])
                        told[s] += len(new_boxes)
                        # Either this station's voucher or a box, one per hand-off.
                        self.assertEqual(len(printed(s)) - before[s][0] + len(new_boxes), 1,
                                         (trial, s, new_boxes))
            finally:
                codes = [st.quit_main(mains[s]) for s, st in (("a", inst), ("b", b))]
            self.assertEqual(codes, [0, 0])

            total = 0
            for s, (code, name, product) in STATIONS.items():
                other = [v for k, v in STATIONS.items() if k != s][0]
                for pdf in printed(s):
                    text = pdf_text(os.path.join(pdfs[s], pdf))
                    with self.subTest(station=s, pdf=pdf):
                        self.assertIn(name, text)
                        self.assertIn(code, text)
                        self.assertNotIn(other[1], text)
                        self.assertNotIn(other[2], text)
                        # Each line on both copies of the sheet: the station's lines, all.
                        self.assertEqual(text.count(product), 2 * LINES[s], text)
                total += len(printed(s))
            # Every trial printed at least one voucher, and each printed voucher took a number
            # of its own: the stored number counts them.
            self.assertGreaterEqual(total, TRIALS)
            self.assertEqual(int(print_ini(inst, "Rpt_Date", "DenpyouNum")), total)
            self.assertEqual(total + sum(told.values()), 2 * TRIALS)


@unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Invoxa"),
                     "Main or Invoxa is not built")
class HandoffBesideAnOpenVoucherTest(unittest.TestCase):
    """The user's own Invoxa is already open: the copy a hand-off starts ends, as one copy runs
    at a time, but tells its user that the open voucher keeps the earlier lines."""

    def test_a_hand_off_the_open_voucher_will_not_show_is_said(self):
        with orve2e.Installation(now=TODAY + "120000") as inst:
            inst.add_partner("S001", "仕入先一", supplier=True)
            inst.add_partner("C001", "得意先一", customer=True)
            inst.add_staff("T001", "担当一")
            inst.add_product("P001", "ボルト")
            inst.insert("OutTB", [shipment("P001", "ボルト", "0000001", "0000100", "C001",
                                           "000001")])
            with open(os.path.join(inst.orvpath, "Ini", "FileCsv.csv"), "wb") as f:
                f.write("コード,商品名,単価,数量,単位,値引き,合計(税込),備考,\r\n".encode("cp932"))
            opened = inst.start("Invoxa")
            inst.wait_for(lambda: running_invoxas(inst.msgbox_log), what="the open voucher")
            main = inst.start_main()
            try:
                inst.wait_reader_open(main)
                for text in ("[4]", "#C001#", "[E]", "[G]"):
                    inst.scan(text)
                box = inst.wait_box(TITLE)
                self.assertEqual(box["icon"], "exclamation")
                self.assertTrue(box["text"].startswith("「伝票」 は 既に 開いています。"), box)
                self.assertIn("前回 の 出荷情報 の ままです。", box["text"])
                self.assertIn("閉じてから、 再度、 「伝票」 印刷 を して下さい。", box["text"])
                inst.wait_for(lambda: running_invoxas(inst.msgbox_log) == [opened.pid],
                              what="the copy started to end, the open one to stay")
                self.assertEqual(len(inst.boxes()), 1, inst.boxes())
            finally:
                self.assertEqual(inst.quit_main(main), 0)
                inst.terminate(opened)

@unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Invoxa"),
                     "Main or Invoxa is not built")
class PrintAfterANewerHandoffTest(unittest.TestCase):
    """An Invoxa open on C001 prints after C003 has been handed over: it prints C001's voucher,
    and stores its entry values, but the customer block in OrvPrint.ini stays C003's, the one
    beside C003's lines."""

    def test_a_print_keeps_the_newer_hand_offs_customer(self):
        with orve2e.Installation(now=TODAY + "120000") as inst:
            inst.add_partner("S001", "仕入先一", supplier=True)
            inst.add_partner("C001", "得意先一", customer=True, Tel="03-1111-1111",
                             Address="東京都")
            inst.add_partner("C003", "得意先三", customer=True, Tel="03-3333-3333",
                             Address="大阪府")
            inst.add_staff("T001", "担当一")
            inst.add_product("P001", "ボルト")
            inst.add_product("P003", "ナット")
            inst.insert("OutTB", [
                shipment("P001", "ボルト", "0000001", "0000100", "C001", "000001"),
                shipment("P003", "ナット", "0000002", "0000100", "C003", "000002"),
                shipment("P003", "ナット", "0000003", "0000100", "C003", "000003")])
            set_print_ini(inst, {("Rpt_Tax", "ParTax"): "0", ("Rpt_Opt", "PrinterOpt"): "1",
                                 ("Rpt_Opt", "Sheet1Opt"): "1", ("Rpt_Opt", "OutLine"): "1",
                                 ("Rpt_Date", "DenpyouNum"): "0",
                                 ("Rpt_Date", "Tekiyou"): ""})
            # The Invoxa Main starts reads its script from a FIFO: it opens the voucher, then
            # waits at the script until the test gives it, after the next hand-off.
            fifo = os.path.join(inst.tmp, "script.fifo")
            os.mkfifo(fifo)
            pdfs = os.path.join(inst.tmp, "pdf")
            os.makedirs(pdfs)
            exe = os.path.join(inst.orvpath, "exe", "Invoxa")
            os.remove(exe)
            with open(exe, "w") as f:
                f.write("#!/bin/sh\nexec env ORV_UI_SCRIPT='%s' ORV_PRINT_DIR='%s' '%s'\n"
                        % (fifo, pdfs, orve2e.built_program("Invoxa")))
            os.chmod(exe, 0o755)
            main = inst.start_main()
            try:
                inst.wait_reader_open(main)
                for text in ("[4]", "#C001#", "[E]", "[G]"):
                    inst.scan(text)
                inst.wait_for(lambda: running_invoxas(inst.msgbox_log), what="C001's voucher")
                first = running_invoxas(inst.msgbox_log)
                # C003's hand-off waits for that voucher's read, then the copy it starts ends
                # with its box: the open voucher keeps C001.
                for text in ("#C003#", "[E]", "[G]"):
                    inst.scan(text)
                box = inst.wait_box(TITLE)
                self.assertTrue(box["text"].startswith("「伝票」 は 既に 開いています。"), box)
                inst.wait_for(lambda: running_invoxas(inst.msgbox_log) == first,
                              what="the second copy to end")
                self.assertEqual(print_ini(inst, "Custom", "YouCode"), "C003")
                self.assertEqual(print_ini(inst, "Custom", "YouCompany"), "得意先三")

                with open(fifo, "w", encoding="utf-8") as f:
                    f.write("set txtRemarks 至急\nclick cmdPrint\nclick CmdOK\nclick CmdEnd\n")
                inst.wait_for(lambda: not running_invoxas(inst.msgbox_log),
                              timeout=90, what="the voucher printed and closed")
            finally:
                self.assertEqual(inst.quit_main(main), 0)
            printed = os.listdir(pdfs)
            self.assertEqual(len(printed), 1, printed)
            text = pdf_text(os.path.join(pdfs, printed[0]))
            self.assertIn("得意先一", text)  # the voucher as it was read
            self.assertNotIn("得意先三", text)
            # Stored: the run's number and the entry values, but not over C003's customer.
            self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "1")
            self.assertEqual(print_ini(inst, "Rpt_Date", "Tekiyou"), "至急")
            self.assertEqual(print_ini(inst, "Custom", "YouCode"), "C003")
            self.assertEqual(print_ini(inst, "Custom", "YouCompany"), "得意先三")
            self.assertEqual(print_ini(inst, "Custom", "YouTel"), "03-3333-3333")
            self.assertEqual(print_ini(inst, "Custom", "YouAddress"), "大阪府")
            self.assertEqual(len(inst.boxes()), 1, inst.boxes())


if __name__ == "__main__":
    unittest.main()

"""Receipts and shipments scanned at the reader: each scan becomes one stored movement row with
its stock change, committed whole; stamps stay unique, one scan per second, nothing lost."""

import datetime
import os
import sqlite3
import subprocess
import sys
import time
import unittest

import orve2e

ZERO7 = "0000000"


def as_time(stamp):
    return datetime.datetime.strptime(stamp, "%Y%m%d%H%M%S")


def add_parties(inst):
    inst.add_partner("S001", "仕入先一", supplier=True)
    inst.add_partner("S002", "仕入先二", supplier=True)
    inst.add_partner("C001", "得意先一", customer=True)
    inst.add_partner("C002", "得意先二", customer=True)
    inst.add_staff("T001", "担当一")
    inst.add_staff("T002", "担当二")


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class ScanRecordingTest(unittest.TestCase):

    def rows(self, inst, table):
        con = inst.connect()
        con.row_factory = sqlite3.Row
        try:
            return [dict(r) for r in con.execute("SELECT * FROM %s ORDER BY InpDate" % table)]
        finally:
            con.close()

    def stock(self, inst):
        return {code: (zaiko, kuri, inp, upd) for code, zaiko, kuri, inp, upd in inst.query(
            "SELECT Code, ZaikoSuu, KuriSuu, InpDate, UpdDate FROM ZaikoTB")}

    def test_receiving_and_shipping_pages_record_every_scan(self):
        with orve2e.Installation(now="20240501100000") as inst:
            add_parties(inst)
            inst.add_product("FIN", "完成品", NyuSuu="3", NyuPrice="1000", SyuSuu="2",
                             SyuPrice="1500", Unit="台")
            inst.add_product("C1", "部品一")
            inst.add_product("C2", "部品二")
            inst.add_product("P2", "単品", stock_row=False, NyuSuu="5", NyuPrice="80",
                             SyuSuu="1", SyuPrice="99", Unit="箱")
            inst.add_product("Q'1", "引用品", NyuSuu="2", NyuPrice="10")
            inst.set_stock({"C1": "100", "C2": "10"})
            inst.add_components("FIN", [("C1", "2"), ("C2", "0.5")])
            product_page = inst.read_ini(os.path.join(inst.orvpath, "Ini", "OrvList.ini"),
                                         "Mas_Tab", "Tab0")

            main = inst.start_main()
            inst.wait_reader_open(main)
            for scan in ["#S002#", "@T002@", "FIN", "P2", "NOPE", "q'1", "FIN"]:
                inst.scan(scan)
            inst.wait_for(lambda: inst.count("InpTB") == 4, what="four receipts")
            for scan in ["[1]", "#C002#", "@T001@", "P2", "FIN"]:
                inst.scan(scan)
            inst.wait_for(lambda: inst.count("OutTB") == 2, what="two shipments")

            box = inst.wait_box(product_page + " 未登録エラー")
            self.assertEqual(box["icon"], "critical")
            self.assertTrue(box["text"].startswith("入力された コード 「 NOPE 」 は\r\n"),
                            box["text"])

            inp = self.rows(inst, "InpTB")
            self.assertEqual([r["Code"] for r in inp], ["FIN", "P2", "Q'1", "FIN"])
            expected = {
                "FIN": ("完成品", "0000003", "0001000", "台"),
                "P2": ("単品", "0000005", "0000080", "箱"),
                "Q'1": ("引用品", "0000002", "0000010", "個"),
            }
            for r in inp:
                name, suu, price, unit = expected[r["Code"]]
                self.assertEqual((r["Name"], r["NyuSuu"], r["NyuPrice"], r["Unit"]),
                                 (name, suu, price, unit), r)
                self.assertEqual((r["NyuNebiki"], r["Henkyaku"], r["Bikou"]), (ZERO7, ZERO7, ""))
                self.assertEqual((r["NyuSakiCD"], r["NysName"]), ("S002", "仕入先二"))
                self.assertEqual((r["TanCD"], r["TanName"]), ("T002", "担当二"))
                self.assertEqual(r["NyuDate"] + r["NyuTime"], r["InpDate"])
                self.assertEqual(r["UpdDate"], r["InpDate"])
                self.assertIn(r["NameKN"], ("", None))

            out = self.rows(inst, "OutTB")
            self.assertEqual([r["Code"] for r in out], ["P2", "FIN"])
            for r, suu, price in zip(out, ["0000001", "0000002"], ["0000099", "0001500"]):
                self.assertEqual((r["SyuSuu"], r["SyuPrice"]), (suu, price), r)
                self.assertEqual((r["SyuNebiki"], r["RHenkyaku"], r["FHenkyaku"]),
                                 (ZERO7, ZERO7, ZERO7))
                self.assertEqual((r["SyuSakiCD"], r["SysName"]), ("C002", "得意先二"))
                self.assertEqual((r["TanCD"], r["TanName"]), ("T001", "担当一"))
                self.assertEqual(r["SyuDate"] + r["SyuTime"], r["InpDate"])
                self.assertEqual(r["UpdDate"], r["InpDate"])
                self.assertIn(r["TyoDate"], ("", None))
                self.assertIn(r["TyoTime"], ("", None))

            # One stamp per scan, on either page, each later than the one before.
            stamps = [r["InpDate"] for r in inp] + [r["InpDate"] for r in out]
            self.assertEqual(stamps, sorted(set(stamps)), stamps)
            self.assertGreaterEqual(stamps[0], "20240501100000")

            stock = self.stock(inst)
            self.assertEqual(stock["FIN"][0], "4")     # 0 + 3 + 3 - 2
            self.assertEqual(stock["C1"][0], "88")     # 100 - 2 x 3, twice
            self.assertEqual(stock["C2"][0], "7")      # 10 - 0.5 x 3, twice: exact
            self.assertEqual(stock["P2"], ("4", "0", inp[1]["InpDate"], out[0]["InpDate"]))
            self.assertEqual(stock["Q'1"][0], "2")
            self.assertNotIn("NOPE", stock)
            self.assertEqual(stock["FIN"][3], out[1]["InpDate"])
            self.assertEqual(stock["C1"][3], inp[3]["InpDate"])

            # Nothing but the not-registered box: no database error, no stock warning.
            self.assertEqual([b["title"] for b in inst.boxes()], [box["title"]])
            self.assertEqual(inst.quit_main(main), 0)

    def test_fifty_scans_back_to_back_are_recorded_whole_in_order_one_per_second(self):
        codes = ["R%02d" % i for i in range(50)]
        with orve2e.Installation(now="20240601080000") as inst:
            add_parties(inst)
            for code in codes:
                inst.add_product(code, "品" + code, NyuSuu="1")
            main = inst.start_main()
            inst.wait_reader_open(main)
            activity = orve2e.Activity(main.pid)
            cpu_wait = orve2e.cpu_wait(main.pid)
            for code in codes:
                inst.scan(code)
            inst.wait_for(lambda: inst.count("InpTB") == len(codes),
                          timeout=len(codes) + orve2e.DEFAULT_TIMEOUT,
                          what="fifty receipts")
            activity.stop()
            cpu_wait = orve2e.cpu_wait(main.pid) - cpu_wait

            inp = self.rows(inst, "InpTB")
            self.assertEqual([r["Code"] for r in inp], codes)
            times = [as_time(r["InpDate"]) for r in inp]
            gaps = [(b - a).total_seconds() for a, b in zip(times, times[1:])]
            self.assertTrue(all(g >= 1 for g in gaps), gaps)
            # One per second: the whole run takes about as many seconds as scans, and no more
            # than the time the program waited for a CPU that other work on the machine held.
            self.assertLessEqual((times[-1] - times[0]).total_seconds(), 49 + 10 + cpu_wait,
                                 (gaps, cpu_wait))
            self.assertGreaterEqual(inp[0]["InpDate"], "20240601080000")
            stock = self.stock(inst)
            self.assertEqual({c: stock[c][0] for c in codes}, {c: "1" for c in codes})
            # The waits for the next second sleep: no core spins meanwhile (a spin would run
            # all of its own time, however little of a busy CPU it got).
            self.assertLess(activity.busy, orve2e.Activity.IDLE_BUSY, activity)
            self.assertEqual(inst.boxes(), [])
            self.assertEqual(inst.quit_main(main), 0)

    def test_scans_while_another_program_holds_the_file_wait_or_name_the_scan(self):
        """Another program holds the write lock (BEGIN IMMEDIATE ... COMMIT): scans made
        meanwhile are stored in order once it lets go within the wait; when it holds longer,
        the scan at the head is refused with a box naming it and those behind it are stored."""
        holder_code = (
            "import sqlite3, sys, time\n"
            "con = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
            "con.execute('BEGIN IMMEDIATE')\n"
            "con.execute(\"UPDATE ZaikoTB SET UpdDate='HELD' WHERE Code='K'\")\n"
            "print('held', flush=True)\n"
            "hold = float(sys.argv[2])\n"
            "sys.stdin.readline() if hold < 0 else time.sleep(hold)\n"
            "con.execute('COMMIT')\n")
        # A hold of -1 lasts until the refusal shows, however late a loaded machine runs Main.
        cases = [(0.3, ["A1", "A2"], None), (2.0, ["B1", "B2"], None),
                 (-1, ["C1", "C2", "C3"], "C1")]
        with orve2e.Installation(now="20240701080000") as inst:
            add_parties(inst)
            inst.add_product("K", "他社更新")
            for _, codes, _ in cases:
                for code in codes:
                    inst.add_product(code, "品" + code, NyuSuu="1")
            main = inst.start_main()
            inst.wait_reader_open(main)
            stored = []
            for hold, codes, refused in cases:
                with subprocess.Popen([sys.executable, "-c", holder_code, inst.db_path,
                                       str(hold)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      text=True) as holder:
                    self.assertEqual(holder.stdout.readline().strip(), "held")
                    for code in codes:
                        inst.scan(code)
                    if refused:
                        inst.wait_box("入荷の記録エラー")
                    holder.stdin.close()
                    self.assertEqual(holder.wait(timeout=orve2e.DEFAULT_TIMEOUT), 0)
                stored += [c for c in codes if c != refused]
                inst.wait_for(lambda: inst.count("InpTB") == len(stored),
                              what="the scans of the %.1f s hold" % hold)
                self.assertEqual([r["Code"] for r in self.rows(inst, "InpTB")], stored)
                errors = inst.boxes()
                if refused is None:
                    self.assertEqual(errors, [], hold)
                else:
                    self.assertEqual([b["title"] for b in errors], ["入荷の記録エラー"])
                    self.assertIn("コード 「 %s 」 の入荷" % refused, errors[0]["text"])
            self.assertEqual(self.stock(inst)["K"][3], "HELD")
            self.assertEqual({c: self.stock(inst)[c][0] for c in stored}, {c: "1" for c in stored})
            self.assertEqual(inst.quit_main(main), 0)

    def test_scan_to_commit_on_a_large_database_is_quick(self):
        """Median time from a scan's last byte at the reader to its commit (the database file
        written), on 5,000 products and 200,000 movements."""
        scans = 15
        # The real clock: the window takes the next scan when its second has passed.
        with orve2e.Installation() as inst:
            add_parties(inst)
            con = inst.connect()
            with con:
                con.executemany(
                    "INSERT INTO Master (Code, Name, NyuSuu, NyuPrice, SyuSuu, SyuPrice, Unit, "
                    "Stock) VALUES (?, ?, '3', '120', '2', '200', '個', '5')",
                    (("P%05d" % i, "商品 %d" % i) for i in range(5000)))
                con.executemany("INSERT INTO ZaikoTB (Code, ZaikoSuu, KuriSuu) VALUES "
                                "(?, '1000000', '0')", (("P%05d" % i,) for i in range(5000)))
                for table, date in (("InpTB", "NyuDate"), ("OutTB", "SyuDate")):
                    con.executemany(
                        "INSERT INTO %s (Code, Name, %s, InpDate, UpdDate) VALUES "
                        "(?, '商品', '20200101', ?, ?)" % (table, date),
                        (("P%05d" % (i % 5000), "2020%010d" % i, "2020%010d" % i)
                         for i in range(100000)))
            con.close()
            main = inst.start_main()
            inst.wait_reader_open(main)
            db = inst.db_path
            latencies = []
            for i in range(scans):
                before = os.stat(db).st_mtime_ns
                count = inst.count("InpTB")
                waited = orve2e.cpu_wait(main.pid)
                start = time.monotonic()
                inst.scan("P%05d" % (i * 7))
                # The commit writes the database file; nothing before it does.
                looked = self.own_cpu_wait()
                while os.stat(db).st_mtime_ns == before:
                    if time.monotonic() - start > 10:
                        self.fail("scan %d was not committed" % i)
                    looked = self.own_cpu_wait()
                    time.sleep(0.0002)
                # What the program itself took: not the time it waited for a CPU that other
                # work on the machine held, nor this test's lateness in seeing the commit.
                waited = orve2e.cpu_wait(main.pid) - waited
                late = self.own_cpu_wait() - looked
                latencies.append((time.monotonic() - start - waited - late) * 1000)
                inst.wait_for(lambda: inst.count("InpTB") == count + 1, what="the receipt")
                # The window stays locked until the clock has passed the row's second.
                stamp = as_time(inst.query("SELECT MAX(InpDate) FROM InpTB")[0][0])
                inst.wait_for(lambda: datetime.datetime.now() >=
                              stamp + datetime.timedelta(seconds=1.05), what="the next second")
            median = sorted(latencies)[len(latencies) // 2]
            self.assertEqual(inst.quit_main(main), 0)
            disk = self.commit_ms(db, scans)
            print("scan to commit: median %.1f ms (a bare commit on this disk %.1f ms), all %s" %
                  (median, disk, " ".join("%.1f" % v for v in latencies)))
            # What the program adds to the disk's own commit time. Sanitizer builds run
            # several times slower; the figure holds for Release builds.
            limit = 10 if orve2e.release_build() else 80
            self.assertLessEqual(median - disk, limit, latencies)
            # Only the start-up's advice to save history (both tables are large).
            self.assertEqual([b["title"] for b in inst.boxes()], [" 履歴を保存して下さい"] * 2)

    @staticmethod
    def own_cpu_wait():
        """Seconds this test's thread has waited for a CPU so far."""
        with open("/proc/thread-self/schedstat") as f:
            return int(f.read().split()[1]) / 1e9

    @staticmethod
    def commit_ms(db, n):
        """Median time of a one-row commit made the program's way (rollback journal, full
        sync) on the same file: what the disk alone costs a scan."""
        con = sqlite3.connect(db, isolation_level=None)
        try:
            con.execute("PRAGMA journal_mode=DELETE")
            con.execute("PRAGMA synchronous=FULL")
            times = []
            for i in range(n):
                start = time.monotonic()
                con.execute("BEGIN")
                con.execute("UPDATE ZaikoTB SET UpdDate=? WHERE Code='P00000'", (str(i),))
                con.execute("COMMIT")
                times.append((time.monotonic() - start) * 1000)
            return sorted(times)[len(times) // 2]
        finally:
            con.close()


if __name__ == "__main__":
    unittest.main()

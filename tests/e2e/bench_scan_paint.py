"""Benchmark: a scan at the reader until its new row is painted on the X display, and until
its commit, on 5,000 products (one in ten with a bill of materials of two components) and
200,000 movements. Reports the median and the worst of 50 receipts scanned on Main's receiving
page; the goal is a median of at most 20 ms to the painted row.

How it is measured:
- Start: the moment the scan's text is written to the reader's far end (a socat pty pair).
- Commit: the moment the database file's change time moves; nothing before the commit
  writes it.
- Painted: Main runs on Xvfb under openbox; an X client of this benchmark watches Main's
  window with the DAMAGE extension, which reports every drawing into the window as the X
  server carries it out, so a report means the pixels are on the display. After a scan the
  window stays locked, and draws nothing, until the clock has passed the scan's second; it
  then shows itself enabled again, which is not part of the scan. A scan's row is therefore
  painted at the last damage report before its second ends; a grab of the window taken just
  before that end must differ from the grab before the scan, or the scan counts as not
  painted. Each scan is written early in a second, so that its commit and paint have the
  rest of that second.

Run by scripts/bench.sh on a Release build (ORV_BUILD_DIR). Under CTest ($ORV_BENCH_SMOKE) it
runs three scans on little data as a smoke test: its timings then mean nothing.
"""

import datetime
import math
import os
import statistics
import sys
import time

import orve2e
import xdamage
import xscreen

SMOKE = bool(os.environ.get("ORV_BENCH_SMOKE"))
PRODUCTS = 50 if SMOKE else 5000
MOVEMENTS = 2000 if SMOKE else 200000
SCANS = 3 if SMOKE else 50
GOAL_MS = 20
# Quiet needed before a scan: the window has finished drawing its previous unlock.
QUIET = 0.15
# The latest point in a second at which a scan is still written.
LATEST_START = 0.5


def code(i):
    return "P%05d" % i


def fill(inst):
    """The products, their stock and bills of materials, a supplier, a customer, a staff
    member, and the movements, half receipts and half shipments, over the days of 2020."""
    con = inst.connect()
    with con:
        con.executemany(
            "INSERT INTO Master (Code, Name, NyuSuu, NyuPrice, SyuSuu, SyuPrice, Unit, Stock) "
            "VALUES (?, ?, '3', '120', '2', '200', '個', '5')",
            ((code(i), "商品 %d" % i) for i in range(PRODUCTS)))
        con.executemany("INSERT INTO ZaikoTB (Code, ZaikoSuu, KuriSuu) VALUES (?, '1000000', '0')",
                        ((code(i),) for i in range(PRODUCTS)))
        con.executemany(
            "INSERT INTO HSeihinTB (Code, Renban, HSeihinCD, Suuryou) VALUES (?, ?, ?, '2')",
            ((code(p), "%05d" % (k + 1), code(p + 1 + k))
             for p in range(0, PRODUCTS, 10) for k in range(2)))
        con.execute("INSERT INTO KokyakuTB (Code, Name, NyuKyk, SyuKyk) VALUES "
                    "('S1', '仕入先', '1', '0'), ('C1', '得意先', '0', '1')")
        con.execute("INSERT INTO UsrTB (Code, Name) VALUES ('T1', '担当')")
        for table, date in (("InpTB", "NyuDate"), ("OutTB", "SyuDate")):
            con.executemany(
                "INSERT INTO %s (Code, Name, %s, InpDate, UpdDate) VALUES (?, '商品', ?, ?, ?)"
                % (table, date),
                ((code(i % PRODUCTS), "2020%04d" % (101 + i % 28),
                  "2020%010d" % i, "2020%010d" % i) for i in range(MOVEMENTS // 2)))
    con.close()


def stamp_seconds(inst):
    """The wall-clock second (a time.time() value) of the newest receipt's stamp."""
    stamp = inst.query("SELECT MAX(InpDate) FROM InpTB")[0][0]
    return datetime.datetime.strptime(stamp, "%Y%m%d%H%M%S").timestamp()


class Bench:
    def __init__(self, inst, display, window):
        self.inst, self.display = inst, display
        self.watcher = xdamage.DamageWatcher(display.name, window.wid)
        self.width, self.height = window.rect[2], window.rect[3]

    def wait_ready(self):
        """Waits until the window has drawn nothing for a while, early enough in a second."""
        deadline = time.monotonic() + orve2e.DEFAULT_TIMEOUT
        while time.monotonic() < deadline:
            last = time.monotonic()
            while time.monotonic() - last < QUIET:
                if self.watcher.collect(last + QUIET):
                    last = self.watcher.events[-1][0]
            fraction = math.modf(time.time())[0]
            if fraction <= LATEST_START:
                return
            # Into the next second, then look for quiet again.
            self.watcher.collect(time.monotonic() + 1.0 - fraction + 0.01)
        raise TimeoutError("the window never went quiet")

    def scan(self, text):
        """One scan: (ms to commit, ms to the painted row, whether the row was painted)."""
        db = self.inst.db_path
        self.wait_ready()
        before = self.watcher.image(0, 0, self.width, self.height)
        rows = self.inst.count("InpTB")
        mtime = os.stat(db).st_mtime_ns
        start, start_wall = time.monotonic(), time.time()
        self.inst.scan(text)
        committed = []

        def commit_seen():
            if os.stat(db).st_mtime_ns != mtime:
                committed.append(time.monotonic())
            return bool(committed)
        # Until the commit the database file is looked at every half millisecond.
        events = self.watcher.collect(start + orve2e.DEFAULT_TIMEOUT, 0.0005, commit_seen)
        if not committed or self.inst.count("InpTB") != rows + 1:
            raise RuntimeError("scan %s was not recorded" % text)
        # The row's second ends when the window is let go.
        end = start + stamp_seconds(self.inst) + 1 - start_wall
        events += self.watcher.collect(end - 0.01)
        shown = self.watcher.image(0, 0, self.width, self.height)
        events += self.watcher.collect(end + QUIET)
        drawn = [t for t, *_rect in events if t < end]
        ok = shown != before and bool(drawn)
        # A row not painted by then waited for the unlock: the whole second counts.
        painted = drawn[-1] if ok else end
        return (committed[0] - start) * 1000, (painted - start) * 1000, ok


def report(name, values):
    print("%-22s median %6.1f ms   worst %6.1f ms" % (name, statistics.median(values),
                                                     max(values)))


def main():
    with xscreen.Display() as display, orve2e.Installation() as inst:
        fill(inst)
        proc = inst.start_main(display.env)
        window = display.wait_window(proc, orve2e.MAIN_CAPTION)
        inst.wait_reader_open(proc)
        display.settle(window)
        bench = Bench(inst, display, window)
        commit, paint, unpainted = [], [], 0
        for i in range(SCANS):
            c, p, ok = bench.scan(code((i * 7) % PRODUCTS))
            commit.append(c)
            paint.append(p)
            unpainted += not ok
        bench.watcher.close()
        status = inst.quit_main(proc)
    print("%d scans on %d products and %d movements%s" % (
        SCANS, PRODUCTS, MOVEMENTS, " (smoke run: timings mean nothing)" if SMOKE else ""))
    report("scan to painted row:", paint)
    report("scan to commit:", commit)
    print("all to painted row (ms): " + " ".join("%.1f" % v for v in paint))
    if not SMOKE:
        print("goal, median to painted row <= %d ms: %s" % (
            GOAL_MS, "met" if statistics.median(paint) <= GOAL_MS else "NOT met"))
    if unpainted:
        print("%d scans were not painted before the window was let go" % unpainted)
    return 1 if unpainted or status != 0 else 0


if __name__ == "__main__":
    sys.exit(main())

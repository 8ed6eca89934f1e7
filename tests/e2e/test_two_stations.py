"""Stations on one data file: Mains of several users, each with its own reader, scanning at
once. Every scan is stored exactly once, in its station's order, with a stamp no other row
holds; no scan is refused and no box opens; the stock equals the stored movements. A station
whose clock is behind the rows another one stored waits for a free second instead of refusing."""

import random
import threading
import time
import unittest

import orve2e

STATIONS = ("a", "b", "c")
STAFF = {"a": "T001", "b": "T002", "c": "T003"}
RECEIPTS = 20   # per station, sent every 50 ms
SHIPMENTS = 6   # per station, sent at random gaps


def codes_of(station):
    return ["%s%02d" % (station.upper(), i) for i in range(RECEIPTS)]


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class StationsTest(unittest.TestCase):

    def test_three_stations_store_every_scan_once_in_order(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            inst.add_staff("T002", "担当二")
            inst.add_staff("T003", "担当三")
            for s in STATIONS:
                for code in codes_of(s):
                    inst.add_product(code, "品" + code, NyuSuu="1")
            stations = {"a": inst, "b": orve2e.Station(inst, "b"), "c": orve2e.Station(inst, "c")}
            mains = {}
            for s, station in stations.items():
                mains[s] = station.start_main()
                station.wait_reader_open(mains[s])
            for s in ("b", "c"):
                stations[s].scan("@%s@" % STAFF[s])  # each station's scans are told by staff
            try:
                # Every reader at once, as fast as a reader sends.
                for i in range(RECEIPTS):
                    for s in STATIONS:
                        stations[s].scan(codes_of(s)[i])
                    time.sleep(0.05)
                # One receipt a second fits the table, whichever station stores it.
                total = len(STATIONS) * RECEIPTS
                inst.wait_for(lambda: inst.count("InpTB") >= total, timeout=3 * total + orve2e.DEFAULT_TIMEOUT,
                              what="every receipt")

                # Then the shipping page, each reader at its own random gaps.
                rng = random.Random(41)
                gaps = {s: [rng.uniform(0.05, 0.6) for _ in range(SHIPMENTS)] for s in STATIONS}

                def send(station, codes, gaps):
                    station.scan("[1]")
                    for code, gap in zip(codes, gaps):
                        time.sleep(gap)
                        station.scan(code)

                senders = [threading.Thread(target=send,
                                            args=(stations[s], codes_of(s), gaps[s]))
                           for s in STATIONS]
                for t in senders:
                    t.start()
                for t in senders:
                    t.join()
                total = len(STATIONS) * SHIPMENTS
                inst.wait_for(lambda: inst.count("OutTB") >= total, timeout=3 * total + orve2e.DEFAULT_TIMEOUT,
                              what="every shipment")
            finally:
                codes = [stations[s].quit_main(mains[s]) for s in STATIONS]
            self.assertEqual(codes, [0] * len(STATIONS))

            for s in STATIONS:
                self.assertEqual(stations[s].boxes(), [], s)
            for table, date, time_, each in (("InpTB", "NyuDate", "NyuTime", RECEIPTS),
                                             ("OutTB", "SyuDate", "SyuTime", SHIPMENTS)):
                rows = inst.query("SELECT InpDate, UpdDate, %s || %s, TanCD FROM %s "
                                  "ORDER BY InpDate" % (date, time_, table))
                with self.subTest(table=table):
                    self.assertEqual(len(rows), len(STATIONS) * each)
                    self.assertEqual(len({r[0] for r in rows}), len(rows))
                    self.assertEqual(sorted(r[3] for r in rows),
                                     sorted(STAFF[s] for s in STATIONS for _ in range(each)))
                    for inp, upd, moment, _ in rows:
                        self.assertEqual((upd, moment), (inp, inp))
            for s in STATIONS:
                # Each station's scans in the order it made them, receipts before shipments.
                for table, sent in (("InpTB", codes_of(s)), ("OutTB", codes_of(s)[:SHIPMENTS])):
                    stored = [r[0] for r in inst.query(
                        "SELECT Code FROM %s WHERE TanCD=? ORDER BY InpDate" % table, (STAFF[s],))]
                    self.assertEqual(stored, sent, (s, table))
                last_receipt = inst.query("SELECT MAX(InpDate) FROM InpTB WHERE TanCD=?",
                                          (STAFF[s],))[0][0]
                first_shipment = inst.query("SELECT MIN(InpDate) FROM OutTB WHERE TanCD=?",
                                            (STAFF[s],))[0][0]
                self.assertLess(last_receipt, first_shipment, s)
            # Each code received once; the first few shipped once again.
            stock = dict(inst.query("SELECT Code, ZaikoSuu FROM ZaikoTB"))
            for s in STATIONS:
                self.assertEqual([float(stock[c]) for c in codes_of(s)],
                                 [0.0] * SHIPMENTS + [1.0] * (RECEIPTS - SHIPMENTS), s)

    def test_a_station_whose_clock_is_behind_waits_for_a_free_second(self):
        ahead = 10
        with orve2e.Installation() as inst:
            inst.add_base_data()
            inst.add_staff("T002", "担当二")
            # Station a, on the real clock, stores a run of receipts, one a second.
            main_a = inst.start_main()
            inst.wait_reader_open(main_a)
            for _ in range(ahead):
                inst.scan("P001")
            inst.wait_for(lambda: inst.count("InpTB") == ahead, timeout=4 * ahead + orve2e.DEFAULT_TIMEOUT,
                          what="station a's receipts")
            first = inst.query("SELECT MIN(InpDate) FROM InpTB")[0][0]
            taken = {r[0] for r in inst.query("SELECT InpDate FROM InpTB")}

            # Station b's clock starts at a's first row: the seconds ahead of it are taken.
            b = orve2e.Station(inst, "b")
            main_b = b.start_main(now=first)
            b.wait_reader_open(main_b)
            b.scan("@T002@")
            try:
                b.scan("P001")
                b.scan("P001")
                inst.wait_for(lambda: inst.count("InpTB") == ahead + 2, timeout=4 * ahead + orve2e.DEFAULT_TIMEOUT,
                              what="station b's receipts")
            finally:
                codes = [inst.quit_main(main_a), b.quit_main(main_b)]
            self.assertEqual(codes, [0, 0])
            self.assertEqual(b.boxes(), [])
            self.assertEqual(inst.boxes(), [])
            mine = [r[0] for r in inst.query(
                "SELECT InpDate FROM InpTB WHERE TanCD='T002' ORDER BY InpDate")]
            self.assertEqual(len(mine), 2)
            self.assertTrue(taken.isdisjoint(mine), (sorted(taken), mine))
            self.assertGreater(mine[0], first)
            stock = inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P001'")[0][0]
            self.assertEqual(float(stock), ahead + 2)


if __name__ == "__main__":
    unittest.main()

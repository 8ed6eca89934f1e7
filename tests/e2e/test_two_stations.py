"""Two stations on one data file: two Mains of two users, each with its own reader, scanning the
same product at once. Every scan is stored exactly once, in order, with a stamp no other row
holds; no scan is refused and no box opens; the stock equals the stored movements."""

import random
import threading
import time
import unittest

import orve2e

RECEIPTS = 10   # per station, sent every 50 ms
SHIPMENTS = 6   # per station, sent at random gaps


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class TwoStationsTest(unittest.TestCase):

    def test_both_stations_store_every_scan_once(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            inst.add_staff("T002", "担当二")
            a = inst
            b = orve2e.Station(inst, "b")
            main_a = inst.start_main()
            inst.wait_reader_open(main_a)
            main_b = b.start_main()
            b.wait_reader_open(main_b)
            b.scan("@T002@")  # station b's scans are told by their staff member
            try:
                # Both readers at once, as fast as a reader sends.
                for _ in range(RECEIPTS):
                    a.scan("P001")
                    b.scan("P001")
                    time.sleep(0.05)
                inst.wait_for(lambda: inst.count("InpTB") >= 2 * RECEIPTS,
                              timeout=4 * RECEIPTS + 30, what="every receipt")

                # Then the shipping page, each reader at its own random gaps.
                a.scan("[1]")
                b.scan("[1]")
                rng = random.Random(41)
                gaps = {s: [rng.uniform(0.05, 0.6) for _ in range(SHIPMENTS)] for s in "ab"}

                def send(station, gaps):
                    for gap in gaps:
                        time.sleep(gap)
                        station.scan("P001")

                senders = [threading.Thread(target=send, args=(a, gaps["a"])),
                           threading.Thread(target=send, args=(b, gaps["b"]))]
                for t in senders:
                    t.start()
                for t in senders:
                    t.join()
                inst.wait_for(lambda: inst.count("OutTB") >= 2 * SHIPMENTS,
                              timeout=4 * SHIPMENTS + 30, what="every shipment")
            finally:
                codes = [inst.quit_main(main_a), b.quit_main(main_b)]
            self.assertEqual(codes, [0, 0])

            self.assertEqual(a.boxes(), [])
            self.assertEqual(b.boxes(), [])
            for table, date, time_, each in (("InpTB", "NyuDate", "NyuTime", RECEIPTS),
                                             ("OutTB", "SyuDate", "SyuTime", SHIPMENTS)):
                rows = inst.query("SELECT InpDate, UpdDate, %s || %s, TanCD FROM %s "
                                  "ORDER BY InpDate" % (date, time_, table))
                with self.subTest(table=table):
                    self.assertEqual(len(rows), 2 * each)
                    self.assertEqual(sorted(r[3] for r in rows),
                                     ["T001"] * each + ["T002"] * each)
                    for inp, upd, moment, _ in rows:
                        self.assertEqual((upd, moment), (inp, inp))
            # Each station's rows follow its scans: receipts before its shipments.
            for staff in ("T001", "T002"):
                last_receipt = inst.query("SELECT MAX(InpDate) FROM InpTB WHERE TanCD=?",
                                          (staff,))[0][0]
                first_shipment = inst.query("SELECT MIN(InpDate) FROM OutTB WHERE TanCD=?",
                                            (staff,))[0][0]
                self.assertLess(last_receipt, first_shipment, staff)
            stock = inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P001'")[0][0]
            self.assertEqual(float(stock), 2 * RECEIPTS - 2 * SHIPMENTS)


if __name__ == "__main__":
    unittest.main()

"""A scan whose stock warning opens a real box on a real X display: while the box is open the
new row already shows its stored figures (a price of 99.5 and a quantity of 1.5, not 100 and
2), as the older row of the same product beside it does, and as the row does after OK. A box
closed with a quick triple press of Enter takes all three presses, and one closed with Enter
held down takes all its repeats, however long it is held: each scan stores one shipment."""

import unittest

import orve2e
import xscreen
from test_grid_screen import FOCUS, ROW, band_of, ink_runs

NOW = "20240501100000"
TITLE = "在庫不足"


def add_shipped_decimal_product(inst):
    """D001 of price 99.5 and quantity 1.5, no stock, and one shipment of it earlier today."""
    inst.add_base_data()
    inst.add_product("D001", "小数品", SyuPrice="99.5", SyuSuu="1.5")
    inst.insert("OutTB", [{
        "Code": "D001", "Name": "小数品", "SyuPrice": "99.5", "SyuSuu": "1.5",
        "SyuNebiki": "0", "RHenkyaku": "0", "FHenkyaku": "0", "SysName": "得意先一",
        "SyuSakiCD": "C001", "TanCD": "T001", "TanName": "担当一", "Unit": "個",
        "SyuDate": NOW[:8], "SyuTime": "090000", "InpDate": NOW[:8] + "090000",
        "UpdDate": NOW[:8] + "090000"}])


class ScanWarningScreenTest(xscreen.ScreenTestCase):

    def first_rows(self, shot):
        """The ink runs of the grid's rows 1 and 2 up to the end of the quantity: code, name,
        price and quantity."""
        band = band_of(shot, ROW) or band_of(shot, FOCUS)
        self.assertTrue(band, "no current row: " + self.display.keep(shot, "no-row"))
        top, height, left = band

        def runs(top):
            return ink_runs(shot, top + 2, top + height - 2, left, gap=6)[:4]
        # Row 1 is the topmost row whose ink starts where the current row's code does (the
        # headers above are centred in their columns).
        code = runs(top)[0][0]
        while runs(top - height - 1) and abs(runs(top - height - 1)[0][0] - code) <= 1:
            top -= height + 1
        rows = []
        for n in range(2):
            rows.append(runs(top + n * (height + 1)))
        return rows

    def assert_same_ink(self, runs, expected, what):
        self.assertEqual(len(runs), len(expected), what)
        for (first, last), (want_first, want_last) in zip(runs, expected):
            self.assertLessEqual(max(abs(first - want_first), abs(last - want_last)), 2,
                                 "%s: %s against %s" % (what, runs, expected))

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_the_new_row_shows_its_figures_while_the_warning_is_open(self):
        inst = self.installation(now=NOW)
        add_shipped_decimal_product(inst)
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION,
                                        {"ORV_MSGBOX_LOG": ""})
        inst.scan("[1]")
        before = self.display.settle(window)
        inst.scan("D001")
        self.wait_box(TITLE)
        during = self.display.assert_repainted(self, window, before, "the warning opening")
        where = self.display.keep(during, "warning-open")
        new, old = self.first_rows(during)
        self.assertEqual(len(old), 4, "the older row's code, name, price, quantity: " + where)
        # The same product and figures: the same ink in the same places (give or take the
        # edge pixels of a glyph on a coloured row; "100" and "2" would be wider and narrower).
        self.assert_same_ink(new, old, "the new row and the older one: " + where)

        self.answer(TITLE, "Return")
        after = self.display.settle(window)
        self.assert_same_ink(self.first_rows(after)[0], new,
                             "the new row after OK: " + self.display.keep(after, "after-ok"))
        self.assertEqual(inst.count("OutTB"), 2)
        self.assertEqual(inst.quit_main(main), 0)

    def scans_closed_by(self, keys):
        """Three scans of a product without stock, each 在庫不足 closed by the xdotool `keys`:
        one shipment per scan, whatever the keys did after the press that closed the box."""
        inst = self.installation(now=NOW)
        inst.add_base_data()
        inst.add_product("Z001", "無在庫品", stock_row=False)
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION,
                                        {"ORV_MSGBOX_LOG": ""})
        inst.scan("[1]")
        self.display.settle(window)
        scans = 3
        for n in range(1, scans + 1):
            inst.scan("Z001")
            box = self.wait_box(TITLE)
            orve2e.wait_until(lambda: inst.count("OutTB") == n, what="shipment %d" % n)
            orve2e.wait_until(lambda: self.focused() in box, what="the focus in the box")
            self.display.run("xdotool", *keys)
            orve2e.wait_until(lambda: not self.box_ids(TITLE), what=TITLE + " closed")
            # Once the window is unlocked again (the scan's second has passed) and shows no
            # more change, the keys have been handled; a press or repeat that recorded the
            # code again would have opened the box once more.
            self.display.settle(window, accept=xscreen.unlocked, what="the window unlocked")
            self.assertFalse(self.box_ids(TITLE), "a key after the first press opened the box again")
            self.assertEqual(inst.count("OutTB"), n)
        self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='Z001'"),
                         [(str(-scans),)])
        self.assertEqual(inst.quit_main(main), 0)

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_a_quick_triple_press_closing_the_warning_stores_nothing_more(self):
        self.scans_closed_by(["key", "--delay", "100", "Return", "Return", "Return"])

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_enter_held_on_the_warning_stores_nothing_more(self):
        # A desktop's key repeat: the first repeat half a second after the press, past the
        # interval that tells two presses apart, then 30 a second.
        self.display.run("xset", "r", "on")
        self.display.run("xset", "r", "rate", "500", "30")
        # Held for 1.5 s: about 30 repeats after the press that closes the box.
        self.scans_closed_by(["keydown", "Return", "sleep", "1.5", "keyup", "Return"])

if __name__ == "__main__":
    unittest.main()

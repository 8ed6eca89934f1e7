"""What the screen shows on the roads users take most, on a real X display with a window
manager: after each step the window must show what a full repaint of it shows, and the step
must have changed it. Receipts and shipments scanned (and one typed) in Main, a product
registered by scans in Master, a voucher edited in Invoxa."""

import os
import unittest

import orve2e
import xscreen
from test_invoxa import LINES, TITLES, write_handoff

VOUCHER_CAPTION = " 「伝票」 印刷"
TAB = "{TAB}"


class ScreenTest(xscreen.ScreenTestCase):

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_main_receipts_and_shipments_by_scan(self):
        inst = self.installation()
        # Two of each, so that choosing the second by its scan shows on the screen.
        inst.add_partner("S000", "仕入先〇", supplier=True)
        inst.add_partner("S001", "仕入先一", supplier=True)
        inst.add_partner("K000", "得意先〇", customer=True)
        inst.add_partner("K001", "得意先一", customer=True)
        inst.add_staff("U000", "担当〇")
        inst.add_staff("U001", "担当一")
        inst.add_product("Q002", "商品二")
        inst.set_stock({"Q002": "10"})
        main = inst.start_main(self.display.env)
        window = self.display.wait_window(main, orve2e.MAIN_CAPTION)
        inst.wait_reader_open(main)
        shot = self.display.settle(window)
        # (how, what, the movement table it adds a row to, whether the screen changes)
        steps = [("scan", "[0]", None, False), ("scan", "#S001#", None, True),
                 ("scan", "@U001@", None, True), ("scan", "Q002", "InpTB", True),
                 ("scan", "Q002", "InpTB", True),
                 # Not registered: a box (logged here), nothing stored, the code stays shown.
                 ("scan", "NOPE", None, True), ("scan", "[1]", None, True),
                 ("scan", "#K001#", None, True), ("scan", "Q002", "OutTB", True),
                 # Back on page 0 the code box has the focus: a code typed and Enter.
                 ("scan", "[0]", None, True), ("type", "Q002", "InpTB", True)]
        for i, (how, text, table, changes) in enumerate(steps):
            rows = inst.count(table) if table else 0
            if how == "scan":
                inst.scan(text)
            else:
                self.display.type_line(text)
            if table:
                inst.wait_for(lambda: inst.count(table) == rows + 1,
                              what="the movement of step %d" % (i + 1))
            # A stored scan locks the window until its second has passed: the step ends with
            # the window unlocked again.
            shot = self.display.assert_repainted(self, window, shot,
                                                 "step %d (%s %r)" % (i + 1, how, text), changes,
                                                 ready=xscreen.unlocked if table else None)
        self.assertEqual(inst.count("InpTB"), 3)
        self.assertEqual([b["title"].endswith(" 未登録エラー") for b in inst.boxes()], [True])
        self.assertEqual(inst.quit_main(main), 0)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_master_product_registered_by_scans(self):
        inst = self.installation(now="20050401090000")
        master = inst.start("Master", self.display.env)
        window = self.display.wait_window(master, orve2e.MASTER_CAPTION)
        inst.wait_reader_open(master)
        shot = self.display.settle(window)
        # The code goes to the entry row; the rest is typed from the reader, and moving on
        # past the last cell registers the row.
        inst.scan("P100")
        shot = self.display.assert_repainted(self, window, shot, "the code scan")
        inst.scan("{A}pple" + TAB + "120" + TAB + "2" + TAB + "180" + TAB + "3" + TAB + "5" +
                  TAB + "pc" + TAB + TAB)
        inst.wait_for(lambda: inst.count("ZaikoTB") == 1, what="the product registered")
        self.display.assert_repainted(self, window, shot, "the registration")
        self.assertEqual(inst.query("SELECT Code, Name, Unit FROM Master"),
                         [("P100", "Apple", "pc")])
        self.assertEqual(inst.boxes(), [])
        inst.scan("[U]")
        inst.scan("[P]")
        self.assertEqual(inst.wait_exit(master), 0)

    @unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
    def test_invoxa_voucher_edited(self):
        # Invoxa has no reader: its steps come from a UI script, which starts with the
        # window. The screen before them is taken from a first run without a script.
        inst = self.installation(reader=False, with_db=False, now="20260105093000")
        write_handoff(inst, [TITLES] + LINES)
        first = inst.start("Invoxa", self.display.env)
        before = self.display.settle(self.display.wait_window(first, VOUCHER_CAPTION))
        inst.terminate(first)
        script = os.path.join(inst.tmp, "script.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("click cmdInsert\nset txtRemarks 至急配送\n")
        env = dict(self.display.env, ORV_UI_SCRIPT=script)
        second = inst.start("Invoxa", env)
        window = self.display.wait_window(second, VOUCHER_CAPTION)
        self.display.assert_repainted(self, window, before, "a line inserted and a remark")
        self.assertEqual(inst.boxes(), [])
        self.assertNotIn("UI script", inst.output(second))
        inst.terminate(second)

    @unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
    def test_invoxa_focus_marks_after_enter(self):
        # Enter along the chain on the keyboard: the combo box of the bank line shows a frame,
        # the tax rule's option the cyan its form gives; each as a full repaint shows it.
        inst = self.installation(reader=False, with_db=False, now="20260105093000")
        write_handoff(inst, [TITLES] + LINES)
        combo_top = (101, 6, 88)  # the frame's top line above cmbAccount_1: y, x0, x1
        option = (294, 222, 391, 242)  # optTax_Cal_0 in the window

        def framed(shot):
            y, x0, x1 = combo_top
            dark = sum(max(shot.pixel(x, y)) < 80 for x in range(x0 + 4, x1 - 4))
            return dark > 0.9 * (x1 - x0 - 8)

        def cyan(shot):
            x0, y0, x1, y1 = option
            return sum(shot.pixel(x, y) == (0, 255, 255)
                       for x in range(x0, x1) for y in range(y0, y1)) > 500

        proc = inst.start("Invoxa", self.display.env)
        try:
            window = self.display.wait_window(proc, VOUCHER_CAPTION)
            self.display.settle(window)
            # From 発行日 to the first bank line's caption, then on to the tax rule.
            for enters, combo, option_marked in [(9, True, False), (10, False, True)]:
                self.display.run("xdotool", "key", "--delay", "50",
                                 *(["Return"] * enters))
                want = lambda s: framed(s) == combo and cyan(s) == option_marked
                self.display.settle(window, accept=want, what="the focus mark")
                self.assertTrue(want(self.display.refreshed(window)),
                                "a full repaint shows the same mark")
        finally:
            inst.terminate(proc)

if __name__ == "__main__":
    unittest.main()

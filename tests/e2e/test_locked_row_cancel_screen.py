"""What the user does while Main's window waits locked for a free second (another station's
receipts hold the seconds after the last scan), on a real display: a click on a row and then
取消 cancel that row once the scan is stored, and the window takes ordinary clicks after it."""

import time
import unittest

import orve2e
import xscreen
from test_keys_after_lock_screen import NOW, QUANTITY, TAKEN, click, receipts, stamp_after

CANCEL = (620, 188)     # 取消
ROW = 19                # the grid's rows, apart
NAME_X = QUANTITY[0] - 120  # 品名


def row_place(n):
    return (NAME_X, QUANTITY[1] + (n - 1) * ROW)


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class LockInputAimScreenTest(xscreen.ScreenTestCase):

    def test_a_row_clicked_while_locked_is_the_one_cancelled(self):
        inst = self.installation(now=NOW, answers=["yes", "ok", "yes", "ok"])
        inst.add_partner("S001", "仕入先一", supplier=True)
        inst.add_partner("C001", "得意先一", customer=True)
        inst.add_staff("T001", "担当一")
        inst.add_product("P001", "商品一", NyuSuu="3")
        inst.add_product("Q002", "商品二")
        inst.add_product("R003", "商品三", NyuSuu="2")
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION)
        shown = self.display.settle(window, accept=xscreen.unlocked, what="the receiving page")
        for n, code in enumerate(("P001", "Q002", "R003"), 1):
            inst.scan(code)
            inst.wait_for(lambda: len(receipts(inst)) == n, what="receipt %d" % n)
            shown = self.display.settle(window, accept=xscreen.unlocked, what="receipt %d" % n)
        # Rows: R003, Q002, P001. The next scan waits for a free second, the window locked.
        latest = inst.query("SELECT MAX(InpDate) FROM InpTB")[0][0]
        inst.insert("InpTB", [{"InpDate": stamp_after(latest, s)} for s in range(1, TAKEN + 1)])
        inst.scan("Q002")
        self.display.changed(window, shown, "the window locked by the scan",
                             lambda s: not xscreen.unlocked(s))
        click(self.display, window, row_place(3))  # P001
        time.sleep(0.5)  # a user's pause between two clicks: the one fixed wait
        click(self.display, window, CANCEL)
        self.assertFalse(xscreen.unlocked(self.display.shot(window)),
                         "the window was free before the clicks ended")
        inst.wait_box("削除の完了")
        # The scan is stored, and P001, the row clicked, is the one cancelled.
        self.assertEqual(receipts(inst), [("Q002", "0000001"), ("R003", "0000002"),
                                          ("Q002", "0000001")])
        self.assertEqual(inst.query("SELECT Code, ZaikoSuu FROM ZaikoTB ORDER BY Code"),
                         [("P001", "0"), ("Q002", "2"), ("R003", "2")])
        # The next click on a row, made when the window is free, chooses it: 取消 takes it back.
        self.display.settle(window, accept=xscreen.unlocked, what="the window free again")
        click(self.display, window, row_place(2))  # R003 (rows: Q002, R003, Q002)
        self.display.settle(window, accept=xscreen.unlocked, what="row 2 chosen")
        click(self.display, window, CANCEL)
        inst.wait_for(lambda: len(inst.boxes()) == 4, what="the second cancel's boxes")
        self.assertEqual(receipts(inst), [("Q002", "0000001"), ("Q002", "0000001")])
        self.assertEqual([b["title"] for b in inst.boxes()],
                         ["削除の確認", "削除の完了", "削除の確認", "削除の完了"])
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

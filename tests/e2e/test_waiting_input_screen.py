"""What the user does on Main's receiving page on a real display while a scan keeps the window
locked (grey; another station's receipts hold the next seconds), and a box that an Enter opened:

- A click on row 1's 数量 (P001) with 7 and Enter, made while the scan of Q002 waits, changes
  P001, though Q002's new row has come in above it by the time the click acts.
- The window manager's close (Alt+F4) after a code typed with Enter asks only once that code is
  stored.
- A click on バーコード印刷 with Tab and Esc after it: the keys act in the label dialog that the
  click opened, and Esc closes it.
- Enter held a moment on a code that is not registered opens its box; a new Enter a while later
  closes it.
- 取消 clicked while a scan waits, with the user's row chosen before: the row chosen is taken
  back, not the scan's new row that became current meanwhile.
- Two scans read, then a click on the code box, a code and Enter while the first one's lock
  holds: the second scan is stored before the typed code, which is stored once, and no figure of
  the grid changes.
- A click on a row's 数量 with a figure and Enter while a scan waits for the data file that
  another program holds: the window is grey and repainted while it waits, and once the scan's
  error box is closed, the figure is in that row.
- The same while another program holds the data file a shorter while: the scan is stored once
  it is free, and the figure goes to the row clicked, not to the scan's new row above it.
- 取消 clicked on a row while another program holds the data file and a scan waits for it: the
  row clicked is taken back, not the scan's new row."""

import time
import unittest

import orve2e
import xscreen
from test_keys_after_lock_screen import CODE_BOX, NOW, QUANTITY, TAKEN, click, receipts, \
    stamp_after

LABELS = (950, 188)     # バーコード印刷 in the receiving page's design
CANCEL = (620, 188)     # 取消
ROW = 19                # the grid's rows, apart
LABEL_CAPTION = " バーコード印刷"
QUIT_CAPTION = " システムを終了します"


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class WaitingInputScreenTest(xscreen.ScreenTestCase):

    def start_receiving(self, answers=None, env=None):
        inst = self.installation(now=NOW, answers=answers)
        inst.add_partner("S001", "仕入先一", supplier=True)
        inst.add_partner("C001", "得意先一", customer=True)
        inst.add_staff("T001", "担当一")
        inst.add_product("P001", "商品一", NyuSuu="3")
        inst.add_product("Q002", "商品二", NyuPrice="500")
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION, env)
        self.display.settle(window, accept=xscreen.unlocked, what="the receiving page")
        self.inst = inst
        return inst, main, window

    def click(self, window, place):
        click(self.display, window, place)

    def receipts(self, inst):
        return receipts(inst)

    def lock_with_next_scan(self, inst, window, code):
        """Records P001, lets another station take the seconds after it and scans `code`: the
        window waits locked; the shot of it locked."""
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="the first receipt")
        first = inst.query("SELECT InpDate FROM InpTB")[0][0]
        inst.insert("InpTB", [{"InpDate": stamp_after(first, s)} for s in range(1, TAKEN + 1)])
        self.display.settle(window, accept=xscreen.unlocked, what="the first receipt")
        inst.scan(code)
        return self.display.settle(window, accept=lambda s: not xscreen.unlocked(s),
                                   what="the window locked by the scan of " + code)

    def take_next_seconds(self, inst):
        """Another station's receipts take the seconds after the latest one."""
        latest = inst.query("SELECT MAX(InpDate) FROM InpTB")[0][0]
        inst.insert("InpTB", [{"InpDate": stamp_after(latest, s)} for s in range(1, TAKEN + 1)])

    @staticmethod
    def held_file(inst):
        """Another program holds the data file for writing while the block runs."""
        return inst.held_by_another_program("BEGIN IMMEDIATE", "SELECT COUNT(*) FROM InpTB")

    def scan_while_held(self, window, code):
        """Scans `code` while the data file is held: the shot of the window once it shows the
        scan's wait (busy, grey)."""
        self.inst.scan(code)
        # One shot, not a settled one: the wait is short.
        return orve2e.wait_until(lambda: self.busy_shot(window), what="the scan's wait shown")

    def busy_shot(self, window):
        shot = self.display.shot(window)
        return None if xscreen.unlocked(shot) else shot

    def assert_still_locked(self, window):
        self.assertFalse(xscreen.unlocked(self.display.shot(window)),
                         "the window was free before the input ended")

    def test_a_click_while_a_scan_waits_acts_on_the_row_it_was_made_on(self):
        inst, main, window = self.start_receiving(answers=["yes", "ok"])
        locked = self.lock_with_next_scan(inst, window, "Q002")
        self.click(window, QUANTITY)  # P001's row, the only one shown
        self.display.run("xdotool", "type", "7")
        self.display.run("xdotool", "key", "Return")
        self.assert_still_locked(window)
        inst.wait_for(lambda: len(self.receipts(inst)) == 2, what="Q002's receipt")
        self.display.assert_repainted(self, window, locked, "the typed quantity",
                                      ready=xscreen.unlocked)
        inst.scan("[I]")  # 更新
        inst.wait_box("更新の完了")
        self.assertEqual(self.receipts(inst), [("P001", "0000007"), ("Q002", "0000001")])
        self.assertEqual(inst.query("SELECT Code, ZaikoSuu FROM ZaikoTB ORDER BY Code"),
                         [("P001", "7"), ("Q002", "1")])
        self.assertEqual([b["title"] for b in inst.boxes()], ["更新の確認", "更新の完了"])
        self.assertEqual(inst.quit_main(main), 0)

    def test_a_close_request_waits_behind_the_code_typed_before_it(self):
        inst, main, window = self.start_receiving()
        self.lock_with_next_scan(inst, window, "P001")
        self.click(window, CODE_BOX)
        self.display.run("xdotool", "type", "--delay", "30", "Q002")
        self.display.run("xdotool", "key", "Return")
        self.display.run("xdotool", "key", "alt+F4")
        self.assert_still_locked(window)
        self.wait_box(QUIT_CAPTION)
        # The quit dialog asks only once the code typed before the close is stored.
        self.assertEqual(self.receipts(inst),
                         [("P001", "0000003"), ("P001", "0000003"), ("Q002", "0000001")])
        self.answer(QUIT_CAPTION, "Escape")  # 戻る
        self.assertIsNone(main.poll(), "Main ended")
        self.assertEqual(inst.quit_main(main), 0)
        self.assertEqual(inst.boxes(), [])

    def test_keys_after_a_click_that_opens_a_dialog_act_in_that_dialog(self):
        inst, main, window = self.start_receiving()
        self.lock_with_next_scan(inst, window, "P001")
        self.click(window, LABELS)
        self.display.run("xdotool", "key", "--delay", "30", "Tab", "Escape")
        self.assert_still_locked(window)
        inst.wait_for(lambda: len(self.receipts(inst)) == 2, what="the second receipt")
        # The label dialog opened and Esc closed it: the window is free again, and no dialog
        # of Main is left.
        self.display.settle(window, accept=xscreen.unlocked, what="the window free again")
        orve2e.wait_until(lambda: not self.box_ids(LABEL_CAPTION),
                          what="the label dialog closed by the Esc typed after the click")
        self.assertEqual(self.display.windows_of(main), {window.wid})
        self.assertEqual(inst.quit_main(main), 0)

    def test_a_new_enter_closes_the_box_that_an_enter_opened(self):
        inst, main, window = self.start_receiving(env={"ORV_MSGBOX_LOG": ""})  # boxes shown
        self.click(window, CODE_BOX)
        self.display.run("xdotool", "type", "--delay", "30", "ZZZZ")
        self.display.run("xdotool", "keydown", "Return")
        try:
            time.sleep(0.12)  # held a moment, as a finger does: the one fixed wait
        finally:
            self.display.run("xdotool", "keyup", "Return")
        box = self.wait_box("未登録エラー")
        orve2e.wait_until(lambda: self.focused() in box, what="the focus in the box")
        time.sleep(1)  # a pause longer than the key interval: the one fixed wait
        self.display.run("xdotool", "key", "Return")
        orve2e.wait_until(lambda: not self.box_ids("未登録エラー"),
                          what="the box closed by the new Enter")
        # Closed for good: the Enter that opened it does not look the code up once more.
        self.display.settle(window, accept=xscreen.unlocked, what="the window free again")
        self.assertEqual(self.box_ids("未登録エラー"), [])
        self.assertEqual(self.display.windows_of(main), {window.wid})
        self.assertIsNone(main.poll(), "Main ended")
        self.assertEqual(inst.quit_main(main), 0)

    def test_a_cancel_while_a_scan_waits_takes_back_the_row_chosen_before(self):
        inst, main, window = self.start_receiving(answers=["yes", "ok"])
        for n, code in enumerate(("P001", "Q002"), 1):
            inst.scan(code)
            inst.wait_for(lambda: len(self.receipts(inst)) == n, what="receipt %d" % n)
            self.display.settle(window, accept=xscreen.unlocked, what="receipt %d" % n)
        chosen = (QUANTITY[0] - 120, QUANTITY[1] + ROW)  # 品名 of row 2: P001
        self.click(window, chosen)
        shown = self.display.settle(window, accept=xscreen.unlocked, what="row 2 chosen")
        self.take_next_seconds(inst)
        inst.scan("Q002")
        self.display.changed(window, shown, "the window locked by the scan",
                             lambda s: not xscreen.unlocked(s))
        self.click(window, CANCEL)
        self.assert_still_locked(window)
        inst.wait_box("削除の完了")
        # The new Q002 and the first Q002 stay; the P001 chosen before the click is gone.
        self.assertEqual(self.receipts(inst), [("Q002", "0000001"), ("Q002", "0000001")])
        self.assertEqual(inst.query("SELECT Code, ZaikoSuu FROM ZaikoTB ORDER BY Code"),
                         [("P001", "0"), ("Q002", "2")])
        self.assertEqual([b["title"] for b in inst.boxes()], ["削除の確認", "削除の完了"])
        self.assertEqual(inst.quit_main(main), 0)

    def test_a_code_typed_after_two_scans_were_read_is_stored_after_them(self):
        inst, main, window = self.start_receiving()
        inst.scan("P001")
        inst.wait_for(lambda: len(self.receipts(inst)) == 1, what="the first receipt")
        self.display.settle(window, accept=xscreen.unlocked, what="the first receipt")
        self.take_next_seconds(inst)
        inst.scan("P001")  # waits for a free second, the window locked
        inst.scan("P001")  # read meanwhile: waits for the window
        self.display.settle(window, accept=lambda s: not xscreen.unlocked(s),
                            what="the window locked by the second scan")
        self.click(window, CODE_BOX)
        self.display.run("xdotool", "type", "--delay", "30", "Q002")
        self.display.run("xdotool", "key", "Return")
        self.assert_still_locked(window)
        inst.wait_for(lambda: len(self.receipts(inst)) == 4, what="the typed receipt")
        self.display.settle(window, accept=xscreen.unlocked, what="the window free again")
        self.assertEqual(self.receipts(inst), [("P001", "0000003")] * 3 + [("Q002", "0000001")])
        self.assertEqual(inst.quit_main(main), 0)
        # No figure was typed into a row: the quit asked nothing about unsaved edits.
        self.assertEqual(inst.boxes(), [])

    def test_input_made_while_a_failing_scan_waits_acts_after_its_box(self):
        inst, main, window = self.start_receiving(env={"ORV_MSGBOX_LOG": ""})  # boxes shown
        for n in range(1, 4):
            inst.scan("P001")
            inst.wait_for(lambda: len(self.receipts(inst)) == n, what="receipt %d" % n)
        shown = self.display.settle(window, accept=xscreen.unlocked, what="three rows")
        row3 = (QUANTITY[0], QUANTITY[1] + 2 * ROW)
        with self.held_file(inst):
            inst.scan("Q002")
            # The scan waits for the data file: the window shows it is busy, and shows what a
            # full repaint shows meanwhile.
            self.display.assert_repainted(self, window, shown, "the scan's wait",
                                          ready=lambda s: not xscreen.unlocked(s))
            self.click(window, row3)
            self.display.run("xdotool", "type", "6")
            self.display.run("xdotool", "key", "Return")
            box = self.wait_box("入荷の記録エラー")
        self.key("Return", box)  # OK
        orve2e.wait_until(lambda: not self.box_ids("入荷の記録エラー"), what="the box closed")
        self.display.settle(window, accept=xscreen.unlocked, what="the window free again")
        self.assertEqual(self.box_ids("入力の取消"), [])
        # The figure went into row 3 (the first P001), unsaved: 更新 stores it.
        inst.scan("[I]")
        self.answer("更新の確認", "y")
        self.answer("更新の完了", "Return")
        self.assertEqual(self.receipts(inst), [("P001", "0000006")] + [("P001", "0000003")] * 2)
        self.assertEqual(inst.quit_main(main), 0)

    def test_a_figure_typed_while_another_program_holds_the_file_goes_to_its_row(self):
        inst, main, window = self.start_receiving(answers=["yes", "ok"])
        inst.scan("P001")
        inst.wait_for(lambda: len(self.receipts(inst)) == 1, what="P001's receipt")
        self.display.settle(window, accept=xscreen.unlocked, what="P001's row")
        with self.held_file(inst):
            waiting = self.scan_while_held(window, "Q002")
            self.click(window, QUANTITY)  # P001's row, the only one shown
            self.display.run("xdotool", "type", "7")
            self.display.run("xdotool", "key", "Return")
            self.assert_still_locked(window)
        inst.wait_for(lambda: len(self.receipts(inst)) == 2, what="Q002's receipt")
        # Q002's row has come in above P001's; the 7 is in P001's row all the same.
        self.display.assert_repainted(self, window, waiting, "the typed quantity",
                                      ready=xscreen.unlocked)
        inst.scan("[I]")  # 更新
        inst.wait_box("更新の完了")
        self.assertEqual(self.receipts(inst), [("P001", "0000007"), ("Q002", "0000001")])
        self.assertEqual(inst.query("SELECT Code, ZaikoSuu FROM ZaikoTB ORDER BY Code"),
                         [("P001", "7"), ("Q002", "1")])
        self.assertEqual([b["title"] for b in inst.boxes()], ["更新の確認", "更新の完了"])
        self.assertEqual(inst.quit_main(main), 0)

    def test_a_cancel_while_another_program_holds_the_file_takes_back_the_row_clicked(self):
        inst, main, window = self.start_receiving(answers=["yes", "ok", "yes", "ok"])
        for n, figure in enumerate(("2", "3", "4", "5"), 1):
            inst.scan("Q002")
            inst.wait_for(lambda: len(self.receipts(inst)) == n, what="receipt %d" % n)
            self.display.settle(window, accept=xscreen.unlocked, what="receipt %d" % n)
            self.click(window, QUANTITY)  # the new row, on top
            self.display.run("xdotool", "type", figure)
            self.display.run("xdotool", "key", "Return")
        inst.scan("[I]")  # 更新: Q002 ×2, ×3, ×4, ×5 stored, the newest on top
        inst.wait_box("更新の完了")
        self.assertEqual([n for _c, n in self.receipts(inst)],
                         ["0000002", "0000003", "0000004", "0000005"])
        self.display.settle(window, accept=xscreen.unlocked, what="four rows")
        row3 = (QUANTITY[0] - 120, QUANTITY[1] + 2 * ROW)  # 品名 of row 3: Q002 ×3
        with self.held_file(inst):
            self.scan_while_held(window, "Q002")
            self.click(window, row3)
            self.click(window, CANCEL)
            self.assert_still_locked(window)
        inst.wait_box("削除の完了")
        # The ×3 clicked is gone; the scan's new receipt and the others stay.
        self.assertEqual([n for _c, n in self.receipts(inst)],
                         ["0000002", "0000004", "0000005", "0000001"])
        self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code = 'Q002'"),
                         [("12",)])
        self.assertEqual([b["title"] for b in inst.boxes()],
                         ["更新の確認", "更新の完了", "削除の確認", "削除の完了"])
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

"""Keys and clicks on Main's receiving page on a real display, while a stored scan keeps the
window locked (grey) and when a key is held down.

- A click on the code box and a code typed with Enter while the window waits for a free second
  (another station's scans hold the seconds) act in the order done once it is free: the typed
  code is received, and no figure of the grid changes.
- A digit held down in the code box while a click moves the focus into the grid types only
  into the code box: the grid's 数量 gets none of its repeats.
- A key typed while a wait box shows over the locked window (the hand-off waits for another
  program's lock on Ini/) acts on the window after the lock: the wait box, on top, never takes
  the focus."""

import datetime
import os
import time
import unittest

import orve2e
import xscreen
from test_handoff import TODAY, shipment

NOW = "20240501100000"
# Places in the receiving page's design.
CODE_BOX = (130, 189)   # txtNBarCode
QUANTITY = (338, 232)   # 数量 of row 1 of the grid
TAKEN = 5  # seconds another station holds after the first receipt
HOLD = 1.0  # seconds a key stays down before and after the click
WAIT_TITLE = "しばらくお待ち下さい"


def stamp_after(stamp, seconds):
    moment = datetime.datetime.strptime(stamp, "%Y%m%d%H%M%S")
    return (moment + datetime.timedelta(seconds=seconds)).strftime("%Y%m%d%H%M%S")


def click(display, window, place):
    """A click at `place` of the window's design."""
    x, y, _w, _h = display.geometry(window.wid)
    display.run("xdotool", "mousemove", str(x + place[0]), str(y + place[1]), "click", "1")


def receipts(inst):
    return inst.query("SELECT Code, NyuSuu FROM InpTB WHERE Code IS NOT NULL ORDER BY InpDate")


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class KeysAfterLockScreenTest(xscreen.ScreenTestCase):

    def start_receiving(self):
        inst = self.installation(now=NOW)
        inst.add_base_data()
        inst.add_product("AA33", "品二", NyuSuu="5")
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION)
        shot = self.display.settle(window, accept=xscreen.unlocked, what="the receiving page")
        return inst, main, window, shot

    def click(self, window, place):
        click(self.display, window, place)

    def receipts(self, inst):
        return receipts(inst)

    def test_a_click_and_a_code_typed_while_locked_act_in_order(self):
        inst, main, window, shot = self.start_receiving()
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="the first receipt")
        first = inst.query("SELECT InpDate FROM InpTB")[0][0]
        # Another station's receipts take the seconds after it: the next scan waits for a free
        # one with the window locked.
        inst.insert("InpTB", [{"InpDate": stamp_after(first, s)} for s in range(1, TAKEN + 1)])
        shot = self.display.settle(window, accept=xscreen.unlocked, what="the first receipt")
        inst.scan("P001")
        locked = self.display.settle(window, accept=lambda s: not xscreen.unlocked(s),
                                     what="the window locked by the second scan")
        self.click(window, CODE_BOX)
        self.display.run("xdotool", "type", "--delay", "30", "AA33")
        self.display.run("xdotool", "key", "Return")
        self.assertFalse(xscreen.unlocked(self.display.shot(window)),
                         "the window was free before the typing ended")
        inst.wait_for(lambda: len(self.receipts(inst)) == 3, what="the typed receipt")
        shot = self.display.assert_repainted(self, window, locked, "the typed receipt",
                                             ready=xscreen.unlocked)
        self.assertEqual(self.receipts(inst),
                         [("P001", "0000001"), ("P001", "0000001"), ("AA33", "0000005")])
        self.assertEqual(inst.quit_main(main), 0)
        # No figure was changed: the quit asked nothing about unsaved edits.
        self.assertEqual(inst.boxes(), [])

    def test_a_held_digit_repeats_only_in_the_code_box(self):
        self.display.run("xset", "r", "on")
        self.display.run("xset", "r", "rate", "300", "30")
        inst, main, window, shot = self.start_receiving()
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
        shot = self.display.changed(window, shot, "the receipt", xscreen.unlocked)
        self.click(window, CODE_BOX)
        shot = self.display.changed(window, shot, "the code box entered")
        self.display.run("xdotool", "keydown", "2")
        try:
            time.sleep(HOLD)  # the repeats themselves: the one fixed wait
            self.click(window, QUANTITY)
            time.sleep(HOLD)
        finally:
            self.display.run("xdotool", "keyup", "2")
        self.display.assert_repainted(self, window, shot, "the held digit and the click")
        # The digit did repeat, in the code box: Enter there looks up the 2s it holds.
        self.click(window, CODE_BOX)
        self.display.run("xdotool", "key", "Return")
        orve2e.wait_until(lambda: inst.boxes(), what="the code box's lookup")
        [unknown] = inst.boxes()
        self.assertTrue(unknown["title"].endswith("未登録エラー"), unknown)
        self.assertIn("222", unknown["text"])
        self.assertEqual(inst.quit_main(main), 0)
        # The quantity was not changed: the quit asked nothing about unsaved edits.
        self.assertEqual(inst.boxes(), [unknown])
        self.assertEqual(self.receipts(inst), [("P001", "0000001")])

    def test_a_key_typed_while_a_wait_box_shows_acts_after_the_lock(self):
        inst = self.installation(now=TODAY + "120000")
        inst.add_base_data()
        inst.insert("OutTB", [shipment("P001", "品一", "0000001", "0000100", "C001", s)
                              for s in ("000001", "000002", "000003")])
        started = inst.add_stub("Invoxa")
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION)
        # Another program holds the Ini folder: the hand-off waits, its wait box showing.
        holder = orve2e.hold_folder(self, os.path.join(inst.orvpath, "Ini"))
        for scan in ("[4]", "#C001#", "[E]"):
            inst.scan(scan)
        listed = self.display.settle(window, accept=xscreen.unlocked, what="the customer's list")
        inst.scan("[G]")
        box = int(self.wait_box(WAIT_TITLE)[0])
        orve2e.wait_until(lambda: box in self.display.stacking(), what="the wait box managed")
        self.display.settle(xscreen.Window(box, self.display.geometry(box)), what="the wait box")
        self.assertEqual(self.display.stacking()[-1], box, "the wait box is not on top")
        self.assertEqual(int(self.focused()), window.wid, "the wait box took the focus")
        self.display.run("xdotool", "key", "Down")  # in the grid: the next row
        holder.stdin.close()
        inst.wait_for(lambda: orve2e.read_lines(started), what="Invoxa started")
        orve2e.wait_until(lambda: not self.box_ids(WAIT_TITLE), what="the wait box gone")
        self.display.assert_repainted(self, window, listed, "the key typed during the wait",
                                      ready=xscreen.unlocked)
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

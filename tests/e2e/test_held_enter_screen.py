"""Enter held down on a real X display with a desktop's key repeat (the first repeat after half a
second, then 30 a second) acts once, on the button that had the focus when it went down: its
repeats go nowhere in the window that its press opened, nor in another program. Held 1.5 s past
the opening on each of four buttons:
- Main's 検索 with a corrected quantity: 「変更されています」 stays open, nothing is stored;
- Invoxa's 印刷: its print dialog stays open, no voucher number is used;
- Invoxa's 戻る: Invoxa closes and Main's 伝票 behind it, which had the focus, is not pressed:
  no second hand-off, no second Invoxa;
- Main's 終了します: the quit dialog stays open and Main runs on.
After each, a new press does what the window promises."""

import os
import time
import unittest

import orve2e
import xscreen
from test_handoff import TODAY, shipment
from test_invoxa import print_ini, set_print_ini

HOLD = 1.5  # seconds the key stays down once the window it opened is there
VOUCHER_CAPTION = " 「伝票」 印刷"
QUIT_CAPTION = " システムを終了します"
# Button centres in the windows' designs.
MAIN_KENSAKU = (845, 112)   # 検索 of the receiving page
MAIN_DENPYOU = (936, 139)   # 伝票 of the shipping list
MAIN_END = (972, 685)       # 終了します
INVOXA_PRINT = (709, 463)   # 印刷
INVOXA_BACK = (712, 513)    # 戻る


class Running:
    """A program the suite started itself (Invoxa, started by Main), found by its process id."""

    def __init__(self, pid):
        self.pid = pid

    def poll(self):
        return None if os.path.exists("/proc/%d" % self.pid) else 0


def invoxas(inst):
    """The Invoxa processes of the installation `inst`."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if not orve2e.runs_built(pid, "Invoxa"):
                continue
            with open("/proc/%s/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if ("ORV_WINDIR=" + inst.windir).encode() in env:
            found.append(int(pid))
    return found


@unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Invoxa"),
                     "Main or Invoxa is not built")
class HeldEnterScreenTest(xscreen.ScreenTestCase):

    def focus_button(self, window, place):
        """Gives a button the focus without pressing it: the mouse goes down on it and up away
        from it."""
        x, y, _w, _h = self.display.geometry(window.wid)
        self.display.run("xdotool", "mousemove", str(x + place[0]), str(y + place[1]),
                         "mousedown", "1", "mousemove", str(self.display.width - 1),
                         str(self.display.height - 1), "mouseup", "1")

    def hold_enter(self, opened, what):
        """Holds Enter down until opened() is true, then HOLD seconds more, and lets it go;
        returns what opened() returned."""
        self.display.run("xdotool", "keydown", "Return")
        try:
            found = orve2e.wait_until(opened, what=what)
            time.sleep(HOLD)  # the repeats themselves: the one fixed wait
        finally:
            self.display.run("xdotool", "keyup", "Return")
        return found

    def new_windows(self, proc, known):
        return self.display.windows_of(proc) - known

    def test_enter_held_on_four_buttons_acts_once(self):
        self.display.run("xset", "r", "on")
        self.display.run("xset", "r", "rate", "500", "30")
        inst = self.installation(now=TODAY + "120000")
        inst.add_base_data()
        inst.insert("OutTB", [shipment("P001", "商品一", "0000002", "0000100", "C001",
                                       "000001")])
        set_print_ini(inst, {("Rpt_Tax", "ParTax"): "0", ("Rpt_Date", "DenpyouNum"): "0"})
        pdf = os.path.join(inst.tmp, "pdf")
        os.makedirs(pdf)
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION,
                                        {"ORV_MSGBOX_LOG": "", "ORV_PRINT_DIR": pdf})
        self.addCleanup(lambda: [os.kill(p, 9) for p in invoxas(inst)])

        # 検索 with row 1's quantity corrected to 3.
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
        shot = self.display.settle(window, accept=xscreen.unlocked, what="the receipt")
        inst.scan("{3}{TAB}")
        self.display.changed(window, shot, "the corrected quantity", xscreen.unlocked)
        known = self.display.windows_of(main)
        self.focus_button(window, MAIN_KENSAKU)
        question = self.hold_enter(lambda: self.new_windows(main, known),
                                   "the question 「変更されています」")
        self.display.settle(window, what="Main after the held Enter")
        self.assertTrue(question <= self.display.windows_of(main),
                        "a repeat answered the question")
        self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB"), [("0000001",)])
        self.display.key("Return")  # はい: the correction is stored
        inst.wait_for(lambda: inst.query("SELECT NyuSuu FROM InpTB") == [("0000003",)],
                      what="the correction stored")
        orve2e.wait_until(lambda: not question & self.display.windows_of(main),
                          what="the question answered")
        # Space: an Enter this soon after the one that closed the question would go with it.
        self.answer("更新の完了", "space")

        # 伝票 on the shipping list, pressed once: Invoxa.
        inst.scan("[4]")
        for scan in ("#C001#", "[E]"):
            inst.scan(scan)
        shot = self.display.settle(window, accept=xscreen.unlocked, what="C001's shipments")
        self.focus_button(window, MAIN_DENPYOU)
        self.display.key("Return")
        first = Running(orve2e.wait_until(lambda: invoxas(inst), what="Invoxa started")[0])
        voucher = self.display.wait_window(first, VOUCHER_CAPTION)

        # Invoxa's 印刷: its print dialog stays open; Esc closes it.
        known = self.display.windows_of(first)
        self.focus_button(voucher, INVOXA_PRINT)
        dialog = self.hold_enter(lambda: self.new_windows(first, known), "the print dialog")
        self.display.settle(voucher, what="Invoxa after the held Enter")
        self.assertTrue(dialog <= self.display.windows_of(first),
                        "the repeats went through the print dialog")
        self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "0")
        self.assertEqual(os.listdir(pdf), [])
        self.display.key("Escape")
        orve2e.wait_until(lambda: not dialog & self.display.windows_of(first),
                          what="the print dialog closed")

        # Invoxa's 戻る: Invoxa ends, and Main's 伝票 behind it is not pressed.
        self.focus_button(voucher, INVOXA_BACK)
        self.hold_enter(lambda: first.poll() is not None, "Invoxa to end")
        self.display.settle(window, what="Main after the held Enter")
        self.assertEqual(invoxas(inst), [], "a repeat pressed 伝票 again")
        self.assertIsNone(main.poll())
        self.assertEqual(print_ini(inst, "Rpt_Date", "DenpyouNum"), "0")
        self.display.key("Return")  # 伝票 once more: a new hand-off
        second = Running(orve2e.wait_until(lambda: invoxas(inst), what="Invoxa again")[0])
        self.display.wait_window(second, VOUCHER_CAPTION)
        os.kill(second.pid, 15)
        orve2e.wait_until(lambda: second.poll() is not None, what="the second Invoxa to end")

        # 終了します: the quit dialog stays open; Enter on its 終了 then ends Main.
        self.focus_button(window, MAIN_END)
        self.hold_enter(lambda: self.box_ids(QUIT_CAPTION), "the quit dialog")
        self.display.settle(window, what="Main after the held Enter")
        self.assertIsNone(main.poll(), "a repeat pressed 終了")
        self.assertTrue(self.box_ids(QUIT_CAPTION), "a repeat closed the quit dialog")
        self.display.key("Return")
        self.assertEqual(inst.wait_exit(main), 0)


if __name__ == "__main__":
    unittest.main()

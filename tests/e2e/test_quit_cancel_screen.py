"""Main's receiving page on a real display with an unsaved quantity: a quit asked by 終了します,
by Alt+F4 or by the title bar's ×, answered キャンセル at 「変更されています」, leaves the page
working: the focus in its grid (its current row cyan), and a click on the code box with a code
and Enter typed at once records that code. Each way in turn on one running Main."""

import unittest

import orve2e
import xscreen
from test_keys_after_lock_screen import CODE_BOX, NOW, receipts
from test_quit_back_screen import FOCUS, band

MAIN_END = (972, 685)  # 終了します


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class QuitCancelScreenTest(xscreen.ScreenTestCase):

    def click_at(self, x, y):
        self.display.run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def end_button(self, window):
        x, y, _w, _h = self.display.geometry(window.wid)
        self.click_at(x + MAIN_END[0], y + MAIN_END[1])

    def alt_f4(self, window):
        self.key("alt+F4", [str(window.wid).encode()])

    def close_button(self, window):
        # The window manager's × lies at the right end of the title bar.
        x, y, w, _h = self.display.frame(window.wid)
        top = self.display.geometry(window.wid)[1] - y
        self.click_at(x + w - top // 2 - 2, y + top // 2)

    def test_cancel_keeps_the_page_working_on_every_way_out(self):
        ways = [("終了します", self.end_button), ("Alt+F4", self.alt_f4),
                ("×", self.close_button)]
        inst = self.installation(now=NOW, answers=["cancel"] * len(ways) + ["no"])
        inst.add_base_data()
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION)
        inst.scan("P001")
        inst.wait_for(lambda: len(receipts(inst)) == 1, what="the first receipt")
        inst.scan("{2}{TAB}")  # row 1's quantity becomes 2, not yet saved
        self.display.settle(window, accept=xscreen.unlocked, what="the edited page")
        for n, (name, close) in enumerate(ways, 1):
            with self.subTest(name):
                close(window)
                inst.wait_for(lambda: len(inst.boxes()) == n, what="the question for " + name)
                self.assertEqual(inst.boxes()[-1]["title"], "ミルカＱＺ")
                self.assertEqual(inst.boxes()[-1]["answer"], "cancel")
                shot = self.display.settle(window, accept=lambda s: (
                    xscreen.unlocked(s) and band(s, FOCUS)), what="the page after キャンセル")
                self.assertTrue(band(shot, FOCUS), "no grid row is cyan")
                self.click(window, CODE_BOX)
                self.display.type_line("P001")
                inst.wait_for(lambda: len(receipts(inst)) == n + 1,
                              what="the code typed after " + name)
                self.assertIsNone(main.poll(), "Main ended")
        # The edit is still there, and the code box took nothing but the codes.
        self.assertEqual(receipts(inst), [("P001", "0000001")] * (len(ways) + 1))
        self.assertEqual(inst.quit_main(main), 0)
        self.assertEqual(inst.boxes()[-1]["answer"], "no")

    def click(self, window, place):
        x, y, _w, _h = self.display.geometry(window.wid)
        self.click_at(x + place[0], y + place[1])


if __name__ == "__main__":
    unittest.main()

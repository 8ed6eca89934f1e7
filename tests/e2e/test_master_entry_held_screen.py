"""Master's products page on a real display: a product registered by Tab out of the entry row's
last cell while another program holds the data file is refused after the wait; the code the
user typed meanwhile for the next product is dropped, named in 「入力の取消」, and the entry
row keeps the refused product for the retry, which registers it as typed."""

import unittest

import orve2e
import xscreen
from test_master_busy_screen import free

TAB = "{TAB}"


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class MasterEntryHeldScreenTest(xscreen.ScreenTestCase):

    def test_a_code_typed_while_a_registration_waits_is_dropped_when_it_fails(self):
        inst = self.installation()
        master, window = self.start_shown(inst, "Master", orve2e.MASTER_CAPTION)
        inst.wait_reader_open(master)
        # The entry row: ZZ01 with its name and figures, the focus in its last cell.
        inst.scan("ZZ01")
        inst.scan("{A}pple" + TAB + "120" + TAB + "2" + TAB + "180" + TAB + "3" + TAB + "5" +
                  TAB + "pc" + TAB)
        self.display.settle(window, what="the entry row typed")
        with inst.held_by_another_program("BEGIN IMMEDIATE",
                                          "UPDATE Master SET Name = Name WHERE 0"):
            self.display.run("xdotool", "key", "Tab")  # out of the last cell: registers ZZ01
            orve2e.wait_until(lambda: not free(self.display.shot(window)),
                              what="the registration's wait shown")
            self.display.run("xdotool", "type", "--delay", "30", "ZZ02")  # the next product
            inst.wait_box("登録エラー")
        inst.wait_box("入力の取消")
        titles = [b["title"] for b in inst.boxes()]
        self.assertEqual(titles, ["登録エラー", "入力の取消"])
        self.assertIn("「ZZ02」", inst.boxes()[1]["text"])
        self.assertEqual(inst.count("Master"), 0)
        # The retry the box asks for: Tab through the kept row and out of its last cell.
        self.display.settle(window, accept=lambda s: True, what="the window after the boxes")
        inst.scan(TAB * 9)
        inst.wait_for(lambda: inst.count("Master") == 1, what="the retried registration")
        self.assertEqual(inst.query("SELECT Code, Name, NyuPrice, SyuPrice, Unit FROM Master"),
                         [("ZZ01", "Apple", "120", "180", "pc")])
        self.assertIsNone(master.poll(), "Master ended")
        master.terminate()
        inst.wait_exit(master)


if __name__ == "__main__":
    unittest.main()

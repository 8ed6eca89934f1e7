"""A box shown while a program starts opens whole and on top of everything, the wait box
included, on a real X display with a window manager: with a business date later than today
Main's 日付エラー is the topmost window with nothing over it, one Enter dismisses it, it does not
show again, and Main's window follows."""

import unittest

import orve2e
import xscreen

NOW = "20240110093000"
LATER = "20240115"
WAIT_TITLE = "しばらくお待ち下さい"
DATE_TITLE = "日付エラー"


class StartupBoxScreenTest(xscreen.ScreenTestCase):

    def visible(self, title_part):
        return [int(w) for w in self.box_ids(title_part)]

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_date_error_at_start_is_on_top_and_shows_once(self):
        inst = self.installation(now=NOW)
        inst.add_base_data()
        inst.write_system_ini(inst.comm_keys, date=LATER)
        main = inst.start_main(dict(self.display.env, ORV_MSGBOX_LOG=""))

        box = orve2e.wait_until(lambda: self.visible(DATE_TITLE), what="the date box")[0]
        # Settled: the window manager has stacked the box and nothing moves above it.
        orve2e.wait_until(lambda: box in self.display.stacking(), what="the box managed")
        self.display.settle(xscreen.Window(box, self.display.geometry(box)), what="the box")
        stack = self.display.stacking()
        self.assertEqual(stack[-1], box, "the date box is not the topmost window")
        self.assertEqual(self.visible(WAIT_TITLE), [], "the wait box shows with the box")

        self.answer(DATE_TITLE, "Return")
        window = self.display.wait_window(main, orve2e.MAIN_CAPTION)
        self.display.settle(window)
        self.assertEqual(self.visible(DATE_TITLE), [], "the date box showed again")
        self.assertEqual(self.visible(WAIT_TITLE), [])
        self.assertIsNone(main.poll())
        inst.terminate(main)


if __name__ == "__main__":
    unittest.main()

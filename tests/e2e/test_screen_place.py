"""Where the windows open on a real X display, with a window manager and without one: every
main window and the dialogs met first open centred on the screen, wholly on it."""

import unittest

import orve2e
import xscreen
from test_invoxa import LINES, TITLES, write_handoff

VERSION_CAPTION = " ミルカＱＺ　●入出荷／在庫管理ソフト　のバージョン情報"
QUIT_CAPTION = " システムを終了します"
VOUCHER_CAPTION = " 「伝票」 印刷"


class PlacementTest(unittest.TestCase):

    def installation(self, **kw):
        inst = orve2e.Installation(**kw)
        self.addCleanup(inst.close)
        return inst

    def assert_centred(self, display, proc, caption):
        window = display.wait_window(proc, caption)
        placed = {}

        def centred():
            # The frame, and with it the place, is settled shortly after the window shows.
            x, y, w, h = placed["frame"] = display.frame(window.wid)
            return (abs(2 * x + w - display.width) <= 2 and abs(2 * y + h - display.height) <= 2)

        try:
            orve2e.wait_until(centred, what="%r centred with its frame" % caption)
        except TimeoutError:
            pass  # reported below with the place it has
        x, y, w, h = placed["frame"]
        what = "%r framed at %s on %dx%d" % (caption, (x, y, w, h), display.width,
                                             display.height)
        self.assertGreaterEqual(x, 0, what)
        self.assertGreaterEqual(y, 0, what)
        self.assertLessEqual(x + w, display.width, what)
        self.assertLessEqual(y + h, display.height, what)
        # The frame, title bar included, centred to the pixel (odd sizes round).
        self.assertLessEqual(abs(2 * x + w - display.width), 2, what)
        self.assertLessEqual(abs(2 * y + h - display.height), 2, what)
        self.assertGreaterEqual(window.rect[1], 0, what)  # the title bar's contents below the top
        return window

    def check_programs(self, display):
        inst = self.installation()
        inst.add_partner("S001", "仕入先", supplier=True)
        inst.add_partner("K001", "得意先", customer=True)
        inst.add_staff("U001", "担当")
        inst.add_product("P001", "商品")

        master = inst.start("Master", display.env)
        self.assert_centred(display, master, orve2e.MASTER_CAPTION)
        inst.wait_reader_open(master)
        inst.scan("[B]")
        self.assert_centred(display, master, VERSION_CAPTION)
        inst.scan("[T]")
        inst.scan("[U]")
        self.assert_centred(display, master, QUIT_CAPTION)
        inst.scan("[P]")
        self.assertEqual(inst.wait_exit(master), 0)

        main = inst.start_main(display.env)
        window = self.assert_centred(display, main, orve2e.MAIN_CAPTION)
        placed = display.frame(window.wid)
        self.assertGreaterEqual(display.geometry(window.wid)[2], 1024)
        inst.wait_reader_open(main)
        # Every page, both stock filters ticked and cleared (each then shows its state in a
        # larger font), then the quit dialog, which opens once all of it has been done.
        for scan in ["[1]", "[2]", "[C]", "[D]", "[3]", "[4]", "[2]", "[D]", "[C]", "[0]",
                     "[U]"]:
            inst.scan(scan)
        display.wait_window(main, QUIT_CAPTION)
        self.assertEqual(display.frame(window.wid), placed, "Main's window kept its place")
        inst.scan("[P]")
        self.assertEqual(inst.wait_exit(main), 0)

        write_handoff(inst, [TITLES] + LINES)
        invoxa = inst.start("Invoxa", display.env)
        self.assert_centred(display, invoxa, VOUCHER_CAPTION)
        inst.terminate(invoxa)
        self.assertEqual(inst.boxes(), [])

    @unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
    def test_startup_box_with_a_long_value_lies_whole_on_the_screen(self):
        """A box shown before the program has a window, naming a value many screens long:
        centred on the screen and all of it on the screen."""
        with xscreen.Display() as display:
            inst = self.installation(reader=False, with_db=False)
            write_handoff(inst, [TITLES, ["B002", "ナット", "1" + "0" * 20000, "1", "個", "0",
                                          "0", ""]])
            invoxa = inst.start("Invoxa", dict(display.env, ORV_MSGBOX_LOG=""))
            self.assert_centred(display, invoxa, " 情報の取得エラー")
            inst.terminate(invoxa)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_with_a_window_manager(self):
        with xscreen.Display() as display:
            self.check_programs(display)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_without_a_window_manager(self):
        with xscreen.Display(wm=False) as display:
            self.check_programs(display)


if __name__ == "__main__":
    unittest.main()

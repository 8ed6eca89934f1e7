"""Boxes and keys on a real X display with a window manager, in one run of Main whose boxes
are really shown (no box log): the window behind a box that a scan opens shows what a full
repaint shows while the box is open; a question box takes the access keys Y and N of its
はい(Y) and いいえ(N); Enter on a focused button presses it (the receiving list's Enter chain
ends on 検索, and Enter there runs the search)."""

import unittest

import orve2e
import xscreen


class BoxScreenTest(xscreen.ScreenTestCase):

    def painted_pixels(self, wid):
        """The pixels of a window's own contents on the screen that are not black."""
        rect = self.display.geometry(wid.decode())
        if rect is None:
            return 0
        x0, y0, w, h = rect
        image = self.display.grab()
        return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                   if image.pixel(x, y) != (0, 0, 0))

    def receipt(self, inst, window, before, code, rows):
        """Scans a receipt; returns the window's shot once it shows the receipt and has been
        unlocked again (a stored scan locks it until its second has passed)."""
        inst.scan(code)
        inst.wait_for(lambda: inst.count("InpTB") == rows, what="receipt %d" % rows)
        return self.display.changed(window, before, "receipt %d shown, the window unlocked"
                                    % rows, xscreen.unlocked)

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_boxes_and_enter_in_main(self):
        inst = orve2e.Installation()
        self.addCleanup(inst.close)
        inst.add_base_data()
        inst.add_product("A0009", "商品九")
        main = inst.start_main(dict(self.display.env, ORV_MSGBOX_LOG=""))
        window = self.display.wait_window(main, orve2e.MAIN_CAPTION)
        inst.wait_reader_open(main)
        shot = self.display.settle(window)
        shot = self.receipt(inst, window, shot, "A0009", 1)
        shot = self.receipt(inst, window, shot, "A0009", 2)

        # A code that is not registered: while its box is open the window behind shows the
        # code and the locked look that a repaint shows.
        inst.scan("NOPE1")
        box = self.wait_box("未登録エラー")[0]
        orve2e.wait_until(lambda: self.painted_pixels(box) > 1000, what="the box painted")
        self.display.assert_repainted(self, window, shot, "the not-registered box opening")
        self.answer("未登録エラー", "Return")
        self.assertEqual(inst.count("InpTB"), 2)

        # The cancellation question of the current row: N keeps it, Y cancels it (and a box
        # says so).
        for key, rows in (("n", 2), ("y", 1)):
            inst.scan("[J]")
            self.answer("削除の確認", key)
            inst.wait_for(lambda: inst.count("InpTB") == rows, what="%d receipts" % rows)
            self.assertEqual(inst.count("InpTB"), rows)
        shot = self.display.assert_repainted(self, window, shot, "the cancellation done box")
        self.answer("削除の完了", "Return")

        # The receiving list: Enter on the empty code box moves to 検索, Enter there searches
        # and the receipt left shows.
        inst.scan("[3]")
        shot = self.display.settle(window)
        main_ids = [str(window.wid).encode()]
        self.key("Return", main_ids)
        shot = self.display.settle(window)
        self.key("Return", main_ids)
        self.display.assert_repainted(self, window, shot, "Enter on 検索")
        self.assertIsNone(main.poll())
        inst.terminate(main)


if __name__ == "__main__":
    unittest.main()

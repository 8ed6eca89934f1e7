"""After a box on a real X display the user types the correction at once: on Main's receiving
page an end month of 13 searched gives 日付エラー; closed with Enter, the month box has the
focus with its whole text selected, so 12 typed at once replaces it and the next 検索 finds the
period's row without a second error."""

import os
import unittest

import orve2e
import xscreen

NOW = "20240501100000"
TITLE = "日付エラー"
FOCUS = (0, 255, 255)
ROW = (192, 192, 192)


def bands(shot, colour):
    """The window rows that the colour crosses for a third of the window: a grid row."""
    x, y, w, h = shot.rect
    return [yy for yy in range(h) if shot.image.count_colour((x, y + yy, w, 1), colour) > w // 3]


def focused_box(shot):
    """(x0, y0, x1, y1) in the window of the cyan area of the focused control, or None."""
    x, y, w, h = shot.rect
    rows = [yy for yy in range(h) if shot.image.count_colour((x, y + yy, w, 1), FOCUS)]
    points = [(xx, yy) for yy in rows for xx in range(w) if shot.pixel(xx, yy) == FOCUS]
    if not points:
        return None
    x0, y0, bw, bh = xscreen.bounds(points)
    return x0, y0, x0 + bw - 1, y0 + bh - 1


def selected_pixels(shot, box):
    """Pixels inside `box` painted in a selection's colour: a saturated blue, neither the
    box's cyan nor the text's black."""
    x0, y0, x1, y1 = box
    return sum(1 for yy in range(y0, y1 + 1) for xx in range(x0, x1 + 1)
               if is_selection(shot.pixel(xx, yy)))


def is_selection(pixel):
    r, g, b = pixel
    return b > 150 and r < 120 and g < 200 and b - g > 30


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class BoxFocusScreenTest(xscreen.ScreenTestCase):

    def test_the_month_named_by_the_date_error_takes_the_typed_correction(self):
        inst = self.installation(now=NOW)
        inst.add_base_data()
        inst.add_product("P1", "品一")
        # Outside the period shown at the start (the business date alone), inside the one
        # the corrected end month gives.
        inst.insert("InpTB", [
            {"Code": "P1", "Name": "品一", "NyuSuu": "0000001", "NyuPrice": "0000100",
             "NyuNebiki": "0000000", "Henkyaku": "0000000", "NyuDate": "20240615",
             "NyuTime": "080000", "Bikou": "", "InpDate": "20240615080000", "UpdDate": ""}])
        script = os.path.join(inst.tmp, "month.ui")
        with open(script, "w", encoding="utf-8") as f:
            f.write("set txtNmm_T 13\nclick cmdNKensaku\n")
        main = inst.start_main(dict(self.display.env, ORV_MSGBOX_LOG="", ORV_UI_SCRIPT=script))
        window = self.display.wait_window(main, orve2e.MAIN_CAPTION)
        main_ids = [str(window.wid).encode()]

        self.answer(TITLE, "Return")
        orve2e.wait_until(lambda: self.focused() in main_ids, what="Main focused")
        shot = self.display.settle(window, accept=focused_box, what="the month box focused")
        shot = self.display.assert_repainted(self, window, shot, "the box closed",
                                             changes=False)
        self.assertFalse(bands(shot, ROW) or bands(shot, FOCUS), "a row before the search")
        box = focused_box(shot)
        # Two digits selected fill a good part of the box's height over their width.
        self.assertGreater(selected_pixels(shot, box), 60,
                           "the month's text is not selected: %s"
                           % self.display.keep(shot, "month-not-selected"))

        self.key("1", main_ids)
        self.display.key("2")
        shot = self.display.settle(window, accept=lambda s: selected_pixels(s, box) < 10,
                                   what="the typed month")
        self.display.assert_repainted(self, window, shot, "12 typed", changes=False)
        # Enter to the end day, Enter to 検索, Enter presses it.
        self.display.key("Return")
        self.display.key("Return")
        self.display.key("Return")

        def searched():
            if self.box_ids(TITLE):
                return "error"
            shot = self.display.shot(window)
            return "row" if bands(shot, ROW) or bands(shot, FOCUS) else None
        self.assertEqual(orve2e.wait_until(searched, what="the search's outcome"), "row")
        self.assertFalse(self.box_ids(TITLE))
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

"""A grid cell being edited on a real display: Master's product name of 60 characters, opened
and End pressed, shows its end beside the caret at the grid's right edge; the editor stays
inside the grid and its text scrolls."""

import unittest

import orve2e
import xscreen

FOCUS = (0, 255, 255)
# Thin strokes, and three black squares at the end: the end shows as a block of ink. The
# name is wider than the grid from its column on.
NAME = "一" * 57 + "■■■"


def cyan_band(shot):
    """The window rows (y) of the grid's cyan current row."""
    x, y, w, h = shot.rect
    return [yy for yy in range(h) if shot.image.count_colour((x, y + yy, w, 1), FOCUS) > w // 3]


def dark(pixel):
    return sum(pixel) < 200


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class GridEditScreenTest(xscreen.ScreenTestCase):

    def test_a_long_name_scrolls_to_its_caret(self):
        self.assertEqual(len(NAME), 60)
        inst = self.installation()
        inst.add_product("P1", NAME)
        master, window = self.start_shown(inst, "Master", orve2e.MASTER_CAPTION)
        shot = self.display.settle(window)
        # The product comes into the list with the cursor on its name, the row cyan.
        inst.scan("P1")
        shot = self.display.settle(window, accept=cyan_band, what="the product listed")
        band = cyan_band(shot)
        top, bottom = band[0] + 2, band[-1] - 1
        ids = [str(window.wid).encode()]
        self.key("F2", ids)
        self.key("End", ids)
        shot = self.display.assert_repainted(self, window, shot, "End in the name")
        # The editor covers the row from the name on: its last ink is the caret or the last
        # square, with the squares just left of it.
        ink = [xx for xx in range(shot.rect[2])
               if any(dark(shot.pixel(xx, yy)) for yy in range(top, bottom))]
        where = self.display.keep(shot, "name-end") if not ink else None
        self.assertTrue(ink, "no text in the edited row: %s" % where)
        last = ink[-1]
        squares = sum(1 for xx in range(max(0, last - 40), last + 1)
                      for yy in range(top, bottom) if dark(shot.pixel(xx, yy)))
        if squares < 150:
            self.fail("the name's end is out of sight (%d dark pixels before x %d): %s"
                      % (squares, last, self.display.keep(shot, "name-end")))
        self.key("Escape", ids)
        inst.scan("[U]")
        inst.scan("[P]")
        self.assertEqual(inst.wait_exit(master), 0)


if __name__ == "__main__":
    unittest.main()

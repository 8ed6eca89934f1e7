"""Master's main window on a real display: its own buttons stand where its form table puts
them, and after キャンセル at 「変更されています」 the user is on the products grid, its
current row alone cyan, and the arrow keys move that row at once."""

import unittest

import orve2e
import xscreen

GREEN = (0xCC, 0xFF, 0xCC)  # the window's background
CYAN = (0x00, 0xFF, 0xFF)   # the focused grid's current row

# The window's own buttons: left, top, width and height in twips (15 to a pixel).
BUTTONS = [("CmdVer", 9390, 105, 2235, 465), ("cmdMirk", 690, 7680, 3750, 555),
           ("CmdBkUp", 5235, 7680, 1920, 555), ("CmdEnd", 9930, 7680, 1755, 555)]
SLACK = 1  # pixels a rounding may move an edge


def spans(flags):
    """The runs [i0, i1) of indexes whose flag is true."""
    out, start = [], None
    for i, flag in enumerate(list(flags) + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            out.append((start, i))
            start = None
    return out


def runs(shot, y, background):
    """The runs [x0, x1) of row y of the window whose pixels are not `background`."""
    return spans(shot.pixel(x, y) != background for x in range(shot.rect[2]))


def cyan_bands(shot):
    """The runs [y0, y1) of rows most of whose width, sampled, is cyan."""
    xs = range(20, shot.rect[2] - 20, 8)
    return spans(sum(shot.pixel(x, y) == CYAN for x in xs) > len(xs) // 2
                 for y in range(shot.rect[3]))


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class MasterWindowScreenTest(xscreen.ScreenTestCase):

    def test_buttons_at_their_places_and_the_grid_kept_after_cancel(self):
        inst = self.installation(answers=["cancel"])
        inst.add_product("P1", "一")
        inst.add_product("P2", "二")
        master = inst.start("Master", self.display.env)
        window = self.display.wait_window(master, orve2e.MASTER_CAPTION)
        inst.wait_reader_open(master)
        shot = self.display.settle(window)

        for name, left, top, width, height in BUTTONS:
            x0, y0, x1, y1 = left // 15, top // 15, (left + width) // 15, (top + height) // 15
            middle = runs(shot, (y0 + y1) // 2, GREEN)
            face = [r for r in middle if abs(r[0] - x0) <= SLACK]
            if not (face and abs(face[0][1] - x1) <= SLACK):
                self.fail("%s spans %s of row %d, not %d..%d; %s"
                          % (name, middle, (y0 + y1) // 2, x0, x1,
                             self.display.keep(shot, "buttons")))
            # Nothing of it above or below its place.
            for y in (y0 - 1 - SLACK, y1 + SLACK):
                inside = [r for r in runs(shot, y, GREEN) if r[0] < x1 - 2 and r[1] > x0 + 2]
                self.assertEqual(inside, [], "%s reaches row %d" % (name, y))

        # A name edited in the grid, then a page switch answered キャンセル.
        inst.scan("P*")
        inst.scan("P1")
        shot = self.display.assert_repainted(self, window, shot, "P1 found in the list")
        inst.scan("{X}{TAB}")
        shot = self.display.assert_repainted(self, window, shot, "the name edited")
        inst.scan("[2]")
        inst.wait_box("基本情報 登録")
        shot = self.display.assert_repainted(self, window, shot, "キャンセル", changes=False)
        bands = cyan_bands(shot)
        if len(bands) != 1:
            self.fail("cyan rows %s; %s" % (bands, self.display.keep(shot, "cancel")))
        # The keys reach the grid at once: Down makes the next row current and cyan.
        self.display.run("xdotool", "key", "Down")
        shot = self.display.assert_repainted(self, window, shot, "Down")
        moved = cyan_bands(shot)
        if len(moved) != 1:
            self.fail("cyan rows %s; %s" % (moved, self.display.keep(shot, "down")))
        pitch = moved[0][0] - bands[0][0]
        self.assertTrue(0 < pitch <= 2 * (bands[0][1] - bands[0][0]),
                        "the cyan row went from %s to %s" % (bands, moved))
        self.assertEqual([b["title"] for b in inst.boxes()], ["基本情報 登録"])
        inst.terminate(master)


if __name__ == "__main__":
    unittest.main()

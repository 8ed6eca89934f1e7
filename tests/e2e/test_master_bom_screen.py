"""Master's bill-of-materials page on a real display: a source without links leaves the list
empty with the focus in it, and a black frame around the list shows where the focus is; Tab
passes the focus on, and the frame goes."""

import unittest

import orve2e
import xscreen

CYAN = (0x00, 0xFF, 0xFF)
LONG = 300  # pixels: a frame line around the list, far longer than any stroke of text


def dark(rgb):
    return max(rgb) < 40


def dark_runs(shot, y):
    """The runs [x0, x1) of row y of the window, LONG pixels or longer, that are dark."""
    out, start = [], None
    width = shot.rect[2]
    for x in range(width + 1):
        on = x < width and dark(shot.pixel(x, y))
        if on and start is None:
            start = x
        elif not on and start is not None:
            if x - start >= LONG:
                out.append((start, x))
            start = None
    return out


def frame(shot):
    """The rectangle (x0, y0, x1, y1) drawn by a dark line all round, or None: a long dark run
    at the top and one at the bottom over the same columns, joined by dark columns at both
    ends."""
    lines = [(y, run) for y in range(shot.rect[3]) for run in dark_runs(shot, y)]
    for i, (top, run) in enumerate(lines):
        for bottom, other in lines[i + 1:]:
            if other != run or bottom - top < 20:
                continue
            x0, x1 = run
            sides = all(dark(shot.pixel(x0, y)) and dark(shot.pixel(x1 - 1, y))
                        for y in range(top, bottom + 1))
            if sides:
                return x0, top, x1, bottom
    return None


def cyan_pixels(shot):
    return shot.image.count_colour(shot.rect, CYAN)


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class MasterBomScreenTest(xscreen.ScreenTestCase):

    def test_an_empty_list_with_the_focus_is_framed(self):
        inst = self.installation()
        inst.add_product("A", "完成品一")
        master, window = self.start_shown(inst, "Master", orve2e.MASTER_CAPTION)
        shot = self.display.settle(window)

        inst.scan("[1]")
        shot = self.display.assert_repainted(self, window, shot, "the page switch")
        if frame(shot) is not None or cyan_pixels(shot) == 0:
            self.fail("the focused code box is cyan, nothing framed: "
                      + self.display.keep(shot, "code-box"))

        # A source without links: the empty list takes the focus, and nothing is cyan.
        inst.scan("A")
        shot = self.display.assert_repainted(self, window, shot, "the source chosen")
        around = frame(shot)
        if around is None:
            self.fail("no frame around the empty list: " + self.display.keep(shot, "empty"))
        x0, y0, x1, y1 = around
        self.assertGreater(x1 - x0, LONG)
        self.assertGreater(y1 - y0, 100, "the frame surrounds the list, not one line")
        if cyan_pixels(shot) != 0:
            self.fail("only the frame shows the focus: " + self.display.keep(shot, "cyan"))

        # Tab passes the focus on from the empty list; its frame goes.
        self.display.run("xdotool", "key", "Tab")
        shot = self.display.assert_repainted(self, window, shot, "Tab")
        if frame(shot) is not None or cyan_pixels(shot) == 0:
            self.fail("the next control is cyan, the frame gone: "
                      + self.display.keep(shot, "tab"))
        self.assertEqual(inst.boxes(), [])
        inst.terminate(master)


if __name__ == "__main__":
    unittest.main()

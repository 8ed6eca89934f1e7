"""Master's staff page on a real display: its list frame, its grid and its bottom frames stand
at the margins of the partners page, so no frame loses its left or right border and the grid
keeps off the page's edge."""

import os
import unittest

import orve2e
import xscreen

STRIP = 24  # pixels at each side: the page's margin, the frame's border and the grid's edge


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class StaffFramesTest(unittest.TestCase):

    def test_staff_page_frames_at_the_partners_margins(self):
        display = xscreen.Display()
        self.addCleanup(display.close)
        inst = orve2e.Installation()
        master = inst.start("Master", display.env)
        self.addCleanup(inst.close_after, master)
        window = display.wait_window(master, orve2e.MASTER_CAPTION)
        inst.wait_reader_open(master)
        shot = display.settle(window)
        shots = {}
        for page in ("2", "3"):
            inst.scan("[%s]" % page)
            shot = display.assert_repainted(self, window, shot, "page %s" % page)
            shots[page] = shot
        if os.environ.get("ORV_KEEP_GRABS"):
            for page, s in shots.items():
                display.keep(s, "page-%s" % page)
        height = window.rect[3]
        strip = STRIP * shots["2"].image.bpp  # a row's bytes
        # Rows through the list frame, the grid's empty area and the bottom frames.
        for y in (height * 30 // 100, height * 50 // 100, height * 80 // 100):
            partners, staff = shots["2"].row(y), shots["3"].row(y)
            self.assertTrue(staff[:strip] == partners[:strip], "left edge at y=%d" % y)
            self.assertTrue(staff[-strip:] == partners[-strip:], "right edge at y=%d" % y)


if __name__ == "__main__":
    unittest.main()

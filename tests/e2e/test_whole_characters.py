"""Characters the IPA fonts lack (𠮷, common in family names) are drawn, on a real X display
and on paper, by the fallback font the installed font aliases name after the IPA fonts.

On screen the product list shows one product's name twice: first as U+10FFFD, which no font
has (the missing-glyph box), then, after another program renamed it and a search, as 𠮷.
Only the name's cell changes between the two shots: a 𠮷 drawn as the same box would change
nothing."""

import glob
import os
import shutil
import subprocess
import unittest

import orve2e
import xscreen

KICHI = "\U00020BB7"  # 𠮷
NO_GLYPH = "\U0010FFFD"  # a private-use character no font draws
FALLBACK = "VL-Gothic"  # the PostScript name of VL Gothic and VL PGothic starts so


def install_font_aliases(inst):
    """exe/fonts.conf, as the installation lays it down."""
    shutil.copy(os.path.join(orve2e.SOURCE_DIR, "install", "fonts.conf"),
                os.path.join(inst.orvpath, "exe", "fonts.conf"))


def rename(inst, code, name):
    con = inst.connect()
    try:
        with con:
            con.execute("UPDATE Master SET Name=? WHERE Code=?", (name, code))
    finally:
        con.close()


def ink(shot, rect):
    """Dark pixels in rect (x, y, width, height) of the window."""
    x0, y0, w, h = rect
    return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w)
               if sum(shot.pixel(x, y)) < 300)


class ScreenTest(xscreen.ScreenTestCase):

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_a_name_beyond_the_basic_plane_is_drawn_not_boxed(self):
        inst = self.installation()
        install_font_aliases(inst)
        inst.add_product("P1", NO_GLYPH)
        master = inst.start("Master", self.display.env)
        window = self.display.wait_window(master, orve2e.MASTER_CAPTION)
        inst.wait_reader_open(master)
        shot = self.display.settle(window)
        inst.scan("P*")
        boxed = self.display.assert_repainted(self, window, shot, "listing P1")
        rename(inst, "P1", KICHI)
        inst.scan("P*")  # searched again
        try:
            drawn = self.display.settle(
                window, accept=lambda s: not xscreen.only_caret(xscreen.difference(boxed, s)),
                what="the list showing the new name")
        except TimeoutError as e:
            self.fail("𠮷 shows as the same box as a character no font has: %s, %s"
                      % (self.display.keep(boxed, "boxed"), self.display.keep(e.args[1], "kichi")))
        # The list fills the window's upper half; the code box below may blink its caret.
        changed = [p for p in xscreen.difference(boxed, drawn) if p[1] < boxed.rect[3] // 2]
        self.assertTrue(changed)
        where = xscreen.bounds(changed)
        if where[2] >= 40:
            self.fail("more than the one character's cell changed: %s, %s"
                      % (self.display.keep(boxed, "boxed"), self.display.keep(drawn, "kichi")))
        # The glyph has more ink than the box's outline.
        self.assertGreater(ink(drawn, where), ink(boxed, where))
        self.assertEqual(inst.boxes(), [])
        inst.scan("[U]")
        inst.scan("[P]")
        self.assertEqual(inst.wait_exit(master), 0)


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class PrintTest(unittest.TestCase):

    def test_the_stock_list_prints_the_character(self):
        inst = orve2e.Installation(now="20240415120000")
        self.addCleanup(inst.close)
        install_font_aliases(inst)
        print_dir = os.path.join(inst.tmp, "pdf")
        os.makedirs(print_dir)
        inst.add_base_data()
        inst.add_product("K001", KICHI + "野家")
        inst.set_stock({"K001": "5"})
        main = inst.start_main({"ORV_PRINT_DIR": print_dir})
        inst.wait_reader_open(main)
        for scan in ["[2]", "K*", "[F]", "[P]"]:
            inst.scan(scan)
        [pdf] = inst.wait_for(lambda: glob.glob(os.path.join(print_dir, "*.pdf")),
                              what="the printed stock list")
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True,
                              capture_output=True).stdout.decode()
        # The PDF's text layer leaves characters beyond the basic plane out (a limit of the
        # writer's text map, not of what is drawn): the fonts embedded show who drew it.
        self.assertIn("K001", text)
        self.assertIn("野家", text)
        fonts = subprocess.run(["pdffonts", pdf], check=True,
                               capture_output=True).stdout.decode()
        embedded = [line for line in fonts.splitlines() if FALLBACK in line]
        self.assertTrue(embedded, "no fallback font in the PDF:\n" + fonts)
        self.assertTrue(any(" yes " in line for line in embedded), fonts)
        self.assertIn("IPA", fonts, "ordinary text stays in the IPA font")
        self.assertEqual(inst.boxes(), [])
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

"""Invoxa's total box on a real X display with a window manager: a total of fourteen whole
digits and ten decimals shows whole at the box's place, as loaded and after a line went beyond
its cell and came back by two recomputations, and the window shows what a full repaint shows.

A box that cuts the total loses its leading digits: two totals that differ only in their first
digit then look the same. Whole, they differ, and only at the box's left."""

import os
import unittest

import orve2e
import xscreen
from test_invoxa import NOW, TITLES, set_print_ini, write_handoff
from test_invoxa_figures import HUGE, TENTHS

VOUCHER_CAPTION = " 「伝票」 印刷"
# lblTotal in the window: the frame of the items at (90, 3795) twips, the box at (6500, 3045)
# in it, 2700 x 300 twips.
TOTAL_BOX = (439, 456, 180, 20)
# Takes 10,000,000,000,000 off the total: 99,999,... becomes 89,999,...
MINUS_TEN_TRILLION = ["M1", "値引分", "-10000000", "1000000", "個", "0", "0", ""]
BEYOND_AND_BACK = ["set txtTax_Rate 1", "click cmdCalTaxGoukei",
                   "set txtTax_Rate 0", "click cmdCalTaxGoukei"]


def box_pixels(shot):
    x0, y0, w, h = TOTAL_BOX
    return [[shot.pixel(x, y) for x in range(x0, x0 + w)] for y in range(y0, y0 + h)]


def differing_columns(a, b):
    """The columns of the total box in which two shots differ."""
    pa, pb = box_pixels(a), box_pixels(b)
    return sorted({x for ra, rb in zip(pa, pb) for x, (p, q) in enumerate(zip(ra, rb)) if p != q})


@unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
class InvoxaFiguresScreenTest(xscreen.ScreenTestCase):

    def show_voucher(self, lines, script=(), answers=()):
        """Invoxa over `lines` at 0 % tax, its UI script run: the process and its window."""
        inst = self.installation(reader=False, with_db=False, now=NOW, answers=list(answers))
        set_print_ini(inst, {("Rpt_Tax", "ParTax"): "0"})
        write_handoff(inst, [TITLES] + lines)
        env = dict(self.display.env)
        if script:
            path = os.path.join(inst.tmp, "script.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(script) + "\n")
            env["ORV_UI_SCRIPT"] = path
        proc = inst.start("Invoxa", env)
        return inst, proc, self.display.wait_window(proc, VOUCHER_CAPTION)

    def test_the_huge_total_shows_whole(self):
        inst, proc, window = self.show_voucher([HUGE, TENTHS])
        loaded = self.display.settle(window)
        inst.terminate(proc)

        # The same voucher, a line taken beyond its cell and back: the total box shows the
        # same total as at the load, and the screen what a full repaint shows.
        inst, proc, window = self.show_voucher([HUGE, TENTHS], BEYOND_AND_BACK, ["yes", "yes"])
        recomputed = self.display.assert_repainted(self, window, loaded,
                                                   "a line beyond its cell and back")
        self.assertEqual([b["title"] for b in inst.boxes()], ["再計算の確認"] * 2)
        self.assertNotIn("UI script", inst.output(proc))
        self.assertEqual(differing_columns(loaded, recomputed), [],
                         "the total box as loaded and after the recomputations: %s, %s"
                         % (self.display.keep(loaded, "loaded"),
                            self.display.keep(recomputed, "recomputed")))
        inst.terminate(proc)

        # Only the first digit differs: the box shows it, at its left.
        inst, proc, window = self.show_voucher([HUGE, TENTHS, MINUS_TEN_TRILLION])
        other = self.display.settle(window)
        inst.terminate(proc)
        columns = differing_columns(recomputed, other)
        where = "shots %s and %s" % (self.display.keep(recomputed, "total-99"),
                                     self.display.keep(other, "total-89"))
        self.assertTrue(columns, "the leading digit is not on the screen; " + where)
        self.assertLess(max(columns), TOTAL_BOX[2] // 2,
                        "the totals differ beyond their first digit; " + where)


if __name__ == "__main__":
    unittest.main()

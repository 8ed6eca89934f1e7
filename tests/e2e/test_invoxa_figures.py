"""Invoxa's long figures through the recomputations a user makes: a total of fourteen whole
digits and ten decimals, a line that goes beyond its cell at one tax rate and comes back at
another, and the voucher printed afterwards with every figure whole, as the screen shows it.
What the screen shows of them is test_invoxa_figures_screen.py's."""

import unittest

import orve2e
import test_invoxa_amounts
from test_invoxa import NOW, TITLES, set_print_ini, write_handoff

OVER = "（桁落ち）"
# 999,999,999 x 99,999.98 at 0 % is 99,999,979,900,000.02; at 1 % the tax of 9,999,999 a unit
# takes the line beyond the amount cell. 0.55555 x 0.55555 has ten decimals.
HUGE = ["H1", "大口", "999999999", "99999.98", "個", "0", "0", ""]
TENTHS = ["H2", "小口", "0.55555", "0.55555", "個", "0", "0", ""]
HUGE_AMOUNT = "99,999,979,900,000.02"
TENTHS_AMOUNT = "0.3086358025"
TOTAL = "99,999,979,900,000.3286358025"
RECOMPUTE = "再計算の確認"


@unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
class InvoxaFiguresTest(unittest.TestCase):

    # Invoxa run with a UI script to its end, and its one PDF read back.
    run_invoxa = test_invoxa_amounts.InvoxaAmountsTest.run_invoxa
    printed = test_invoxa_amounts.InvoxaAmountsTest.printed

    def print_after(self, inst, script):
        """The text Invoxa prints after the UI script's steps."""
        text = self.printed(self.run_invoxa(inst, script + ["click cmdPrint", "click CmdOK",
                                                            "click CmdEnd"]))
        self.assertNotIn("UI script", self.output)
        return text

    def test_figures_print_whole_after_a_line_went_beyond_and_came_back(self):
        recompute = ["click cmdCalTaxGoukei"]
        cases = [  # the steps before printing, the recomputations they ask
            ("as loaded", [], 0),
            ("beyond and back", ["set txtTax_Rate 1"] + recompute +
             ["set txtTax_Rate 0"] + recompute, 2),
        ]
        for name, steps, questions in cases:
            with self.subTest(name), orve2e.Installation(
                    reader=False, with_db=False, now=NOW, answers=["yes"] * questions) as inst:
                set_print_ini(inst, {("Rpt_Tax", "ParTax"): "0"})
                write_handoff(inst, [TITLES, HUGE, TENTHS])
                text = self.print_after(inst, steps)
                self.assertEqual([b["title"] for b in inst.boxes()], [RECOMPUTE] * questions)
                # Each line and the total on the invoice and its copy.
                for printed in ["大口99,999.98個999,999,999%s\n" % HUGE_AMOUNT,
                                "小口0.55555個0.55555%s\n" % TENTHS_AMOUNT, TOTAL + "\n"]:
                    self.assertEqual(text.count(printed), 2, "%s in\n%s" % (printed, text))
                self.assertNotIn(OVER, text)

    def test_a_line_beyond_its_cell_prints_as_overflow_beside_whole_figures(self):
        with orve2e.Installation(reader=False, with_db=False, now=NOW,
                                 answers=["yes"]) as inst:
            set_print_ini(inst, {("Rpt_Tax", "ParTax"): "0"})
            write_handoff(inst, [TITLES, HUGE, TENTHS])
            text = self.print_after(inst, ["set txtTax_Rate 1", "click cmdCalTaxGoukei"])
            self.assertEqual([b["title"] for b in inst.boxes()], [RECOMPUTE])
            self.assertEqual(text.count("小口0.55555個0.55555%s\n" % TENTHS_AMOUNT), 2, text)
            self.assertEqual(text.count(OVER), 4, text)  # the line and the total, twice


if __name__ == "__main__":
    unittest.main()

"""Units print whole on every voucher layout, read back from the PDFs: units handed over longer
than the six bytes the voucher's unit cell takes typed (カートン once printed as カート), and
longer than the six characters the products page takes, stored by another program. Each
prints whole and inside its box, smaller where the box needs it."""

import os
import re
import subprocess
import unittest

import mainrun
import orve2e
from test_handoff import customer_installation, shipment
from test_invoxa import NOW, TITLES, print_script, print_voucher, set_print_ini, write_handoff

UNITS = ["個", "カートン", "ケース入り箱", "ケース入り大箱箱", "ｹｰｽ入り大箱箱ﾎﾎ"]
WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">'
                  r'([^<]*)</word>')

# Each run: the voucher screen's paper, character size and sets, the copies of each unit it
# prints (an A4 sheet carries two copies, a continuous form one) and the unit cells' left and
# right edges on its layouts, in twips (the column's cells of all its layouts and copies).
RUNS = [
    ("A4 plain, small", {"PrinterOpt": "1", "OutLine": "1", "FontPich": "小"}, 4, 6315, 6900),
    ("A4 plain, big", {"PrinterOpt": "1", "OutLine": "1", "FontPich": "大"}, 4, 6300, 6885),
    ("A4 preprinted, small", {"PrinterOpt": "1", "OutLine": "0", "FontPich": "小"}, 4, 6360, 6945),
    ("A4 preprinted, big", {"PrinterOpt": "1", "OutLine": "0", "FontPich": "大"}, 4, 6345, 6960),
    ("continuous, small", {"PrinterOpt": "0", "FontPich": "小"}, 1, 5505, 6090),
    ("continuous, big", {"PrinterOpt": "0", "FontPich": "大"}, 1, 5415, 6000),
]


def unit_words(pdf):
    """Every printed word that is one of UNITS, or a piece of one, on all pages: (text, left,
    right, top) in twips. Pieces of one unit (a font change may part a word) are joined."""
    html = subprocess.run(["pdftotext", "-bbox", pdf, "-"], check=True,
                          capture_output=True).stdout.decode("utf-8")
    words = []
    for page in html.split("<page ")[1:]:
        joined = []
        for m in WORD.finditer(page):
            left, top, right = (round(float(m.group(k)) * 20) for k in (1, 2, 3))
            text = m.group(4)
            last = joined[-1] if joined else None
            if last and abs(last[3] - top) < 40 and 0 <= left - last[2] < 20 and \
                    any(u.startswith(last[0] + text) for u in UNITS):
                joined[-1] = (last[0] + text, last[1], right, last[3])
            elif any(u.startswith(text) for u in UNITS) and text:
                joined.append((text, left, right, top))
        words += [w for w in joined if w[0] in UNITS]
    return words


def assert_units_printed(test, pdf, copies, box_left, box_right):
    words = unit_words(pdf)
    for unit in UNITS:
        found = [w for w in words if w[0] == unit]
        test.assertEqual(len(found), copies, "%s printed whole: %s" % (unit, words))
        for _text, left, right, _top in found:
            # pdftotext rounds to the hundredth of a point: a twip either way.
            test.assertGreaterEqual(left, box_left - 1, unit)
            test.assertLessEqual(right, box_right + 1, unit)


@unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
class VoucherUnitPrintTest(unittest.TestCase):

    def test_every_layout_prints_each_unit_whole_inside_its_box(self):
        for what, options, copies, box_left, box_right in RUNS:
            with self.subTest(what), orve2e.Installation(
                    reader=False, with_db=False, now=NOW) as inst:
                values = {("Rpt_Date", "DenpyouNum"): "", ("Rpt_Opt", "Sheet1Opt"): "1",
                          ("Rpt_Opt", "Sheet2Opt"): "1"}
                values.update({("Rpt_Opt", k): v for k, v in options.items()})
                set_print_ini(inst, values)
                write_handoff(inst, [TITLES] + [["P%d" % n, "品", "100", "1", unit, "0", "0", ""]
                                                for n, unit in enumerate(UNITS)])
                out = os.path.join(inst.tmp, "pdf")
                os.makedirs(out)
                proc = print_voucher(inst, out)
                self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
                self.assertEqual(inst.boxes(), [])
                assert_units_printed(self, os.path.join(out, "Invoxa-0001.pdf"), copies,
                                     box_left, box_right)


@unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Invoxa"),
                     "Main or Invoxa is not built")
class HandedOverUnitTest(mainrun.MainRunTest):
    """Main lists a unit of eight characters that another program stored, hands it to the
    voucher it starts, and the voucher prints it whole on both copies."""

    def setUp(self):
        self.inst = customer_installation()
        inst = self.inst
        rows = []
        for n, unit in enumerate(["ケース入り大箱箱", "カートン"]):
            code = "P00%d" % (n + 1)
            inst.add_product(code, "品%d" % n, Unit=unit)
            row = shipment(code, "品%d" % n, "0000002", "0000100", "C001", "00000%d" % n)
            row["Unit"] = unit
            rows.append(row)
        inst.insert("OutTB", rows)
        set_print_ini(inst, {("Rpt_Tax", "ParTax"): "0", ("Rpt_Date", "DenpyouNum"): "",
                             ("Rpt_Opt", "PrinterOpt"): "1", ("Rpt_Opt", "Sheet1Opt"): "1",
                             ("Rpt_Opt", "Sheet2Opt"): "0", ("Rpt_Opt", "OutLine"): "1",
                             ("Rpt_Opt", "FontPich"): "大"})
        # The real voucher program, started by Main, prints through a script and notes its
        # exit status.
        self.pdfs = os.path.join(inst.tmp, "pdf")
        os.makedirs(self.pdfs)
        script = print_script(inst)
        self.exit = os.path.join(inst.tmp, "invoxa.exit")
        exe = os.path.join(inst.orvpath, "exe", "Invoxa")
        os.remove(exe)
        with open(exe, "w") as f:
            f.write("#!/bin/sh\nORV_UI_SCRIPT='%s' ORV_PRINT_DIR='%s' '%s'\necho $? > '%s'\n"
                    % (script, self.pdfs, orve2e.built_program("Invoxa"), self.exit))
        os.chmod(exe, 0o755)
        self.run_main()

    def test_a_long_unit_is_handed_over_and_printed_whole(self):
        inst = self.inst
        inst.scan("[4]")
        inst.scan("#C001#")
        inst.scan("[E]")
        inst.scan("[G]")
        inst.wait_for(lambda: orve2e.read_lines(self.exit), what="the voucher")
        self.assertEqual(orve2e.read_lines(self.exit), ["0"])
        self.assertEqual(inst.boxes(), [])
        with open(os.path.join(inst.orvpath, "Ini", "FileCsv.csv"), "rb") as f:
            self.assertIn(",ケース入り大箱箱,".encode("cp932"), f.read())
        pdf = os.path.join(self.pdfs, "Invoxa-0001.pdf")
        words = unit_words(pdf)
        for unit in ["ケース入り大箱箱", "カートン"]:
            self.assertEqual([w[0] for w in words].count(unit), 2, words)
        for _unit, left, right, _top in words:
            self.assertGreaterEqual(left, 6300 - 1)
            self.assertLessEqual(right, 6885 + 1)
        inst.quit_main(self.main)


if __name__ == "__main__":
    unittest.main()

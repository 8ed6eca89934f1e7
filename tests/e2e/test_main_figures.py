"""Movements whose quantity has decimals, stored or just scanned, saved again from the reader
after only their price was edited: the stock does not move, however often the row is saved."""

import unittest

import orve2e

NOW = "20240501100000"
ROUNDS = 3


def titles(inst):
    return [b["title"] for b in inst.boxes()]


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class FiguresTest(unittest.TestCase):

    def test_saving_an_untouched_decimal_quantity_keeps_the_stock(self):
        # page, table, product, stored quantity
        cases = [("[0]", "InpTB", "HALF", "0000000.5"),
                 ("[1]", "OutTB", "TWOHALF", "0000002.5")]
        with orve2e.Installation(now=NOW, answers=["yes", "ok"] * (ROUNDS * 2 + 1)) as inst:
            inst.add_partner("S001", "仕入先一", supplier=True)
            inst.add_partner("C001", "得意先一", customer=True)
            inst.add_staff("T001", "担当一")
            inst.add_product("SCAN", "SCAN", NyuSuu="0.5")  # received half a unit a scan
            for _, table, code, quantity in cases:
                inst.add_product(code, code)
                inst.set_stock({code: "10"})
                prefix = "Nyu" if table == "InpTB" else "Syu"
                inst.insert(table, [{
                    "Code": code, "Name": code, prefix + "Suu": quantity,
                    prefix + "Price": "0000100", prefix + "Nebiki": "0000000",
                    prefix + "Date": NOW[:8], prefix + "Time": "090000",
                    "InpDate": NOW[:8] + "090000", "UpdDate": NOW[:8] + "090000"}])
            main = inst.start_main()
            inst.wait_reader_open(main)
            saved = 0
            for page, table, code, quantity in cases:
                inst.scan(page)
                for price in ["200", "300", "400"][:ROUNDS]:
                    inst.scan("[E]")  # search again: row 1, quantity cell active
                    inst.scan("{LEFT}" + "".join("{%s}" % c for c in price) + "{ENTER}")
                    inst.scan("[I]")
                    saved += 1
                    inst.wait_for(lambda: titles(inst).count("更新の完了") == saved,
                                  what="update %d" % saved)
                    prefix = "Nyu" if table == "InpTB" else "Syu"
                    self.assertEqual(
                        inst.query("SELECT %sPrice, %sSuu FROM %s" % (prefix, prefix, table)),
                        [(price.rjust(7, "0"), quantity)])
                    self.assertEqual(
                        inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code=?", (code,)),
                        [("10",)], "%s after saving %s" % (code, price))
            # A scanned receipt of half a unit: its row shows 0.5 and saves without a change.
            inst.scan("[0]")
            inst.scan("SCAN")
            inst.wait_for(lambda: inst.count("InpTB") == 2, what="the scanned receipt")
            self.assertEqual(
                inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='SCAN'"), [("0.5",)])
            inst.scan("{LEFT}{5}{0}{0}{ENTER}")
            inst.scan("[I]")
            inst.wait_for(lambda: titles(inst).count("更新の完了") == saved + 1,
                          what="the scanned row's update")
            self.assertEqual(
                inst.query("SELECT NyuPrice, NyuSuu FROM InpTB WHERE Code='SCAN'"),
                [("0000500", "0000000.5")])
            self.assertEqual(
                inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='SCAN'"), [("0.5",)])
            self.assertEqual(titles(inst), ["更新の確認", "更新の完了"] * (ROUNDS * 2 + 1))
            self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

"""Keys that reach Main's boxes and grid: Tab leaves a period box, and one keystroke scan from
the reader that edits two cells of a searched receiving grid reaches both cells before the
update scanned right behind it."""

import os
import unittest

import orve2e

NOW = "20240501100000"


def receipt(stamp):
    return {"Code": "P001", "Name": "商品一", "NyuSuu": "0000005", "NyuPrice": "0000100",
            "NyuNebiki": "0000000", "Henkyaku": "0000000", "NyuDate": stamp[:8],
            "NyuTime": stamp[8:], "Unit": "個", "Bikou": "", "InpDate": stamp, "UpdDate": stamp}


def titles(inst):
    return [b["title"] for b in inst.boxes()]


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class ScanKeysTest(unittest.TestCase):

    def test_one_scan_that_edits_two_cells_of_a_searched_grid_reaches_both(self):
        with orve2e.Installation(now=NOW, answers=["yes", "ok"]) as inst:
            inst.add_base_data()
            inst.set_stock({"P001": "100"})
            inst.insert("InpTB", [receipt("20240501090000"), receipt("20240501080000")])
            main = inst.start_main()
            inst.wait_reader_open(main)
            # The search leaves the newest row's quantity active; the function barcode types
            # 12 there, goes down a row, types 20 and leaves the cell; the update follows.
            inst.scan("[E]")
            inst.scan("{1}{2}{DOWN}{2}{0}{TAB}")
            inst.scan("[I]")
            inst.wait_box("更新の完了")
            self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB ORDER BY InpDate DESC"),
                             [("0000012",), ("0000020",)])
            self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P001'"),
                             [("122",)])
            self.assertEqual(titles(inst), ["更新の確認", "更新の完了"])
            self.assertEqual(inst.quit_main(main), 0)

    def test_a_key_after_tab_goes_into_the_next_period_box(self):
        with orve2e.Installation(now=NOW, answers=["ok"]) as inst:
            inst.add_base_data()
            script = os.path.join(inst.tmp, "script.txt")
            with open(script, "w", encoding="utf-8") as f:
                f.write("set txtNmm_F 1\nkeys {TAB}\nkeys {3}{2}\nclick cmdNKensaku\n")
            main = inst.start_main({"ORV_UI_SCRIPT": script})
            inst.wait_reader_open(main)
            # Month 1 stays; the 32 went into the day box, which the search refuses.
            box = inst.wait_box("日付エラー")
            self.assertEqual(box["text"], "「日」 が 正しく入力されていません。　　　")
            self.assertEqual(inst.quit_main(main), 0)
            self.assertNotIn("UI script", inst.output(main))


if __name__ == "__main__":
    unittest.main()

"""A scanned code holding a NUL byte (or another control character) on Main's receiving and
shipping pages: the product is simply not registered, one box and nothing recorded; the
registered code scanned next is recorded as usual."""

import os
import unittest

import orve2e


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class ScanControlCodeTest(unittest.TestCase):

    def test_control_character_codes_are_not_registered(self):
        with orve2e.Installation(now="20240501100000") as inst:
            inst.add_base_data()
            inst.add_product("Q0002", "商品二")
            not_registered = inst.read_ini(os.path.join(inst.orvpath, "Ini", "OrvList.ini"),
                                           "Mas_Tab", "Tab0") + " 未登録エラー"
            main = inst.start_main()
            inst.wait_reader_open(main)
            for page, table in (("[0]", "InpTB"), ("[1]", "OutTB")):
                with self.subTest(page=page):
                    inst.scan(page)
                    inst.scan("Q0\x0002")
                    inst.scan("Q\x0102")
                    # The registered code after them: once its row is stored, every box of
                    # the two scans before has been shown.
                    inst.scan("Q0002")
                    inst.wait_for(lambda: inst.count(table) == 1, what="the row of Q0002")
            boxes = inst.boxes()
            self.assertEqual([b["title"] for b in boxes], [not_registered] * 4)
            self.assertEqual([b["icon"] for b in boxes], ["critical"] * 4)
            self.assertIn("「 Q0\x0002 」", boxes[0]["text"])
            self.assertIn("「 Q\x0102 」", boxes[1]["text"])
            self.assertEqual(inst.query("SELECT Code FROM InpTB UNION ALL SELECT Code FROM OutTB"),
                             [("Q0002",), ("Q0002",)])
            inst.quit_main(main)


if __name__ == "__main__":
    unittest.main()

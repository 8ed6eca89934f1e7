"""Master's bill-of-materials page after file management: the page keeps working in the view
its option shows. With 中間品 chosen ("[G]") the list is still what the source is part of, and
a link made there is stored with the entered product as the finished one; with 完成品 ("[F]")
the other way round."""

import os
import unittest

import orve2e


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class BomViewsTest(unittest.TestCase):

    def setUp(self):
        # The chooser's confirmation of the save, then its completion box.
        self.inst = orve2e.Installation(answers=["yes", "ok"])
        inst = self.inst
        for code in ("P001", "C001", "Q002"):
            inst.add_product(code, "品" + code, SyuSuu="3", Unit="個")
        inst.insert("HSeihinTB", [{"Code": "P001", "Renban": "00001", "HSeihinCD": "C001",
                                   "Suuryou": "2", "Unit": "個"}])
        self.bk = inst.remember_backup("data1")
        self.master = inst.start("Master")
        inst.wait_reader_open(self.master)

    def tearDown(self):
        self.inst.close_after(self.master)

    def titles(self):
        """The boxes shown, without the chooser's own confirmation."""
        return [b["title"] for b in self.inst.boxes() if b["title"] != "決定の確認"]

    def links(self):
        return self.inst.query("SELECT Code, Renban, HSeihinCD, Suuryou FROM HSeihinTB "
                               "ORDER BY Code, Renban")

    def choose_then_save(self, view_letter):
        inst = self.inst
        inst.scan("[1]")
        inst.scan(view_letter)
        inst.scan("C001")  # the source
        inst.scan("[S]")
        inst.scan("[P]")  # save is the option at start
        inst.scan("[P]")  # the chooser proposes data1 in the remembered folder
        inst.wait_box("保存の完了")
        inst.wait_for(lambda: os.path.exists(os.path.join(self.bk, "data1.orv")),
                      what="the backup file")
        inst.scan("[1]")
        inst.scan("C001")  # the source again, on the reopened database
        inst.scan("[H]")  # codes now link

    def test_part_of_view_still_lists_and_links_after_a_save(self):
        inst = self.inst
        self.choose_then_save("[G]")
        inst.scan("P001")  # listed in this view: refused as a duplicate
        box = inst.wait_box("関連付けの重複エラー")
        self.assertIn("P001", box["text"])
        inst.scan("Q002")
        inst.wait_for(lambda: len(self.links()) == 2, what="the new link")
        self.assertEqual(self.links(), [("P001", "00001", "C001", "2"),
                                        ("Q002", "00001", "C001", "0")])
        self.assertEqual(self.titles(), ["保存の完了", "関連付けの重複エラー"])

    def test_made_of_view_links_the_other_way_after_a_save(self):
        inst = self.inst
        self.choose_then_save("[F]")
        inst.scan("Q002")
        inst.wait_for(lambda: len(self.links()) == 2, what="the new link")
        self.assertEqual(self.links(), [("C001", "00001", "Q002", "3"),
                                        ("P001", "00001", "C001", "2")])
        self.assertEqual(self.titles(), ["保存の完了"])


if __name__ == "__main__":
    unittest.main()

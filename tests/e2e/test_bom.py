"""Master's bill-of-materials page worked from the reader alone: a source product chosen by
its code, products linked with the link toggle "[H]", the duplicate and self-link refused,
and a delete that closes up the numbers."""

import unittest

import orve2e


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class BomTest(unittest.TestCase):

    def setUp(self):
        # Duplicate, self link, delete question, delete done.
        self.inst = orve2e.Installation(answers=["ok", "ok", "yes", "ok"])
        for code in ("A", "B", "C", "D"):
            self.inst.add_product(code, "品" + code, SyuSuu="2", Unit="個")
        self.master = self.inst.start("Master")
        self.inst.wait_reader_open(self.master)

    def tearDown(self):
        self.inst.close_after(self.master)

    def links(self, code):
        return self.inst.query("SELECT Renban, HSeihinCD, Suuryou, Unit FROM HSeihinTB "
                               "WHERE Code = ? ORDER BY Renban", (code,))

    def test_links_by_scans_refusals_and_delete_with_renumbering(self):
        inst = self.inst
        inst.scan("[1]")
        inst.scan("A")  # the source
        inst.scan("[H]")  # codes now link to it
        for code in ("B", "c", "D"):
            inst.scan(code)
        inst.wait_for(lambda: len(self.links("A")) == 3, what="three links")
        self.assertEqual(self.links("A"), [("00001", "B", "2", "個"), ("00002", "C", "2", "個"),
                                           ("00003", "D", "2", "個")])
        inst.scan("b")
        inst.wait_box("関連付けの重複エラー")
        inst.scan("a")
        box = inst.wait_box("関連付けエラー")
        self.assertEqual(box["icon"], "critical")
        self.assertEqual(len(self.links("A")), 3)

        # Back to choosing: the source again, its first row current; delete it.
        inst.scan("[H]")
        inst.scan("A")
        inst.scan("[J]")
        inst.wait_box("削除の完了")
        self.assertEqual(self.links("A"), [("00001", "C", "2", "個"), ("00002", "D", "2", "個")])
        self.assertEqual([b["title"] for b in inst.boxes()],
                         ["関連付けの重複エラー", "関連付けエラー", "削除の確認", "削除の完了"])


if __name__ == "__main__":
    unittest.main()

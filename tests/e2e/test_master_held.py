"""Master's deletion and update while another program holds the data file past the 5-second
wait (writing, or still reading when Master would commit): the box says another program is using
the data, nothing is stored, the page keeps what the user did, and the same button pressed again
once the file is free stores it once, on the row the user chose."""

import unittest

import orve2e
from test_master_pages import quit_master, wait_master

IN_USE = "他のプログラムが データを使用中のため、"


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class MasterHeldTest(unittest.TestCase):

    def test_a_delete_and_an_update_held_up_are_stored_once_by_the_next_press(self):
        with orve2e.Installation(answers=["yes", "ok"] * 4) as inst:
            inst.add_product("P1", "品一")
            inst.add_product("P2", "品二")
            master = wait_master(inst)

            # Another program writes: no write turn for the deletion.
            inst.scan("P1")
            with inst.held_by_another_program(
                    "BEGIN IMMEDIATE", "UPDATE Master SET Name = Name WHERE Code = 'P2'"):
                inst.scan("[J]")
                box = inst.wait_box("削除エラー")
            self.assertEqual(box["icon"], "exclamation")
            self.assertTrue(box["text"].startswith(IN_USE), box["text"])
            self.assertIn("再度 「削除」 を押して下さい。", box["text"])
            self.assertEqual(inst.query("SELECT Code FROM Master ORDER BY Code"),
                             [("P1",), ("P2",)])
            inst.scan("[J]")
            inst.wait_box("削除の完了")
            self.assertEqual(inst.query("SELECT Code FROM Master"), [("P2",)])
            self.assertEqual(inst.query("SELECT Code FROM ZaikoTB"), [("P2",)])

            # Another program reads: the update's commit cannot finish.
            inst.scan("P2")
            inst.scan("{N}ew{TAB}")
            with inst.held_by_another_program("BEGIN", "SELECT COUNT(*) FROM Master"):
                inst.scan("[I]")
                box = inst.wait_box("更新エラー")
            self.assertTrue(box["text"].startswith(IN_USE), box["text"])
            self.assertIn("再度 「更新」 を押して下さい。", box["text"])
            self.assertEqual(inst.query("SELECT Name FROM Master"), [("品二",)])
            inst.scan("[I]")
            inst.wait_box("更新の完了")
            self.assertEqual(inst.query("SELECT Code, Name FROM Master"), [("P2", "New")])
            self.assertEqual([b["title"] for b in inst.boxes()],
                             ["削除の確認", "削除エラー", "削除の確認", "削除の完了",
                              "更新の確認", "更新エラー", "更新の確認", "更新の完了"])
            self.assertEqual(quit_master(inst, master), 0)

    def test_a_held_removal_of_a_link_removes_the_users_row_on_the_next_press(self):
        with orve2e.Installation(answers=["yes", "ok"] * 2) as inst:
            for code in "ABCDE":
                inst.add_product(code, "品" + code)
            inst.add_components("A", [(c, "1") for c in "BCDE"])
            master = wait_master(inst)
            inst.scan("[1]")
            inst.scan("A")  # the first link, B, is the current row
            with inst.held_by_another_program(
                    "BEGIN IMMEDIATE", "UPDATE Master SET Name = Name WHERE Code = 'E'"):
                inst.scan("[J]")
                box = inst.wait_box("削除エラー")
            self.assertTrue(box["text"].startswith(IN_USE), box["text"])
            self.assertIn("再度 「削除」 を押して下さい。", box["text"])
            links = "SELECT Renban, HSeihinCD FROM HSeihinTB WHERE Code = 'A' ORDER BY Renban"
            self.assertEqual(inst.query(links), [("00001", "B"), ("00002", "C"),
                                                 ("00003", "D"), ("00004", "E")])
            inst.scan("[J]")
            inst.wait_box("削除の完了")
            self.assertEqual(inst.query(links), [("00001", "C"), ("00002", "D"),
                                                 ("00003", "E")])
            self.assertEqual([b["title"] for b in inst.boxes()],
                             ["削除の確認", "削除エラー", "削除の確認", "削除の完了"])
            self.assertEqual(quit_master(inst, master), 0)


if __name__ == "__main__":
    unittest.main()

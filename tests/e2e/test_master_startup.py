"""Start-up refusals and the hand-over of Master, as a user sees them."""

import os
import unittest

import masterflow
import orve2e

CR = "\r\n"
RUNNING_TITLE = " 【ミルカＱＺ】が起動中です"
NO_DB_TITLE = "データベースがありません"


def file_state(path):
    """Bytes and time stamp of a file, or None when it is absent."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read(), os.stat(path).st_mtime_ns


@unittest.skipUnless(orve2e.built_program("Master") and orve2e.built_program("Main"),
                     "Master or Main is not built")
class MasterStartupTest(unittest.TestCase):

    def test_beside_main_refuses_without_touching_anything(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            main = inst.start_main()
            inst.wait_reader_open(main)
            before = [file_state(p) for p in (inst.system_ini, inst.db_path,
                                              os.path.join(inst.orvpath, "DB", "orvtmp.mdb"))]
            master = inst.start("Master")
            self.assertEqual(inst.wait_exit(master), 0)
            boxes = inst.boxes()
            self.assertEqual(len(boxes), 1, boxes)
            self.assertEqual(boxes[0]["title"], RUNNING_TITLE)
            self.assertEqual(boxes[0]["icon"], "critical")
            self.assertEqual(boxes[0]["text"], "【ミルカＱＺ】が起動しています。" + CR + CR +
                             "【基本情報 登録】の起動はできません。　 ")
            after = [file_state(p) for p in (inst.system_ini, inst.db_path,
                                             os.path.join(inst.orvpath, "DB", "orvtmp.mdb"))]
            self.assertEqual(before, after)
            self.assertTrue(inst.holds_reader(main), "Main keeps its reader")
            inst.quit_main(main)

    def test_second_copy_ends_silently(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            first = inst.start("Master")
            inst.wait_reader_open(first)
            second = inst.start("Master")
            self.assertEqual(inst.wait_exit(second), 0)
            self.assertEqual(inst.boxes(), [])
            self.assertIsNone(first.poll())
            inst.scan("[U]")
            inst.scan("[P]")
            self.assertEqual(inst.wait_exit(first), 0)

    def test_missing_database_gives_its_box_and_creates_nothing(self):
        with orve2e.Installation(with_db=False) as inst:
            master = inst.start("Master")
            self.assertEqual(inst.wait_exit(master), 0)
            boxes = inst.boxes()
            self.assertEqual([b["title"] for b in boxes], [NO_DB_TITLE])
            self.assertEqual(boxes[0]["text"], "データファイル｢" + inst.orvpath +
                             "/DB/orvsys.mdb｣が見つかりません。")
            self.assertEqual(os.listdir(os.path.join(inst.orvpath, "DB")), [])
            self.assertFalse(inst.holds_reader(master))

    def test_hand_over_to_main_and_a_main_that_cannot_start(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            started = inst.add_stub("Main")
            master = inst.start("Master")
            inst.wait_reader_open(master)
            inst.scan("[O]")
            self.assertEqual(inst.wait_exit(master), 0)
            runs = inst.wait_for(lambda: orve2e.read_lines(started), what="Main started")
            self.assertEqual(runs, [inst.orvpath + "|"], "started once, without arguments")
            self.assertEqual(inst.boxes(), [])

            os.remove(os.path.join(inst.orvpath, "exe", "Main"))
            master = inst.start("Master")
            inst.wait_reader_open(master)
            inst.scan("[O]")
            self.assertEqual(inst.wait_exit(master), 0)
            box = inst.wait_box("【ミルカＱＺ】 起動エラー")
            self.assertEqual(box["icon"], "critical")

    def test_unusable_port_is_told_and_master_runs_on(self):
        with orve2e.Installation(reader=False) as inst:
            inst.add_base_data()
            master = inst.start("Master")
            box = inst.wait_box("通信ポート(COM) 未設定")
            self.assertEqual(box["icon"], "critical")
            self.assertIsNone(master.poll())
            inst.terminate(master)


if __name__ == "__main__":
    unittest.main()

"""The data file at start-up: a stray folder in the work file's place is told at once, and a
Master started by a second desktop user beside Main leaves Main's open database in place and,
once it has shown a product and sits idle, lets Main store its scans."""

import json

import os
import unittest

import orve2e

WORK_FILE_TITLE = "作業ファイルを作成できません"


def db_state(inst):
    with open(inst.db_path, "rb") as f:
        return f.read(), os.stat(inst.db_path).st_ino


@unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Master"),
                     "Main or Master is not built")
class DataFileStartupTest(unittest.TestCase):

    def test_stray_folder_at_the_work_file_is_told_at_once(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            stray = os.path.join(inst.orvpath, "DB", "orvtmp.mdb")
            os.makedirs(os.path.join(stray, "inner"))
            before = db_state(inst)
            main = inst.start_main()
            clock = orve2e.OwnClock(main)
            self.assertEqual(clock.wait_exit(main), 0)
            self.assertLess(clock.seconds, 10, "no half-minute wait")
            boxes = inst.boxes()
            self.assertEqual([b["title"] for b in boxes], [WORK_FILE_TITLE])
            self.assertEqual(boxes[0]["text"], "作業ファイル｢" + inst.orvpath +
                             "/DB/orvtmp.mdb｣と同じ名前のフォルダまたはファイルがあり、削除できません。"
                             "\r\n\r\nそれを移動するか削除してから、もう一度起動して下さい。")
            self.assertEqual(db_state(inst), before)
            self.assertTrue(os.path.isdir(os.path.join(stray, "inner")))
            self.assertFalse(inst.holds_reader(main))

    def second_user_master(self, inst, extra_env=None):
        """Master started by a second desktop user: own Windows folder, runtime folder and box
        log, the same OrvPath, and no reader. Returns the process and its box log."""
        other = os.path.join(inst.tmp, "user2")
        windir, rundir = os.path.join(other, "win"), os.path.join(other, "run")
        os.makedirs(windir)
        os.makedirs(rundir, mode=0o700)
        with open(os.path.join(windir, "Orvsys.ini"), "w", encoding="utf-8") as f:
            f.write("[FileName]\r\nORVPATH=%s\r\n\r\n[Comm]\r\nCommPortNo=1\r\n"
                    "CommDevice1=%s\r\n" % (inst.orvpath, os.path.join(other, "no-device")))
        log = os.path.join(other, "msgbox.jsonl")
        env = {"ORV_WINDIR": windir, "ORV_LOCK_DIR": rundir, "ORV_MSGBOX_LOG": log,
               "ORV_MSGBOX_ANSWERS": ""}
        env.update(extra_env or {})
        return inst.start("Master", env), log

    def test_master_of_another_user_leaves_mains_open_database_in_place(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            main = inst.start_main()
            inst.wait_reader_open(main)
            # After a committed scan Main's connection is idle: the engine holds no lock.
            inst.scan("P001")
            inst.wait_for(lambda: inst.count("InpTB") == 1, what="the first receipt")
            ino = os.stat(inst.db_path).st_ino

            master, log2 = self.second_user_master(inst)
            orve2e.wait_until(lambda: os.path.exists(log2) or master.poll() is not None,
                              what="Master's port box")
            self.assertIsNone(master.poll(), inst.output(master))
            self.assertEqual(os.stat(inst.db_path).st_ino, ino, "the file Main has stays")

            inst.scan("P001")
            inst.wait_for(lambda: inst.count("InpTB") == 2 or inst.boxes(), what="the receipt")
            self.assertEqual(inst.boxes(), [])
            self.assertEqual(inst.count("InpTB"), 2)
            inst.terminate(master)
            self.assertEqual(inst.quit_main(main), 0)

    def test_an_idle_master_that_has_shown_a_product_lets_main_store_its_scans(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            inst.add_product("P002", "商品二")
            main = inst.start_main()
            inst.wait_reader_open(main)
            script = os.path.join(inst.tmp, "master.ui")
            with open(script, "w", encoding="utf-8") as f:
                f.write("set txtbarmaster P002\nkeys {ENTER}\nclick cmddel\n")
            master, log2 = self.second_user_master(
                inst, {"ORV_UI_SCRIPT": script, "ORV_MSGBOX_ANSWERS": "ok,no"})

            def titles():
                if not os.path.exists(log2):
                    return []
                with open(log2, encoding="utf-8") as f:
                    return [json.loads(line)["title"] for line in f if line.strip()]
            # Master has read the product and its movements, and was told No at the delete:
            # it sits idle with the product on screen.
            orve2e.wait_until(lambda: "削除の確認" in titles() or master.poll() is not None,
                              what="Master's delete question")
            self.assertIsNone(master.poll(), inst.output(master))

            inst.scan("P001")
            inst.wait_for(lambda: inst.count("InpTB") == 1 or inst.boxes(), what="the receipt")
            self.assertEqual(inst.boxes(), [])
            self.assertEqual(inst.count("InpTB"), 1)
            self.assertEqual(inst.query("SELECT Code FROM Master ORDER BY Code"),
                             [("P001",), ("P002",)])
            inst.terminate(master)
            self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

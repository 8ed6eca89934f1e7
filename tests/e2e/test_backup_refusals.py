"""Master's file management refused by what another user or station holds names it: a backup
saved over another user's entry in a sticky shared folder names that entry and its owner (the
folder itself may be written), and a restore refused because another station's Main holds the
data file names that Main, its user and its process."""

import os
import shutil
import subprocess
import unittest

import masterflow
import orve2e
from test_handoff_owner import add_base_data

USER = 1411  # the employee who saves
OTHER = 1412  # another user of the shared folder
ERROR_BOX = " ファイル管理 （ 情報の保存・読込 ） エラー"


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class BackupRefusalTest(unittest.TestCase):

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("only root can act as other users")

    def test_a_save_over_another_users_entry_in_a_sticky_folder_names_it(self):
        """A folder every user may write, with the sticky bit: the user's save under the name
        of another user's file, link, named pipe or folder is refused, the box naming that
        entry, its kind and owner, not a write-protected folder; the entry stays as it was."""
        # (kind, how it is made, the box's word, the answers: 決定, overwriting a file, the box)
        kinds = [
            ("file", lambda p: open(p, "w").close(), "ファイル", ["yes", "yes", "ok"]),
            ("link", lambda p: os.symlink("/nonexistent", p), "リンク", ["yes", "ok"]),
            ("named pipe", os.mkfifo, "名前付きパイプ", ["yes", "ok"]),
            ("folder", os.mkdir, "フォルダ", ["yes", "ok"]),
        ]
        for kind, make, word, answers in kinds:
            with self.subTest(kind), orve2e.Installation() as inst:
                inst.add_product("LIVE", "品")
                inst.set_list_ini("BackUp", "BackFileName", "data1")
                log = os.path.join(inst.tmp, "boxes.jsonl")
                script = os.path.join(inst.tmp, "script.txt")
                with open(script, "w") as f:
                    f.write("click CmdBkUp\nclick CmdOK\nclick CmdOK\n")
                # The installation, its folders and the reader are the user's.
                inst.programs_for_others()
                orve2e.give_tree(inst.tmp, USER, USER)
                os.chmod(inst.tmp, 0o755)
                os.chown(os.path.realpath(inst.reader.device), USER, USER)
                shared = os.path.join(inst.tmp, "shared")  # root's, open to all, sticky
                os.makedirs(shared)
                os.chmod(shared, 0o1777)
                inst.set_list_ini("BackUp", "BackUpPath", shared)
                target = os.path.join(shared, "data1.orv")
                make(target)
                os.lchown(target, OTHER, OTHER)
                before = os.lstat(target)
                master = inst.start("Master", {"ORV_MSGBOX_LOG": log,
                                               "ORV_MSGBOX_ANSWERS": ",".join(answers),
                                               "ORV_UI_SCRIPT": script, "HOME": inst.tmp},
                                    uid=USER)
                box = orve2e.wait_until(
                    lambda: [b for b in orve2e._read_boxes(log) if b["title"] == ERROR_BOX],
                    what="the error box")[0]
                inst.terminate(master)
                text = box["text"]
                self.assertIn("フォルダ 「%s」 には 書き込めますが、スティッキー ビット が 付いている"
                              "ため、" % shared, text)
                self.assertIn("ユーザー 「%d」 の %s 「%s」 は 置き換えられません。"
                              % (OTHER, word, target), text)
                self.assertIn("置き換えられるのは 「%d」 か フォルダの持ち主 「root」 か 管理者（root）"
                              " だけです" % OTHER, text)
                self.assertNotIn("書き込み禁止", text)
                self.assertNotIn("に 書き込めませんでした", text)
                after = os.lstat(target)
                self.assertEqual((after.st_ino, after.st_uid, after.st_mode),
                                 (before.st_ino, before.st_uid, before.st_mode))
                self.assertEqual(sorted(os.listdir(shared)), ["data1.orv"], "nothing left")

    def test_a_restore_refused_by_another_stations_main_names_it(self):
        """Another station's Main holds the data file: the load is refused, the box naming
        that Main, its user and its process, and the data is left as it was."""
        with orve2e.Installation(answers=["no", "yes", "ok"]) as inst:
            add_base_data(inst)
            bk = inst.remember_backup("data1")
            shutil.copyfile(inst.db_path, os.path.join(bk, "data1.orv"))
            station = orve2e.Station(inst, "b")
            other = station.start_main()
            station.wait_reader_open(other)
            master = inst.start("Master")
            inst.wait_reader_open(master)
            with open(inst.db_path, "rb") as f:
                live = f.read()
            masterflow.load_first_backup(inst)
            box = inst.wait_box(ERROR_BOX)
            self.assertIn("「%s」は 他のプログラム「Main」（ユーザー「root」、プロセス番号 %d）が"
                          " 使用中です。" % (os.path.realpath(inst.db_path), other.pid),
                          box["text"])
            self.assertNotIn("読込の完了", [b["title"] for b in inst.boxes()])
            with open(inst.db_path, "rb") as f:
                self.assertEqual(f.read(), live)
            inst.terminate(master)
            self.assertEqual(station.quit_main(other), 0)


if __name__ == "__main__":
    unittest.main()

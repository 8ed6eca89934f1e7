"""The data file keeps its owner, group and mode when root starts Main on it, so its owner can
start Main afterwards; and a full disk is named: a scan that finds no room names its code and
the disk, and a start-up whose compaction finds no room says how much it needs and keeps neither
the work file nor its journal."""

import json
import os
import shutil
import subprocess
import unittest

import orve2e

OWNER = 1234
DISK_FULL_TITLE = "ディスクの空き容量が不足しています"
DB_ERROR_TITLES = ("データベースを開けません", "データベースが壊れています",
                   "データフォルダに書き込めません", DISK_FULL_TITLE)


def stat_of(path):
    st = os.stat(path)
    return st.st_uid, st.st_gid, st.st_mode & 0o7777


def give_installation(inst):
    """Makes OWNER the owner of the installation's folders and ini files (not the data file).
    The programs become files of its exe/, so that root's programs too run from the owner's
    installation (links into root's build would make the build the installation)."""
    os.chmod(inst.tmp, 0o755)
    inst.programs_for_others()
    for sub in ("", "DB", "Ini", "exe"):
        os.chown(os.path.join(inst.orvpath, sub), OWNER, OWNER)
    for name in os.listdir(os.path.join(inst.orvpath, "Ini")):
        os.chown(os.path.join(inst.orvpath, "Ini", name), OWNER, OWNER)


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class DataFileOwnerTest(unittest.TestCase):

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("only root can give the data file to another user")

    def start_as_owner(self, inst):
        """Main started by the data file's owner: own Windows folder, runtime folder and box
        log, the same OrvPath, and a reader port it cannot open. Returns it and its box log."""
        home = os.path.join(inst.tmp, "owner")
        windir, rundir = os.path.join(home, "win"), os.path.join(home, "run")
        os.makedirs(windir)
        os.makedirs(rundir, mode=0o700)
        with open(os.path.join(windir, "Orvsys.ini"), "w", encoding="utf-8") as f:
            f.write("[FileName]\r\nORVPATH=%s\r\n\r\n[Comm]\r\nCommPortNo=1\r\n"
                    "CommDevice1=%s\r\n" % (inst.orvpath, os.path.join(home, "no-device")))
        for root, dirs, files in os.walk(home):
            for name in dirs + files:
                os.chown(os.path.join(root, name), OWNER, OWNER)
        os.chown(home, OWNER, OWNER)
        log = os.path.join(home, "msgbox.jsonl")
        env = {"ORV_WINDIR": windir, "ORV_LOCK_DIR": rundir, "ORV_MSGBOX_LOG": log,
               "HOME": home}
        return inst.start("Main", env, uid=OWNER, cwd=home), log

    def test_a_start_as_root_leaves_the_file_to_its_owner(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            give_installation(inst)
            os.chown(inst.db_path, OWNER, OWNER)
            os.chmod(inst.db_path, 0o640)
            ino = os.stat(inst.db_path).st_ino

            main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("P001")
            inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
            self.assertEqual(inst.quit_main(main), 0)
            self.assertNotEqual(os.stat(inst.db_path).st_ino, ino, "compacted at the start")
            self.assertEqual(stat_of(inst.db_path), (OWNER, OWNER, 0o640))

            owner_main, log = self.start_as_owner(inst)

            def titles():
                if not os.path.exists(log):
                    return []
                with open(log, encoding="utf-8") as f:
                    return [json.loads(line)["title"] for line in f if line.endswith("\n")]
            # Its first box is the reader port's, which it cannot open: the data opened.
            first = orve2e.wait_until(lambda: titles() or owner_main.poll() is not None,
                                      what="the owner's Main to start")
            self.assertIsNone(owner_main.poll(), inst.output(owner_main))
            self.assertFalse(set(first) & set(DB_ERROR_TITLES), first)
            inst.terminate(owner_main)
            self.assertEqual(stat_of(inst.db_path), (OWNER, OWNER, 0o640))
            self.assertEqual(inst.count("InpTB"), 1)

    def test_a_data_file_the_user_may_read_but_not_write_is_named_at_the_start(self):
        """Root's 0644 data file in a folder its user may write: that user's start stops with
        one box naming the right it lacks, not the engine's words at the first scan."""
        with orve2e.Installation() as inst:
            inst.add_base_data()
            give_installation(inst)
            os.chmod(inst.db_path, 0o644)
            with open(inst.db_path, "rb") as f:
                before = f.read()

            owner_main, log = self.start_as_owner(inst)
            inst.wait_exit(owner_main)
            with open(log, encoding="utf-8") as f:
                boxes = [json.loads(line) for line in f if line.endswith("\n")]
            self.assertEqual([b["title"] for b in boxes], ["データファイルに書き込めません"],
                             inst.output(owner_main))
            self.assertEqual(boxes[0]["text"],
                             "データファイル｢%s｣に書き込めません。記録も登録もできません。\r\n\r\n"
                             "「%s」 を 書き込む 権利 が ユーザー 「%d」 に ありません（持ち主 "
                             "「root」、 グループ 「root」、 モード 0644）。\r\n\r\n"
                             "持ち主 か root に 権利 を 与えて もらってから、もう一度起動して下さい。"
                             % (inst.db_path, inst.db_path, OWNER))
            with open(inst.db_path, "rb") as f:
                self.assertEqual(f.read(), before)
            self.assertEqual(stat_of(inst.db_path), (0, 0, 0o644))

    def test_a_link_planted_at_the_copys_old_name_is_left_alone(self):
        """The installation's owner links DB/.orvsys.mdb.new to a root-only file: root's start
        compacts the data file without writing, emptying or giving away that file."""
        with orve2e.Installation() as inst:
            inst.add_base_data()
            root_only = os.path.join(inst.tmp, "rootonly")
            os.makedirs(root_only, mode=0o700)
            victim = os.path.join(root_only, "secret")
            with open(victim, "wb") as f:
                f.write(b"root's own file\n")
            os.chmod(victim, 0o600)
            os.chown(os.path.join(inst.orvpath, "DB"), OWNER, OWNER)
            planted = os.path.join(inst.orvpath, "DB", ".orvsys.mdb.new")
            os.symlink(victim, planted)
            os.lchown(planted, OWNER, OWNER)
            ino = os.stat(inst.db_path).st_ino

            main = inst.start_main()
            inst.wait_reader_open(main)
            self.assertEqual(inst.quit_main(main), 0)
            self.assertEqual(inst.boxes(), [])
            self.assertNotEqual(os.stat(inst.db_path).st_ino, ino, "compacted at the start")
            with open(victim, "rb") as f:
                self.assertEqual(f.read(), b"root's own file\n")
            self.assertEqual(stat_of(victim), (0, 0, 0o600))
            self.assertEqual(os.readlink(planted), victim)


class SmallDisk:
    """A tmpfs of `size` bytes mounted on the installation's data folder, holding its files."""

    def __init__(self, inst, size):
        self.folder = os.path.join(inst.orvpath, "DB")
        self.keep = os.path.join(inst.tmp, "DB.kept")
        shutil.copytree(self.folder, self.keep)
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs",
                                 self.folder], capture_output=True, text=True)
        self.mounted = result.returncode == 0
        self.why = result.stderr.strip()
        if self.mounted:
            for name in os.listdir(self.keep):
                shutil.copy2(os.path.join(self.keep, name), self.folder)

    def fill(self):
        """Takes every free byte of the disk; returns the filler's path."""
        path = os.path.join(self.folder, "filler")
        fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            for size in (65536, 4096, 512, 1):
                while True:
                    try:
                        if os.write(fd, b"\0" * size) < size:
                            break
                    except OSError:
                        break
        finally:
            os.close(fd)
        return path

    def close(self):
        if self.mounted:
            subprocess.run(["umount", self.folder], check=False)
            self.mounted = False


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class FullDiskTest(unittest.TestCase):

    def small_disk(self, inst, size):
        disk = SmallDisk(inst, size)
        if not disk.mounted:
            self.skipTest("cannot mount a small disk here: " + disk.why)
        return disk

    def test_a_scan_on_a_full_disk_names_its_code_and_the_disk(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            disk = self.small_disk(inst, 4 * 1024 * 1024)
            main = None
            try:
                main = inst.start_main()
                inst.wait_reader_open(main)
                filler = disk.fill()
                inst.scan("P001")
                box = inst.wait_box("入荷の記録エラー")
                self.assertIn("「 P001 」", box["text"])
                self.assertIn("ディスクの空き容量が 不足", box["text"])
                # One box in Japanese: none of the store's own English ones.
                self.assertEqual([b["title"] for b in inst.boxes()], ["入荷の記録エラー"])
                self.assertEqual(inst.count("InpTB"), 0)

                os.remove(filler)
                os.remove(inst.msgbox_log)
                inst.scan("P001")
                inst.wait_for(lambda: inst.count("InpTB") == 1 or inst.boxes(),
                              what="the receipt with room again")
                self.assertEqual(inst.boxes(), [])
                self.assertEqual(inst.count("InpTB"), 1)
                self.assertEqual(inst.quit_main(main), 0)
            finally:
                if main is not None and main.poll() is None:
                    inst.terminate(main)
                disk.close()

    def start_without_room(self, rows, room):
        """Main started with a data file of `rows` products on a disk with `room` times its
        size: one box saying how much the compaction needs, the data file as it was, and
        nothing else left on the disk."""
        with orve2e.Installation() as inst:
            inst.add_base_data()
            inst.insert("Master", ({"Code": "F%05d" % i, "Name": "x" * 400}
                                   for i in range(rows)))
            size = os.path.getsize(inst.db_path)
            disk = self.small_disk(inst, int(size * room))
            try:
                with open(inst.db_path, "rb") as f:
                    before = f.read()
                main = inst.start_main()
                self.assertEqual(inst.wait_exit(main), 0)
                boxes = inst.boxes()
                self.assertEqual([b["title"] for b in boxes], [DISK_FULL_TITLE])
                self.assertIn("整理（圧縮）する 空き容量が ディスクにありません。",
                              boxes[0]["text"])
                needed = 2 * size // (1024 * 1024)
                self.assertRegex(boxes[0]["text"], "整理には 約 (%d|%d) MB の空き容量が必要です"
                                 % (needed, needed + 1))
                with open(inst.db_path, "rb") as f:
                    self.assertEqual(f.read(), before)
                self.assertEqual(os.listdir(disk.folder), ["orvsys.mdb"])
            finally:
                disk.close()

    def test_a_start_without_room_for_the_compaction_says_how_much_it_needs(self):
        self.start_without_room(4000, 1.5)

    def test_a_nearly_full_disk_keeps_neither_the_work_file_nor_its_journal(self):
        # Larger than the engine's page cache, which spills into the work file's journal.
        self.start_without_room(25000, 1.1)


if __name__ == "__main__":
    unittest.main()

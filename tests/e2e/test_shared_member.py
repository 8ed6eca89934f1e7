"""The installation shared as the README says: DB/ and Ini/ go to a group whose members may write
them and their files. A member's start compacts root's data file, and a member restores a
backup and resets the data through Master's file management; the data file keeps root as its
owner, the group, its mode and its inode all the while, and nothing is left beside it. Where the
installation's owner is outside the group, a rewrite of the owner's file that a member may not
make names the owner beside root."""

import json
import os
import shutil
import sqlite3
import struct
import subprocess
import unittest

import orve2e
from test_handoff import shipment, TODAY
from test_data_file_owner import SmallDisk
from test_handoff_owner import add_base_data, hand_off

MEMBER = 1236
GROUP = 1240
NO_ID = 0xffffffff


def acl(*entries):
    """The bytes of system.posix_acl_access for (tag, perm, id) entries, as setfacl writes
    them: 1 owner, 4 owning group, 8 named group, 0x10 mask, 0x20 others."""
    return struct.pack("<I", 2) + b"".join(struct.pack("<HHI", t, p, i) for t, p, i in entries)


def acl_entries(path):
    """The access ACL of `path` as {(tag, id): perm}."""
    raw = os.getxattr(path, "system.posix_acl_access")
    return {(t, i): p for t, p, i in struct.iter_unpack("<HHI", raw[4:])}


def shape(path):
    st = os.stat(path)
    return st.st_uid, st.st_gid, st.st_mode & 0o7777, st.st_ino


def share(inst):
    """The README's steps on root's installation: DB/ and Ini/ to the group, set-group-id and
    group-writable, their files group-writable."""
    os.chmod(inst.tmp, 0o755)
    inst.programs_for_others()
    for sub in ("DB", "Ini"):
        folder = os.path.join(inst.orvpath, sub)
        os.chown(folder, 0, GROUP)
        os.chmod(folder, 0o2775)
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            os.chown(path, 0, GROUP)
            os.chmod(path, os.stat(path).st_mode & 0o7777 | 0o660)


def shared_for_hand_off(inst):
    """A shipment of customer C001 to hand over, Invoxa a stub any user may start, the
    installation shared; returns the stub's record of its starts."""
    add_base_data(inst)
    inst.insert("OutTB", [shipment("P001", "ボルト", "0000003", "0000100", "C001", "000001")])
    started = inst.add_stub("Invoxa", for_others=True)
    share(inst)
    return started


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class SharedMemberTest(unittest.TestCase):

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("only root can act as another user")

    def member_home(self, inst, uid=MEMBER):
        """The member's own Windows folder (same OrvPath and reader), runtime folder, box log
        and backup folder; the reader's device is given to the member. Programs started after
        run as that member."""
        self.uid = uid
        home = os.path.join(inst.tmp, "member" if uid == MEMBER else "member%d" % uid)
        self.windir, rundir = os.path.join(home, "win"), os.path.join(home, "run")
        self.bk = os.path.join(home, "bk")
        for folder in (self.windir, rundir, self.bk):
            os.makedirs(folder, mode=0o700)
        orve2e._write_system_ini(os.path.join(self.windir, "Orvsys.ini"), inst.orvpath,
                                 inst.comm_keys)
        for root, dirs, files in os.walk(home):
            for name in dirs + files:
                os.chown(os.path.join(root, name), uid, uid)
        os.chown(home, uid, uid)
        os.chown(os.path.realpath(inst.reader.device), uid, uid)
        self.home, self.rundir = home, rundir

    def start_master(self, inst, run, answers, script=None):
        """Master started by the member (its own group and the installation's), with its own
        box log for this run; returns it and the log."""
        log = os.path.join(self.home, "boxes-%s.jsonl" % run)
        env = {"ORV_WINDIR": self.windir, "ORV_LOCK_DIR": self.rundir, "HOME": self.home,
               "ORV_MSGBOX_LOG": log, "ORV_MSGBOX_ANSWERS": ",".join(answers)}
        if script:
            path = os.path.join(self.home, "script-%s.txt" % run)
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(script) + "\n")
            os.chown(path, self.uid, self.uid)
            env["ORV_UI_SCRIPT"] = path
        wrap = ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.uid,
                "--groups=%d" % GROUP]
        return inst.start("Master", env, cwd=self.home, wrap=wrap), log

    @staticmethod
    def boxes(log):
        if not os.path.exists(log):
            return []
        with open(log, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.endswith("\n")]

    def wait_box(self, log, title):
        try:
            return orve2e.wait_until(
                lambda: [b for b in self.boxes(log) if b["title"] == title], what="box " + title)
        except TimeoutError:
            self.fail("no box %s; the boxes: %s" % (title, self.boxes(log)))

    def hand_over_as(self, inst, started, n, uid, mask=0o022):
        """The member `uid`'s Main, on a station of its own and under `mask`, makes the n-th
        hand-off, with no box."""
        station = orve2e.Station(inst, "member%d" % n)
        kept = os.umask(mask)
        try:
            main = station.start_main_as(uid, [GROUP])
        finally:
            os.umask(kept)
        station.wait_reader_open(main)
        hand_off(station.scan)
        inst.wait_for(lambda: len(orve2e.read_lines(started)) == n or station.boxes(),
                      what="hand-off %d" % n)
        self.assertEqual(station.quit_main(main), 0, inst.output(main))
        self.assertEqual(station.boxes(), [])

    def save_backup(self, inst, mask):
        """The member saves a backup under `mask` into the remembered folder and name, with no
        box but the completion."""
        kept = os.umask(mask)
        try:
            master, log = self.start_master(inst, "save", ["yes", "ok"], [
                "click CmdBkUp", "click CmdOK", "click CmdOK"])
        finally:
            os.umask(kept)
        self.wait_box(log, "保存の完了")
        inst.wait_reader_open(master)
        self.assertEqual(inst.quit_main(master), 0, inst.output(master))

    def restore_backup(self, inst):
        """The member restores data1.orv from the remembered folder, with no save first: the
        boxes are the question, the chooser's confirmation and the completion."""
        master, log = self.start_master(inst, "restore", ["no", "yes", "ok"], [
            "click CmdBkUp", "check optRead 1", "click CmdOK",
            "choose FileList data1.orv", "click CmdOK"])
        self.wait_box(log, "読込の完了")
        inst.wait_reader_open(master)
        self.assertEqual(inst.quit_main(master), 0, inst.output(master))
        self.assertEqual([b["title"] for b in self.boxes(log)],
                         ["保存の確認", "決定の確認", "読込の完了"], self.boxes(log))

    def products(self, inst):
        return [code for (code,) in inst.query("SELECT Code FROM Master ORDER BY Code")]

    def test_a_member_compacts_restores_and_resets_the_shared_data_file(self):
        with orve2e.Installation() as inst:
            inst.add_product("LIVE", "品")
            shutil.copy(orve2e._template_db(), os.path.join(inst.orvpath, "DB", "orvorg.mdb"))
            # A backup of other data, saved by the member in the member's own folder.
            self.member_home(inst)
            backup = os.path.join(self.bk, "data1.orv")
            shutil.copyfile(inst.db_path, backup)
            con = sqlite3.connect(backup)
            con.execute("UPDATE Master SET Code = 'FROMBACKUP'")
            con.commit()
            con.close()
            os.chown(backup, MEMBER, MEMBER)
            inst.set_list_ini("BackUp", "BackUpPath", self.bk)
            inst.set_list_ini("BackUp", "BackFileName", "data1")
            # Free pages for the start's compaction to take away.
            inst.fill_movements("InpTB", 3000)
            con = inst.connect()
            con.execute("DELETE FROM InpTB")
            con.commit()
            con.close()
            share(inst)
            before = shape(inst.db_path)
            self.assertEqual(before[:3], (0, GROUP, 0o664))
            size = os.path.getsize(inst.db_path)
            folder = sorted(os.listdir(os.path.join(inst.orvpath, "DB")))

            # The member's start compacts the file in place.
            master, log = self.start_master(inst, "start", [])
            inst.wait_reader_open(master)
            self.assertEqual(inst.quit_main(master), 0, inst.output(master))
            self.assertEqual(shape(inst.db_path), before)
            self.assertLess(os.path.getsize(inst.db_path), size, "compacted")
            self.assertEqual(self.products(inst), ["LIVE"])

            # Restore: no save first, the remembered folder's backup, confirmed.
            self.restore_backup(inst)
            self.assertEqual(shape(inst.db_path), before)
            self.assertEqual(self.products(inst), ["FROMBACKUP"])

            # Reset: no save first, confirmed.
            master, log = self.start_master(inst, "reset", ["no", "yes", "ok"], [
                "click CmdBkUp", "check optInit 1", "click CmdOK"])
            self.wait_box(log, "初期化（クリア）の完了")
            inst.wait_reader_open(master)
            self.assertEqual(inst.quit_main(master), 0, inst.output(master))
            self.assertEqual([b["title"] for b in self.boxes(log)],
                             ["保存の確認", "初期化（クリア）の確認", "初期化（クリア）の完了"])
            self.assertEqual(shape(inst.db_path), before)
            self.assertEqual(self.products(inst), [])
            # The compaction's work file stays, as after any start; no journal, copy or private
            # folder is left.
            self.assertEqual(sorted(os.listdir(os.path.join(inst.orvpath, "DB"))),
                             sorted(folder + ["orvtmp.mdb"]))

    def test_a_members_restore_that_fills_the_disk_leaves_the_old_data_file(self):
        """A backup larger than the room left once its copy is staged: the copy written into the
        data file stops midway, and before the box the file is the old one, byte for byte, with
        no journal beside it and the room given back."""
        with orve2e.Installation() as inst:
            inst.add_product("LIVE", "品")
            self.member_home(inst)
            backup = os.path.join(self.bk, "data1.orv")
            shutil.copyfile(inst.db_path, backup)
            con = sqlite3.connect(backup)
            con.execute("INSERT INTO Master (Code, Name) WITH RECURSIVE n(i) AS (SELECT 1 "
                        "UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                        "SELECT 'P' || i, printf('%.300c', 'x') FROM n")
            con.commit()
            con.close()
            os.chown(backup, MEMBER, MEMBER)
            inst.set_list_ini("BackUp", "BackUpPath", self.bk)
            inst.set_list_ini("BackUp", "BackFileName", "data1")
            share(inst)
            db = os.path.join(inst.orvpath, "DB")
            used = sum(os.path.getsize(os.path.join(db, n)) for n in os.listdir(db))
            disk = SmallDisk(inst, used + os.path.getsize(backup) + 2 * 1024 * 1024)
            if not disk.mounted:
                self.skipTest("cannot mount a small disk here: " + disk.why)
            master = None
            try:
                os.chown(db, 0, GROUP)
                os.chmod(db, 0o2775)
                for name in os.listdir(db):
                    os.chown(os.path.join(db, name), 0, GROUP)
                before = shape(inst.db_path)
                master, log = self.start_master(inst, "restore", ["no", "yes", "ok"])
                inst.wait_reader_open(master)
                with open(inst.db_path, "rb") as f:
                    kept = f.read()  # as the start's compaction left it
                room = os.statvfs(db).f_bavail
                folder = sorted(os.listdir(db))
                # File management by scans: load, no save first, the folder's only file.
                inst.scan("[S]")
                inst.scan("{DOWN}")
                inst.scan("[P]")
                self.wait_box(log, "保存の確認")
                inst.scan("{TAB}")
                inst.scan("{TAB}")
                inst.scan("[P]")
                box = self.wait_box(log, " ファイル管理 （ 情報の保存・読込 ） エラー")[0]
                self.assertIn("(Err=61)", box["text"])
                self.assertIn("空き容量が不足しています。", box["text"])
                # The box is shown: the file is as it was, nothing beside it.
                with open(inst.db_path, "rb") as f:
                    self.assertEqual(f.read(), kept)
                self.assertEqual(sorted(os.listdir(db)), folder)
                self.assertEqual(os.statvfs(db).f_bavail, room)
                self.assertEqual(shape(inst.db_path), before)
                inst.scan("[T]")  # back: the data is opened again
                self.assertEqual(inst.quit_main(master), 0, inst.output(master))
                self.assertEqual(self.products(inst), ["LIVE"])
            finally:
                if master is not None and master.poll() is None:
                    inst.terminate(master)  # the disk is let go only once nothing holds it
                disk.close()


    def test_a_member_with_a_private_umask_hands_over_and_so_does_the_next(self):
        """The first member's umask is 077: the hand-off file it makes new in Ini/ still gives
        the group read and write, and the next member's hand-off replaces it."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            started = shared_for_hand_off(inst)
            csv = os.path.join(inst.orvpath, "Ini", "FileCsv.csv")
            if os.path.exists(csv):
                os.remove(csv)
            for n, (uid, mask) in enumerate(((MEMBER, 0o077), (MEMBER + 1, 0o022)), 1):
                self.hand_over_as(inst, started, n, uid, mask)
                self.assertEqual(shape(csv)[:3], (uid, GROUP, 0o660))
            self.assertEqual(len(orve2e.read_lines(started)), 2)

    def test_roots_compaction_keeps_the_acl_the_data_file_is_shared_through(self):
        """Shared through an ACL instead of the group: root's start compacts the data file,
        and the new file keeps the entries, so the members keep their write and the owning
        group gains none."""
        with orve2e.Installation() as inst:
            inst.add_product("LIVE", "品")
            os.chmod(inst.tmp, 0o755)
            os.chmod(inst.db_path, 0o640)
            entries = acl((1, 6, NO_ID), (4, 4, NO_ID), (8, 6, GROUP), (0x10, 6, NO_ID),
                          (0x20, 0, NO_ID))
            os.setxattr(inst.db_path, "system.posix_acl_access", entries)
            before = os.stat(inst.db_path)
            master = inst.start("Master")
            inst.wait_reader_open(master)
            self.assertEqual(inst.quit_main(master), 0, inst.output(master))
            after = os.stat(inst.db_path)
            self.assertNotEqual(after.st_ino, before.st_ino, "the compacted copy took its place")
            self.assertEqual((after.st_uid, after.st_gid, after.st_mode & 0o7777),
                             (before.st_uid, before.st_gid, 0o660))
            self.assertEqual(os.getxattr(inst.db_path, "system.posix_acl_access"), entries)
            self.assertEqual(self.products(inst), ["LIVE"])

    def test_members_of_an_acl_shared_installation_hand_over_in_turn(self):
        """Shared through ACLs instead of the group: DB/ and Ini/ the owner's 0750 with
        g:GROUP:rwx (and the default entry for new files), their files 0640 with g:GROUP:rw. Two
        members hand over in turn, each replacing what the owner or the other member wrote: no
        box, each hand-off reaches Invoxa, and the owner and the group keep their rights through
        the new files' entries."""
        owner = 1239  # the installation's owner, not in the group
        with orve2e.Installation(now=TODAY + "120000") as inst:
            add_base_data(inst)
            inst.insert("OutTB",
                        [shipment("P001", "ボルト", "0000003", "0000100", "C001", "000001")])
            started = inst.add_stub("Invoxa", for_others=True)
            os.chmod(inst.tmp, 0o755)
            inst.programs_for_others()
            for sub in ("DB", "Ini"):
                folder = os.path.join(inst.orvpath, sub)
                os.chown(folder, owner, owner)
                os.chmod(folder, 0o750)
                os.setxattr(folder, "system.posix_acl_access", acl(
                    (1, 7, NO_ID), (4, 5, NO_ID), (8, 7, GROUP), (0x10, 7, NO_ID),
                    (0x20, 0, NO_ID)))
                os.setxattr(folder, "system.posix_acl_default", acl(
                    (1, 7, NO_ID), (4, 5, NO_ID), (8, 7, GROUP), (0x10, 7, NO_ID),
                    (0x20, 0, NO_ID)))
                for name in os.listdir(folder):
                    path = os.path.join(folder, name)
                    os.chown(path, owner, owner)
                    os.chmod(path, 0o640)
                    os.setxattr(path, "system.posix_acl_access", acl(
                        (1, 6, NO_ID), (4, 4, NO_ID), (8, 6, GROUP), (0x10, 6, NO_ID),
                        (0x20, 0, NO_ID)))
            ini = os.path.join(inst.orvpath, "Ini")
            print_ini, csv = os.path.join(ini, "OrvPrint.ini"), os.path.join(ini, "FileCsv.csv")
            if os.path.exists(csv):
                os.remove(csv)
            previous = {print_ini: (owner, owner)}
            for n, uid in enumerate((MEMBER, MEMBER + 1, MEMBER), 1):
                self.hand_over_as(inst, started, n, uid)
                for path in (print_ini, csv):
                    st = os.stat(path)
                    self.assertEqual((st.st_uid, st.st_gid, st.st_mode & 0o7777),
                                     (uid, uid, 0o660), path)
                    entries = acl_entries(path)
                    mask = entries[(0x10, NO_ID)]
                    self.assertEqual(entries[(8, GROUP)] & mask, 6, path)
                    was = previous.get(path)
                    if was and was[0] != uid:
                        # The one it replaced keeps its rights as a named user.
                        self.assertEqual(entries[(2, was[0])] & mask, 6, path)
                    self.assertEqual(entries[(0x20, NO_ID)], 0, path)
                    previous[path] = (uid, uid)
            self.assertEqual(len(orve2e.read_lines(started)), 3)

    def test_a_backup_saved_into_a_home_everyone_enters_gives_others_nothing(self):
        """A member saves a backup into a folder of their own home (0755, umask 022): it holds
        every product, price and customer, so it gives nobody a right the data file does not
        give."""
        with orve2e.Installation() as inst:
            inst.add_product("LIVE", "品")
            self.member_home(inst)
            os.chmod(self.home, 0o755)
            os.chmod(self.bk, 0o755)
            inst.set_list_ini("BackUp", "BackUpPath", self.bk)
            inst.set_list_ini("BackUp", "BackFileName", "data1")
            share(inst)
            os.chmod(inst.db_path, 0o660)  # others none, as the README's sharing leaves it
            self.save_backup(inst, 0o022)
            backup = os.path.join(self.bk, "data1.orv")
            self.assertEqual(shape(backup)[:3], (MEMBER, MEMBER, 0o600))
            con = sqlite3.connect(backup)
            self.assertEqual(con.execute("SELECT Code FROM Master").fetchall(), [("LIVE",)])
            con.close()

    def test_members_named_in_the_acl_load_each_others_backups(self):
        """DB/ and Ini/ shared by two named users (their entries and the same default ones,
        others none), their files likewise: member 1 saves a backup into DB/ under umask 077,
        and member 2, who may write the data file, finds it in the load chooser and restores
        it. Nobody else gets a right to it."""
        m1, m2 = MEMBER, MEMBER + 1
        with orve2e.Installation() as inst:
            inst.add_product("SAVED", "品")
            os.chmod(inst.tmp, 0o755)
            inst.programs_for_others()
            users = [(2, 7, m1), (2, 7, m2)]
            for sub in ("DB", "Ini"):
                folder = os.path.join(inst.orvpath, sub)
                os.chown(folder, 0, 0)
                os.chmod(folder, 0o770)
                for attribute in ("system.posix_acl_access", "system.posix_acl_default"):
                    os.setxattr(folder, attribute, acl(
                        (1, 7, NO_ID), *users, (4, 5, NO_ID), (0x10, 7, NO_ID), (0x20, 0, NO_ID)))
                for name in os.listdir(folder):
                    path = os.path.join(folder, name)
                    os.chown(path, 0, 0)
                    os.chmod(path, 0o660)
                    os.setxattr(path, "system.posix_acl_access", acl(
                        (1, 6, NO_ID), (2, 6, m1), (2, 6, m2), (4, 0, NO_ID), (0x10, 6, NO_ID),
                        (0x20, 0, NO_ID)))
            db = os.path.join(inst.orvpath, "DB")
            inst.set_list_ini("BackUp", "BackUpPath", db)
            inst.set_list_ini("BackUp", "BackFileName", "data1")

            self.member_home(inst, m1)
            self.save_backup(inst, 0o077)
            backup = os.path.join(db, "data1.orv")
            entries = acl_entries(backup)
            mask = entries[(0x10, NO_ID)]
            self.assertEqual(os.stat(backup).st_uid, m1)
            self.assertEqual(entries[(2, m2)] & mask, 6, entries)
            self.assertEqual(entries[(0x20, NO_ID)], 0, entries)
            self.assertEqual(entries[(4, NO_ID)] & mask, 0, entries)

            con = inst.connect()
            con.execute("UPDATE Master SET Code = 'LATER'")
            con.commit()
            con.close()
            self.member_home(inst, m2)
            self.restore_backup(inst)
            self.assertEqual(self.products(inst), ["SAVED"])

    def test_a_refused_rewrite_of_the_owners_file_names_the_owner(self):
        """The installation's owner is a user outside the group (daemon here): a member's
        hand-off may not rewrite the owner's OrvPrint.ini without taking the owner's write
        away (the customer then goes with the hand-off file), and the box names who may: the
        owner, as well as root."""
        owner = 1  # daemon: an account that is not in the group
        with orve2e.Installation(now=TODAY + "120000") as inst:
            started = shared_for_hand_off(inst)
            for sub in ("DB", "Ini"):
                folder = os.path.join(inst.orvpath, sub)
                for path in [folder] + [os.path.join(folder, n) for n in os.listdir(folder)]:
                    os.chown(path, owner, GROUP)
            print_ini = os.path.join(inst.orvpath, "Ini", "OrvPrint.ini")
            with open(print_ini, "rb") as f:
                before = f.read()
            station = orve2e.Station(inst, "member")
            main = station.start_main_as(MEMBER, [GROUP])
            station.wait_reader_open(main)
            hand_off(station.scan)
            orve2e.wait_until(lambda: station.boxes(), what="the refusal")
            self.assertEqual(station.quit_main(main), 0, inst.output(main))
            texts = "\n".join(b["text"] for b in station.boxes())
            self.assertIn("「%s」 を 書き換えると、" % print_ini, texts)
            self.assertIn("ファイル の 持ち主 daemon か root が 書き換えて下さい。", texts)
            with open(print_ini, "rb") as f:
                self.assertEqual(f.read(), before)


if __name__ == "__main__":
    unittest.main()

"""An installation shared as the README says, with a group of its own: a member works on it
while a user outside the group tries to read its files and take their locks. The outsider
opens nothing in DB/ or Ini/, so holds up nobody, and whatever root's and the member's programs
make or replace there (a compaction at the start, scans, a hand-off) gives others no right.
The installation starts shared by the README's earlier steps (everything readable by everyone,
`.` and `exe` group-writable), so the same line serves an upgrade."""

import fcntl
import hashlib
import json
import os
import socket
import struct
import subprocess
import sys
import shutil
import tempfile
import termios
import unittest

import orve2e
from test_handoff import shipment, TODAY
from test_handoff_owner import add_base_data, hand_off

GROUP = 2345  # the installation's group, `orvsys` in the README
MEMBER = 1301  # an employee in that group
OUTSIDER = 1302  # a local user outside it

# The earlier steps gave everything to the group (`chgrp -R orvsys .`); here the programs keep
# theirs, as they are the build's own files (hard links).
EARLIER_LINE = "cd /srv/OrvSys && chgrp orvsys . exe && chgrp -R orvsys DB Ini && " \
               "chmod 2775 . exe DB Ini && chmod g+rw DB/* Ini/*"
README_LINE = "cd /srv/OrvSys && chmod 755 . exe && chgrp -R orvsys DB Ini && " \
              "chmod 2770 DB Ini && chmod g+rw,o-rwx DB/* Ini/* && rm -f exe/FileCsv.csv"
# The README's ACL way, in place of its second line.
ACL_LINE = "cd /srv/OrvSys && setfacl -m u::rwx,g::---,o::---,g:orvsys:rwx,d:u::rwx,d:g::---," \
           "d:g:orvsys:rwx,d:o::--- DB Ini && setfacl -m g::---,o::---,g:orvsys:rw DB/* Ini/* " \
           "&& chmod 755 . exe && rm -f exe/FileCsv.csv"
# An earlier version's ACL step, which left the folders' default entries giving others r-x.
EARLIER_ACL_LINE = "cd /srv/OrvSys && setfacl -m g:orvsys:rwx,d:g:orvsys:rwx DB Ini && " \
                   "setfacl -m g:orvsys:rw DB/* Ini/*"
NO_ID = 0xffffffff

# Run as OUTSIDER until the stop file appears: opens each path, and holds what opens (an flock,
# a read transaction) as a program would that wanted to stop the shop. Prints what each try
# met, once per kind, as JSON.
PROBE = r"""
import errno, fcntl, json, os, sqlite3, sys, time
stop, db, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
met, held = {}, []
def note(what, result):
    met.setdefault(what, [])
    if result not in met[what]:
        met[what].append(result)
while not os.path.exists(stop):
    for path in paths:
        try:
            fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        except OSError as e:
            note(path, errno.errorcode[e.errno])
            continue
        note(path, "opened")
        try:
            fcntl.flock(fd, fcntl.LOCK_SH | fcntl.LOCK_NB)
        except OSError:
            pass
        held.append(fd)
    try:
        con = sqlite3.connect("file:%s?mode=ro" % db, uri=True, isolation_level=None)
        con.execute("BEGIN")
        con.execute("SELECT COUNT(*) FROM KokyakuTB").fetchall()
        held.append(con)
        note("read transaction", "taken")
    except sqlite3.Error as e:
        note("read transaction", str(e))
    time.sleep(0.05)
print(json.dumps(met))
"""


def end_exclusive_mode(device):
    """What the last close of a real reader's device does to its exclusive mode, which on a pty
    lives on while socat keeps the pair open."""
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        fcntl.ioctl(fd, termios.TIOCNXCL)
    finally:
        os.close(fd)


def shape(path):
    st = os.lstat(path)
    return st.st_uid, st.st_gid, st.st_mode & 0o7777


def as_root(line, orvpath, check=True, env=None):
    """Runs a README line on the installation at `orvpath`, the group by its number."""
    line = line.replace("/srv/OrvSys", orvpath).replace(" orvsys ", " %d " % GROUP) \
               .replace(":orvsys:", ":%d:" % GROUP)
    return subprocess.run(["/bin/sh", "-c", line], check=check, env=env, capture_output=not check,
                          text=True)


def acl_entries(path, kind):
    """The access or default ACL of `path` as {(tag, id): perm}; {} where it has none."""
    try:
        raw = os.getxattr(path, "system.posix_acl_" + kind, follow_symlinks=False)
    except OSError:
        return {}
    return {(t, i): p for t, p, i in struct.iter_unpack("<HHI", raw[4:])}


def shared_files(orvpath):
    """Every entry in DB/ and Ini/, hidden ones too."""
    for sub in ("DB", "Ini"):
        folder = os.path.join(orvpath, sub)
        for name in os.listdir(folder):
            yield os.path.join(folder, name)


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class SharedInstallationTest(unittest.TestCase):

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("only root can act as other users")
        self.mask = os.umask(0o022)

    def tearDown(self):
        os.umask(self.mask)

    def start_outsider(self, inst, stop):
        orv = inst.orvpath
        paths = [os.path.join(orv, "DB"), os.path.join(orv, "Ini"), inst.db_path,
                 os.path.join(orv, "Ini", "OrvPrint.ini"), os.path.join(orv, "Ini", "OrvList.ini"),
                 os.path.join(orv, "Ini", "FileCsv.csv")]
        command = ["setpriv", "--reuid=%d" % OUTSIDER, "--regid=%d" % OUTSIDER,
                   "--clear-groups", sys.executable, "-c", PROBE, stop, inst.db_path] + paths
        return subprocess.Popen(command, cwd="/", stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True), paths

    def assert_closed_to_others(self, inst, when):
        for sub in ("DB", "Ini"):
            self.assertEqual(shape(os.path.join(inst.orvpath, sub)), (0, GROUP, 0o2770), when)
        for path in shared_files(inst.orvpath):
            uid, gid, mode = shape(path)
            self.assertEqual(mode & 0o007, 0, "%s: %s is %o" % (when, path, mode))
            self.assertEqual(gid, GROUP, "%s: %s" % (when, path))

    def test_an_outsider_neither_reads_the_shop_nor_holds_up_a_member(self):
        with open(os.path.join(orve2e.SOURCE_DIR, "README.md"), encoding="utf-8") as f:
            self.assertIn("    " + README_LINE + "\n", f.read(), "the README's sharing line")
        with orve2e.Installation(now=TODAY + "120000") as inst:
            started = self.installed_with_a_shipment(inst)
            # The hand-off an earlier version left in exe/, readable by every user.
            old_handoff = os.path.join(inst.orvpath, "exe", "FileCsv.csv")
            with open(old_handoff, "w") as f:
                f.write("P001,ボルト,\n")
            os.chmod(old_handoff, 0o644)
            as_root(EARLIER_LINE, inst.orvpath)
            as_root(README_LINE, inst.orvpath)
            self.assert_closed_to_others(inst, "after the README's steps")
            self.assertFalse(os.path.exists(old_handoff), "no copy of a voucher left in exe/")

            self.root_member_and_outsider(inst, started,
                                          lambda when: self.assert_closed_to_others(inst, when))
            self.assertEqual(shape(inst.db_path), (0, GROUP, 0o660))
            csv = os.path.join(inst.orvpath, "Ini", "FileCsv.csv")
            self.assertEqual(shape(csv), (MEMBER, GROUP, 0o660), "the hand-off, made new")
            self.assertEqual(shape(os.path.join(inst.orvpath, "Ini", "OrvPrint.ini")),
                             (MEMBER, GROUP, 0o660), "the print ini, rewritten")

    def test_the_acl_way_gives_an_outsider_nothing_either(self):
        """The README's ACL line, on the tree as installed (folders 0755, files 0644) and on
        one an earlier version's ACL step shared (whose default entries gave others r-x): the
        outsider opens nothing there, neither what the line found nor what root's and the
        member's programs make later; the member works with no box."""
        with open(os.path.join(orve2e.SOURCE_DIR, "README.md"), encoding="utf-8") as f:
            self.assertIn("    " + ACL_LINE + "\n", f.read(), "the README's ACL line")
        for earlier in (None, EARLIER_ACL_LINE):
            with self.subTest(earlier=earlier), \
                    orve2e.Installation(now=TODAY + "120000") as inst:
                started = self.installed_with_a_shipment(inst)
                if earlier:
                    as_root(earlier, inst.orvpath)
                as_root(ACL_LINE, inst.orvpath)
                self.root_member_and_outsider(
                    inst, started, lambda when: self.assert_acl_closed(inst, when))

    def installed_with_a_shipment(self, inst):
        """Base data, a shipment of C001 to hand over, Invoxa a stub any user may start, the
        programs the installation's own, and DB/, Ini/ and their files as installed (0755 and
        0644); returns the stub's record of its starts."""
        add_base_data(inst)
        inst.insert("OutTB", [shipment("P001", "ボルト", "0000003", "0000100", "C001",
                                       "000001")])
        started = inst.add_stub("Invoxa", for_others=True)
        os.chmod(inst.tmp, 0o755)
        inst.programs_for_others()
        for sub in ("DB", "Ini"):
            os.chmod(os.path.join(inst.orvpath, sub), 0o755)
        for path in shared_files(inst.orvpath):
            os.chmod(path, 0o644)
        return started

    def root_member_and_outsider(self, inst, started, assert_closed):
        """Root's start (compacting the data file) and scan, then a member's scan and hand-off
        while the outsider tries to open and hold every shared file: the outsider meets EACCES
        everywhere, the member no box; `assert_closed(when)` checks the files after each."""
        # Root's start compacts the data file: its work file is made new in DB/.
        ino = os.stat(inst.db_path).st_ino
        main = inst.start_main()
        inst.wait_reader_open(main)
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="root's receipt")
        self.assertEqual(inst.quit_main(main), 0)
        self.assertEqual(inst.boxes(), [])
        self.assertNotEqual(os.stat(inst.db_path).st_ino, ino, "compacted at the start")
        self.assertTrue(os.path.exists(os.path.join(inst.orvpath, "DB", "orvtmp.mdb")))
        assert_closed("after root's start")

        stop = os.path.join(inst.tmp, "stop-probe")
        probe, paths = self.start_outsider(inst, stop)
        try:
            station = orve2e.Station(inst, "member")
            member = self.member_scans(inst, station, 2)
            hand_off(station.scan)
            inst.wait_for(lambda: orve2e.read_lines(started) or station.boxes(),
                          what="the member's hand-off")
            self.assertEqual(station.quit_main(member), 0)
            self.assertEqual(station.boxes(), [])
            self.assertEqual(inst.count("InpTB"), 2)
            self.assertEqual(len(orve2e.read_lines(started)), 1)
        finally:
            with open(stop, "w"):
                pass
            out, err = probe.communicate(timeout=orve2e.DEFAULT_TIMEOUT)
        self.assertEqual(probe.returncode, 0, err)
        met = json.loads(out)
        for path in paths:
            self.assertEqual(met.get(path), ["EACCES"], path)
        self.assertEqual(met.get("read transaction"), ["unable to open database file"])
        assert_closed("after the member's scans and hand-off")

    def assert_acl_closed(self, inst, when):
        """DB/ and Ini/: the group's entries, and no right for others or the owning group, in
        their access and default ACLs; every entry in them gives others nothing, and one with an
        ACL gives its owning group nothing and the group read and write."""
        for sub in ("DB", "Ini"):
            folder = os.path.join(inst.orvpath, sub)
            for kind in ("access", "default"):
                entries = acl_entries(folder, kind)
                self.assertEqual(entries.get((8, GROUP)), 7, (when, folder, kind))
                self.assertEqual(entries.get((0x20, NO_ID)), 0, (when, folder, kind))
                self.assertEqual(entries.get((4, NO_ID)), 0, (when, folder, kind))
        for path in shared_files(inst.orvpath):
            self.assertEqual(os.lstat(path).st_mode & 0o007, 0, (when, path))
            entries = acl_entries(path, "access")
            if not entries:
                continue
            mask = entries.get((0x10, NO_ID), 7)
            self.assertEqual(entries.get((4, NO_ID)), 0, (when, path))
            self.assertEqual(entries.get((8, GROUP), 0) & mask & 6, 6, (when, path))

    def member_scans(self, inst, station, receipts, extra_env=None):
        """Starts the member's Main on `station`, which opens the reader with no box, and scans
        P001 until the data holds `receipts` receipts; returns the running Main."""
        member = station.start_main_as(MEMBER, [GROUP], extra_env)
        inst.wait_for(lambda: inst.holds_reader(member, station.reader) or station.boxes(),
                      what="the member's reader")
        self.assertEqual(station.boxes(), [])
        inst.wait_reader_open(member, reader=station.reader)
        station.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == receipts or station.boxes(),
                      what="the member's receipt")
        return member

    def shared(self, inst):
        """The installation shared by the README's line, its programs runnable by others."""
        add_base_data(inst)
        os.chmod(inst.tmp, 0o755)
        inst.programs_for_others()
        as_root(README_LINE, inst.orvpath)

    def test_the_outsiders_folders_in_the_temp_folder_stop_no_member(self):
        """A member without a home the system records: the outsider made all but the last name
        the member's locks' folder may take in the temp folder. The member's Main, from a
        console (no XDG_RUNTIME_DIR), keeps its locks in the last, starts with no box and no
        English line, and stores a scan; what the outsider made is left as it was."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            self.shared(inst)
            names = orve2e.temp_lock_folders(self, MEMBER)
            subprocess.run(["setpriv", "--reuid=%d" % OUTSIDER, "--regid=%d" % OUTSIDER,
                            "--clear-groups", "mkdir", "-m", "755"] + names[:-1], check=True)
            station = orve2e.Station(inst, "member")
            member = self.member_scans(inst, station, 1,
                                       {"XDG_RUNTIME_DIR": None, "ORV_LOCK_DIR": None})
            self.assertEqual(shape(names[-1]), (MEMBER, MEMBER, 0o700))
            self.assertTrue(any(n.endswith(".lock") for n in os.listdir(names[-1])))
            self.assertEqual(station.quit_main(member), 0)
            self.assertEqual(station.boxes(), [])
            self.assertEqual(inst.count("InpTB"), 1)
            for english in ("XDG_RUNTIME_DIR", "QStandardPaths", "runtime directory"):
                self.assertNotIn(english, inst.output(member))
            for name in names[:-1]:
                self.assertEqual(shape(name), (OUTSIDER, OUTSIDER, 0o755))
                self.assertEqual(os.listdir(name), [])

    def test_a_killed_root_mains_reader_lock_keeps_no_member_from_the_reader(self):
        """Root's Main on a station is killed with the reader open: its lock file stays in the
        sticky lock folder, root's, which the member may not remove. The member's Main opens
        the reader all the same, with no box, and stores a scan; root's file stays as it was."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            self.shared(inst)
            station = orve2e.Station(inst, "station")
            device = os.path.realpath(station.reader.device)
            lock = "/var/lock/LCK.." + device[5:].replace("/", "_")
            try:
                roots = inst.start("Main", {"ORV_WINDIR": station.windir})
                inst.wait_reader_open(roots, reader=station.reader)
                self.assertEqual(os.stat(lock).st_uid, 0)
                roots.kill()
                roots.wait()
                end_exclusive_mode(device)
                with open(lock, "rb") as f:
                    left = f.read()
                self.assertTrue(left.startswith(b"%d\n" % roots.pid), left)

                member = self.member_scans(inst, station, 1)
                self.assertEqual(station.quit_main(member), 0)
                self.assertEqual(station.boxes(), [])
                self.assertEqual(inst.count("InpTB"), 1)
                with open(lock, "rb") as f:
                    self.assertEqual(f.read(), left, "root's file is left as it was")
            finally:
                if os.path.exists(lock):
                    os.unlink(lock)

    def test_an_outsiders_name_at_the_readers_lock_keeps_no_member_from_the_reader(self):
        """The outsider puts something at the name of the station's reader lock in the sticky
        lock folder: an empty file, text naming no process, a named pipe, a folder, a link.
        None names a running holder and nobody holds the device: each time the member's Main
        opens the reader with no box and stores a scan; the outsider's entry stays as it was."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            self.shared(inst)
            station = orve2e.Station(inst, "station")
            device = os.path.realpath(station.reader.device)
            lock = "/var/lock/LCK.." + device[5:].replace("/", "_")
            makes = [("an empty file", "touch '%s'"), ("text naming no process",
                                                       "echo reader > '%s'"),
                     ("a named pipe", "mkfifo -m 666 '%s'"), ("a folder", "mkdir -m 755 '%s'"),
                     ("a link", "ln -s /etc/passwd '%s'")]
            try:
                for n, (what, make) in enumerate(makes, 1):
                    with self.subTest(what):
                        subprocess.run(["setpriv", "--reuid=%d" % OUTSIDER,
                                        "--regid=%d" % OUTSIDER, "--clear-groups", "sh", "-c",
                                        make % lock], check=True)
                        before = shape(lock)
                        member = self.member_scans(inst, station, n)
                        self.assertEqual(station.quit_main(member), 0)
                        self.assertEqual(station.boxes(), [])
                        self.assertEqual(inst.count("InpTB"), n)
                        self.assertEqual(shape(lock), before)
                    subprocess.run(["rm", "-rf", lock], check=True)
            finally:
                subprocess.run(["rm", "-rf", lock], check=True)

    def test_an_outsiders_lock_in_the_members_open_lock_folder_is_not_believed(self):
        """The member has no home the system records, and their own locks' folder in the temp
        folder was left open to all (0777); the outsider wrote Main's program lock there,
        naming a running process. The member's Main does not believe it and takes no other
        folder: a box names the file and its owner, Main starts, opens the reader and stores a
        scan, and the folder is the member's alone again."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            self.shared(inst)
            names = orve2e.temp_lock_folders(self, MEMBER)
            locks = names[0]
            os.mkdir(locks)
            os.chown(locks, MEMBER, MEMBER)
            os.chmod(locks, 0o777)
            planted = os.path.join(locks, "orvane-program-%s.lock"
                                   % hashlib.sha256(b"Main").hexdigest()[:32])
            subprocess.run(["setpriv", "--reuid=%d" % OUTSIDER, "--regid=%d" % OUTSIDER,
                            "--clear-groups", "sh", "-c",
                            "printf '1\\nMain\\n%s\\n' > '%s'" % (socket.gethostname(), planted)],
                           check=True)
            self.assertEqual(shape(planted)[0], OUTSIDER)
            station = orve2e.Station(inst, "member")
            member = station.start_main_as(MEMBER, [GROUP],
                                           {"XDG_RUNTIME_DIR": None, "ORV_LOCK_DIR": None})
            inst.wait_reader_open(member, reader=station.reader)
            station.scan("P001")
            inst.wait_for(lambda: inst.count("InpTB") == 1, what="the member's receipt")
            self.assertEqual([(b["title"], b["text"]) for b in station.boxes()], [(
                "起動",
                "ロック ファイル 「%s」 は ユーザー 「%d」 の 通常のファイル で、 この ユーザー の "
                "プログラム の ロック では ありません。\r\n取り除いて から 起動 します。"
                % (planted, OUTSIDER))])
            self.assertEqual(shape(locks), (MEMBER, MEMBER, 0o700))
            self.assertEqual(shape(planted)[0], MEMBER)  # the member's own lock now
            self.assertFalse(os.path.lexists(names[1]), "no other folder taken")
            self.assertEqual(station.quit_main(member), 0)

    def test_the_outsiders_start_names_the_folder_and_the_group(self):
        """A user outside the group starts Main: the box names the data folder, its owner,
        group and mode, and the group the user is not in, and asks for no retry."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            self.shared(inst)
            station = orve2e.Station(inst, "outsider")
            main = station.start_main_as(OUTSIDER)
            self.assertEqual(inst.wait_exit(main), 0)
            folder = os.path.join(inst.orvpath, "DB")
            self.assertEqual([(b["title"], b["text"]) for b in station.boxes()], [(
                "データベースを開けません",
                "データファイル｢%s/orvsys.mdb｣を開けませんでした。\r\n\r\n"
                "フォルダ 「%s」 を 開く 権利 が ユーザー 「%d」 に ありません（持ち主 「root」、 "
                "グループ 「%d」、 モード 2770）。 ユーザー 「%d」 は グループ 「%d」 に "
                "入っていません。\r\n\r\n"
                "データファイルは変更せずにそのまま残してあります。"
                % (folder, folder, OUTSIDER, GROUP, OUTSIDER, GROUP))])


def snapshot(top):
    """Every entry under `top` with its owner, group, mode and ACLs."""
    found = {}
    for root, dirs, files in os.walk(top):
        for name in ["."] + dirs + files:
            path = os.path.normpath(os.path.join(root, name))
            found[path] = (shape(path), acl_entries(path, "access"), acl_entries(path, "default"))
    return found


class AclLineStopsFirstTest(unittest.TestCase):
    """The README's ACL line where it cannot finish: without `setfacl`, and on a file system
    that takes no ACLs. It stops before its first change: every mode, owner and entry under the
    installation is as it was, the hand-off left in exe/ too, and the shell names the cause."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("only root can run the line on the installation's files")
        self.mask = os.umask(0o022)
        self.addCleanup(os.umask, self.mask)
        self.tmp = tempfile.mkdtemp(prefix="orvacl-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def installation(self, top):
        """An installation as installed, its exe/ left group-writable and holding an earlier
        version's hand-off, so that each step of the line would change something."""
        orv = os.path.join(top, "orv")
        for sub in ("exe", "DB", "Ini"):
            os.makedirs(os.path.join(orv, sub), 0o755)
        for name in ("DB/orvsys.mdb", "DB/orvorg.mdb", "Ini/OrvList.ini", "Ini/OrvPrint.ini",
                     "exe/FileCsv.csv"):
            with open(os.path.join(orv, name), "w") as f:
                f.write("x\n")
            os.chmod(os.path.join(orv, name), 0o644)
        os.chmod(os.path.join(orv, "exe"), 0o775)
        return orv

    def assert_stops_first(self, orv, env, cause):
        before = snapshot(orv)
        done = as_root(ACL_LINE, orv, check=False, env=env)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn(cause, done.stderr)
        self.assertEqual(snapshot(orv), before)

    def test_without_setfacl(self):
        tools = os.path.join(self.tmp, "bin")  # the line's other commands, and no setfacl
        os.makedirs(tools)
        for command in ("chmod", "rm"):
            os.symlink(shutil.which(command), os.path.join(tools, command))
        orv = self.installation(self.tmp)
        self.assert_stops_first(orv, dict(os.environ, PATH=tools), "setfacl: not found")

    def test_on_a_file_system_without_acls(self):
        top = os.path.join(self.tmp, "noacl")
        os.makedirs(top)
        # ramfs keeps no extended attributes, so no ACL either.
        mounted = subprocess.run(["mount", "-t", "ramfs", "-o", "mode=755", "ramfs", top],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a file system without ACLs: " + mounted.stderr)
        self.addCleanup(subprocess.run, ["umount", top])
        orv = self.installation(top)
        self.assert_stops_first(orv, None, "Operation not supported")


if __name__ == "__main__":
    unittest.main()

"""Master's file management worked from the reader: the data saved to a backup file and
loaded back (the rows as they were when saved), and a file that is no backup refused with
the live data and the remembered backup untouched."""

import ctypes
import ctypes.util
import os
import shutil
import sqlite3
import subprocess
import sys
import unittest

import masterflow
import orve2e

TABLES = ("Master", "HSeihinTB", "KokyakuTB", "UsrTB", "ZaikoTB")


def file_bytes(path, size=-1):
    with open(path, "rb") as f:
        return f.read(size)


def leave_mid_write(source, backup):
    """Writes `backup` as a program stopped in the middle of a write leaves it: the data of
    `source` with product A renamed and a product HALF added in the file, uncommitted, and the
    hot journal of that write beside it."""
    work = backup + ".work"
    shutil.copyfile(source, work)
    lib = ctypes.CDLL(ctypes.util.find_library("sqlite3"))
    db = ctypes.c_void_p()
    assert lib.sqlite3_open(work.encode(), ctypes.byref(db)) == 0
    sql = (b"BEGIN; UPDATE Master SET Name = 'UNCOMMITTED' WHERE Code = 'A'; "
           b"INSERT INTO Master (Code, Name) VALUES ('HALF', 'x');")
    assert lib.sqlite3_exec(db, sql, None, None, None) == 0
    assert lib.sqlite3_db_cacheflush(db) == 0  # the pages go into the file
    shutil.copyfile(work, backup)
    shutil.copyfile(work + "-journal", backup + "-journal")
    lib.sqlite3_exec(db, b"ROLLBACK", None, None, None)
    lib.sqlite3_close(db)
    os.remove(work)
    assert b"UNCOMMITTED" in file_bytes(backup)


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class BackupTest(unittest.TestCase):

    def setUp(self):
        self.inst = None

    def tearDown(self):
        if self.inst:
            self.inst.close_after(self.master)

    def start(self, answers):
        self.inst = orve2e.Installation(answers=answers)
        inst = self.inst
        inst.add_partner("S1", "仕入先", supplier=True)
        inst.add_staff("U1", "担当")
        for code in ("A", "B", "C"):
            inst.add_product(code, "品" + code, SyuSuu="1")
        inst.insert("HSeihinTB", [{"Code": "A", "Renban": "00001", "HSeihinCD": "B",
                                   "Suuryou": "4"}])
        self.bk = inst.remember_backup("data1")
        self.master = inst.start("Master")
        inst.wait_reader_open(self.master)
        return inst

    def rows(self):
        return {t: self.inst.query("SELECT * FROM %s ORDER BY 1, 2" % t) for t in TABLES}

    def altered_backup(self, name, sql):
        """A backup `name` in the backup folder: this data with `sql` run on it."""
        path = os.path.join(self.bk, name)
        with open(path, "wb") as f:
            f.write(file_bytes(self.inst.db_path))
        con = sqlite3.connect(path)
        con.executescript(sql)
        con.close()
        return path

    def load_by_scans(self):
        """File management, load, no save first, the only file of the folder, confirm."""
        masterflow.load_first_backup(self.inst)

    def test_saved_backup_loads_back_as_it_was(self):
        # Save: chooser's confirm, done; load: no save first, chooser's confirm, done.
        inst = self.start(["yes", "ok", "no", "yes", "ok"])
        saved = self.rows()
        inst.scan("[S]")
        inst.scan("[P]")  # save is the option at start
        inst.scan("[P]")  # the chooser proposes data1 in the remembered folder
        inst.wait_box("保存の完了")
        target = os.path.join(self.bk, "data1.orv")
        self.assertTrue(os.path.exists(target))
        self.assertEqual(file_bytes(target, 16), b"SQLite format 3\0")

        # A change after the save, made on the page: a new link.
        inst.scan("[1]")
        inst.scan("C")
        inst.scan("[H]")
        inst.scan("A")
        inst.wait_for(lambda: inst.count("HSeihinTB") == 2, what="the new link")

        self.load_by_scans()
        inst.wait_box("読込の完了")
        inst.wait_for(lambda: self.rows() == saved, what="the saved rows back")
        self.assertEqual(inst.read_ini(os.path.join(inst.orvpath, "Ini", "OrvList.ini"),
                                       "BackUp", "BackFileName"), "data1")
        self.assertEqual(inst.read_ini(os.path.join(inst.orvpath, "Ini", "OrvList.ini"),
                                       "BackUp", "BackUpPath"), self.bk)
        # Master reopens (and compacts) the loaded data after the box: no staged or
        # temporary file may stay behind once it has.
        db_folder = os.path.join(inst.orvpath, "DB")
        inst.wait_for(lambda: not [n for n in os.listdir(db_folder) if n.startswith(".")],
                      what="no temporary file left in DB")
        # Master goes on working on the loaded data (the link toggle is still on).
        inst.scan("[1]")
        inst.scan("[H]")
        inst.scan("C")
        inst.scan("[H]")
        inst.scan("B")
        inst.wait_for(lambda: inst.count("HSeihinTB") == 2, what="a link on the loaded data")

    def test_save_while_another_program_commits_is_one_sound_state(self):
        """4,000 receipts of about 3 KB; another program commits receipts in a loop while the
        data is saved: the box says 「保存の完了」 only for a copy that passes the engine's
        integrity check. A hidden file the user keeps under the staging's old name stays."""
        inst = self.start(["yes", "ok"])
        con = inst.connect()
        with con:
            con.executemany("INSERT INTO InpTB (Code, Name, Bikou, InpDate) VALUES (?, ?, ?, ?)",
                            (("A", "品A", "s" * 3000, "S%06d" % i) for i in range(4000)))
        con.close()
        users = os.path.join(self.bk, ".data1.orv.new")
        with open(users, "wb") as f:
            f.write(b"the user's own file")
        writer = subprocess.Popen([sys.executable, "-c", (
            "import fcntl, select, sqlite3, sys, time\n"
            # As a program of the suite does, it holds the data file's shared lock, so that
            # Master's reopen after the save does not compact the file away under it.
            "held = open(sys.argv[1], 'rb')\n"
            "fcntl.flock(held, fcntl.LOCK_SH)\n"
            "con = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
            "print('writing', flush=True)\n"
            "i, end = 0, time.monotonic() + 60\n"
            "while time.monotonic() < end:\n"
            "    con.execute(\"INSERT INTO InpTB (Code, Bikou, InpDate) VALUES ('W', ?, ?)\",\n"
            "                ('w' * 3000, 'W%06d' % i))\n"
            "    i += 1\n"
            "    time.sleep(0.001)\n"
            "    if i == 3: print('running', flush=True)\n"
            "    if select.select([sys.stdin], [], [], 0)[0]: break\n"
            "print(i, flush=True)\n"), inst.db_path],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(writer.stdout.readline().strip(), "writing")
            self.assertEqual(writer.stdout.readline().strip(), "running")
            inst.scan("[S]")
            inst.scan("[P]")  # save
            inst.scan("[P]")  # the chooser proposes data1 in the remembered folder
            inst.wait_for(lambda: inst.boxes() and inst.boxes()[-1]["title"] != "決定の確認",
                          what="the save's last box")
        finally:
            commits = masterflow.stop_writer(writer)
        self.assertGreater(commits, 3)
        self.assertEqual(inst.boxes()[-1]["title"], "保存の完了")
        target = os.path.join(self.bk, "data1.orv")
        saved = sqlite3.connect(target)
        try:
            self.assertEqual(saved.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
            self.assertGreaterEqual(saved.execute("SELECT count(*) FROM InpTB").fetchone()[0],
                                    4000)
        finally:
            saved.close()
        self.assertEqual(file_bytes(users), b"the user's own file")
        self.assertEqual(sorted(os.listdir(self.bk)), [".data1.orv.new", "data1.orv"])

    def test_garbage_file_is_refused_and_the_data_stays(self):
        # No save first, chooser's confirm, the error box.
        inst = self.start(["no", "yes", "ok"])
        with open(os.path.join(self.bk, "junk.orv"), "wb") as f:
            f.write(b"name,qty\r\nA,1\r\n" * 100)
        before = self.rows()
        live_bytes = file_bytes(inst.db_path)
        self.load_by_scans()
        box = inst.wait_box(" ファイル管理 （ 情報の保存・読込 ） エラー")
        self.assertIn("(Err=3343)", box["text"])
        self.assertEqual(box["icon"], "critical")
        self.assertEqual(file_bytes(inst.db_path), live_bytes)  # refused: not a byte changed
        inst.scan("[T]")  # back: the database is opened again
        self.assertEqual(self.rows(), before)
        ini = os.path.join(inst.orvpath, "Ini", "OrvList.ini")
        self.assertEqual(inst.read_ini(ini, "BackUp", "BackFileName"), "data1")
        # Still working: a link is made on the page.
        inst.scan("[1]")
        inst.scan("C")
        inst.scan("[H]")
        inst.scan("A")
        inst.wait_for(lambda: inst.count("HSeihinTB") == 2, what="a link after the refusal")

    def test_backup_left_mid_write_loads_as_last_committed(self):
        # No save first, chooser's confirm, done.
        inst = self.start(["no", "yes", "ok"])
        names = dict(inst.query("SELECT Code, Name FROM Master"))
        backup = os.path.join(self.bk, "hot.orv")
        leave_mid_write(inst.db_path, backup)
        inst.add_product("LIVE", "今のデータ")
        kept = (file_bytes(backup), file_bytes(backup + "-journal"))
        self.load_by_scans()
        inst.wait_box("読込の完了")
        inst.wait_for(lambda: inst.query("SELECT Code, Name FROM Master") and
                      dict(inst.query("SELECT Code, Name FROM Master")) == names,
                      what="the backup's last committed products")
        self.assertEqual((file_bytes(backup), file_bytes(backup + "-journal")), kept)
        left = [n for n in os.listdir(os.path.dirname(inst.db_path)) if ".restore" in n]
        self.assertEqual(left, [])

    def test_backup_that_is_no_regular_file_is_refused_at_once(self):
        # No save first, chooser's confirm, the error box.
        inst = self.start(["no", "yes", "ok"])
        zero = os.path.join(self.bk, "zero.orv")
        os.symlink("/dev/zero", zero)
        before = self.rows()
        live_bytes = file_bytes(inst.db_path)
        self.load_by_scans()
        box = inst.wait_box(" ファイル管理 （ 情報の保存・読込 ） エラー")
        self.assertIn("(Err=53)", box["text"])
        self.assertIn("「%s」は 通常のファイルではありません。" % zero, box["text"])
        self.assertEqual(file_bytes(inst.db_path), live_bytes)
        self.assertFalse(os.path.exists(os.path.join(os.path.dirname(inst.db_path),
                                                     ".orvsys.mdb.restore")))
        inst.scan("[T]")  # back: the database is opened again
        self.assertEqual(self.rows(), before)

    def test_backup_carrying_a_trigger_is_refused_and_the_data_stays(self):
        # A backup made from this data, with a trigger that would empty the products at the
        # next receipt: no save first, chooser's confirm, the error box.
        inst = self.start(["no", "yes", "ok"])
        self.altered_backup("trap.orv", "CREATE TRIGGER wipe AFTER INSERT ON InpTB "
                                        "BEGIN DELETE FROM Master; END;")
        before = self.rows()
        live_bytes = file_bytes(inst.db_path)
        self.load_by_scans()
        box = inst.wait_box(" ファイル管理 （ 情報の保存・読込 ） エラー")
        self.assertIn("(Err=3343)", box["text"])
        self.assertEqual(file_bytes(inst.db_path), live_bytes)
        self.assertEqual(inst.query("SELECT name FROM sqlite_master WHERE type = 'trigger'"), [])
        inst.scan("[T]")  # back: the database is opened again
        self.assertEqual(self.rows(), before)
        self.assertNotIn("読込の完了", [b["title"] for b in inst.boxes()])
        # A receipt now leaves every product in place.
        inst.insert("InpTB", [{"Code": "A", "InpDate": "20260101000000001"}])
        self.assertEqual(self.rows(), before)

    def test_backup_lacking_a_column_is_refused_naming_it(self):
        # A backup of an older layout of the data, without a column: no save first, chooser's
        # confirm, the error box naming the table and the column.
        inst = self.start(["no", "yes", "ok"])
        old = self.altered_backup("old.orv", "ALTER TABLE Master DROP COLUMN Unit;")
        live_bytes = file_bytes(inst.db_path)
        self.load_by_scans()
        box = inst.wait_box(" ファイル管理 （ 情報の保存・読込 ） エラー")
        self.assertIn("(Err=3343)", box["text"])
        self.assertIn("「%s」は このシステムのデータファイルではありません。\r\n"
                      "　　　表「Master」に列「Unit」がありません。" % old, box["text"])
        self.assertEqual(file_bytes(inst.db_path), live_bytes)
        self.assertEqual(os.listdir(self.bk), ["old.orv"])
        inst.scan("[T]")  # back: the database is opened again


if __name__ == "__main__":
    unittest.main()

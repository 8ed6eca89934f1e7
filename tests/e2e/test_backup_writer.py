"""Master loads a backup that another program is writing: the data loaded is one committed
state of it (a pair the other program sets in each commit is never torn), a backup in
write-ahead-log mode loads with the commits in its log, and a backup that program holds past
the wait is refused as in use, by name, with the live data kept. The backup and its journal or
log are only read."""

import os
import sqlite3
import subprocess
import sys
import unittest

import masterflow
import orve2e

# Another program on the backup: sets UsrTB.UpdDate and ZaikoTB row Z4999 to one counter in each
# commit, or holds the file for writing, or commits once in write-ahead-log mode and dies.
WRITER = """
import os, select, sqlite3, sys, time
con = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=60)
what = sys.argv[2]
if what == "logged":
    con.execute("PRAGMA journal_mode=WAL")
    con.execute("PRAGMA wal_autocheckpoint=0")
    con.execute("UPDATE UsrTB SET UpdDate = 'logged'")
    os._exit(0)
if what == "hold":
    con.execute("BEGIN EXCLUSIVE")
    con.execute("UPDATE UsrTB SET UpdDate = 'held'")
    print("held", flush=True)
    sys.stdin.read()
    os._exit(0)
i = 0
while not select.select([sys.stdin], [], [], 0)[0]:
    i += 1
    con.execute("BEGIN IMMEDIATE")
    con.execute("UPDATE UsrTB SET UpdDate = ?", (str(i),))
    con.execute("UPDATE ZaikoTB SET UpdDate = ? WHERE Code = 'Z4999'", (str(i),))
    con.execute("COMMIT")
    if i == 3:
        print("running", flush=True)
    time.sleep(0.001)
print(i, flush=True)
"""


def seen(path):
    st = os.stat(path)
    with open(path, "rb") as f:
        return f.read(), st.st_mode, st.st_uid, st.st_mtime_ns


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class BackupWriterTest(unittest.TestCase):

    def setUp(self):
        self.inst = orve2e.Installation(answers=["no", "yes", "ok"])
        self.master = None
        self.writer = None

    def tearDown(self):
        try:
            if self.writer and self.writer.poll() is None:
                self.writer.kill()
                self.writer.wait()
        finally:
            self.inst.close()

    def make_backup(self, filler_rows):
        """The backup bk/pairs.orv: a staff row, the stock rows Z0000 to Z4999 (Z4999 last, far
        from the staff row after `filler_rows` receipts of about 4 KB), the pair at 0. The live
        data holds the product LIVE."""
        inst = self.inst
        inst.add_product("LIVE", "今のデータ")
        self.bk = inst.remember_backup("pairs")
        backup = os.path.join(self.bk, "pairs.orv")
        con = sqlite3.connect(inst.db_path)
        con.execute("VACUUM INTO ?", (backup,))
        con.close()
        con = sqlite3.connect(backup)
        with con:
            con.execute("DELETE FROM Master")
            con.execute("INSERT INTO UsrTB (Code, Name, UpdDate) VALUES ('U1', '担当', '0')")
            con.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < ?) INSERT INTO InpTB (Code, InpDate, Bikou) "
                        "SELECT 'F', printf('F%010d', i), hex(randomblob(2000)) FROM n",
                        (filler_rows,))
            con.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 4999) INSERT INTO ZaikoTB (Code, ZaikoSuu, KuriSuu, UpdDate) "
                        "SELECT printf('Z%04d', i), '1', '0', '0' FROM n")
        con.close()
        return backup

    def start_writer(self, backup, what):
        self.writer = subprocess.Popen([sys.executable, "-c", WRITER, backup, what],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        return self.writer

    def start_master(self):
        self.master = self.inst.start("Master")
        self.inst.wait_reader_open(self.master)

    def load(self):
        """File management, load, no save first, the only file of the folder, confirm."""
        if not self.master:
            self.start_master()
        masterflow.load_first_backup(self.inst)

    def pair(self):
        return (self.inst.query("SELECT UpdDate FROM UsrTB"),
                self.inst.query("SELECT UpdDate FROM ZaikoTB WHERE Code = 'Z4999'"))

    def test_a_backup_another_program_commits_to_loads_as_one_commit(self):
        backup = self.make_backup(filler_rows=12000)  # about 50 MB
        writer = self.start_writer(backup, "pairs")
        self.assertEqual(writer.stdout.readline().strip(), "running")
        self.load()
        self.inst.wait_box("読込の完了")
        self.assertGreater(masterflow.stop_writer(writer), 3)
        self.inst.wait_for(lambda: self.inst.query("SELECT count(*) FROM Master") == [(0,)],
                           what="the backup's data loaded")
        (staff,), (stock,) = self.pair()
        self.assertEqual(staff, stock)
        self.assertGreaterEqual(int(staff[0]), 3)
        # Master reopens (and compacts) the loaded data after the box: no staged or temporary
        # file may stay once it has.
        db_folder = os.path.dirname(self.inst.db_path)
        self.inst.wait_for(lambda: not [n for n in os.listdir(db_folder) if n.startswith(".")],
                           what="no temporary file left in DB")

    def test_a_wal_backup_loads_with_the_commit_in_its_log(self):
        backup = self.make_backup(filler_rows=10)
        writer = self.start_writer(backup, "logged")
        writer.wait(timeout=orve2e.DEFAULT_TIMEOUT)
        writer.stdout.close()
        writer.stdin.close()
        self.assertTrue(os.path.getsize(backup + "-wal") > 0)
        files = sorted(os.listdir(self.bk))
        before = {n: seen(os.path.join(self.bk, n)) for n in files}
        self.load()
        self.inst.wait_box("読込の完了")
        self.inst.wait_for(lambda: self.inst.query("SELECT count(*) FROM Master") == [(0,)],
                           what="the backup's data loaded")
        self.assertEqual(self.inst.query("SELECT UpdDate FROM UsrTB"), [("logged",)])
        self.assertEqual(sorted(os.listdir(self.bk)), files)
        for n in files:
            self.assertEqual(seen(os.path.join(self.bk, n)), before[n], n)
        self.assertFalse(os.path.exists(self.inst.db_path + "-wal"))

    def test_a_backup_held_past_the_wait_is_refused_as_in_use(self):
        backup = self.make_backup(filler_rows=10)
        writer = self.start_writer(backup, "hold")
        self.assertEqual(writer.stdout.readline().strip(), "held")
        self.start_master()  # its start compacts the live data: what it opened is kept
        live = seen(self.inst.db_path)[0]
        self.load()
        box = self.inst.wait_box(" ファイル管理 （ 情報の保存・読込 ） エラー")
        self.assertIn("(Err=3218)", box["text"])
        self.assertIn("「%s」は 他のプログラムが 使用中です。" % backup, box["text"])
        self.assertEqual(box["icon"], "critical")
        self.assertNotIn("読込の完了", [b["title"] for b in self.inst.boxes()])
        self.assertEqual(seen(self.inst.db_path)[0], live)
        self.inst.scan("[T]")  # back: the database is opened again
        self.inst.wait_for(lambda: self.inst.query("SELECT Code FROM Master") == [("LIVE",)],
                           what="the live data kept")


if __name__ == "__main__":
    unittest.main()

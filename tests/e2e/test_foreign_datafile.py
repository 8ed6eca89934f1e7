"""A data file that is not this system's at start-up: Main and Master each refuse it with one
box that names the file and the cause, and leave it byte for byte, with the journal of a commit
cut short beside it; a FIFO in its place is refused at once instead of blocking the start; a
linked data file, one that a SQLite tool analyzed and one of this system with an interrupted
commit keep working. A FIFO at the data file's journal is named at once."""

import hashlib
import os
import sqlite3
import subprocess
import sys
import unittest

import orve2e

TITLE = "このシステムのデータファイルではありません"
KEPT = "\r\n\r\nファイルは変更せずにそのまま残してあります。"


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def run_sql(path, script):
    con = sqlite3.connect(path)
    try:
        con.executescript(script)
    finally:
        con.close()


INTERRUPTED = """
import os, sqlite3, sys
con = sqlite3.connect(sys.argv[1], isolation_level=None)
con.execute("PRAGMA cache_size=1")
con.execute("BEGIN")
for i in range(300):
    con.execute("INSERT INTO Master (Code, Name) VALUES (?, ?)", ("C%d" % i, "x" * 200))
os._exit(0)
"""


def interrupt_a_commit(path):
    """Leaves `path` as a program killed in the middle of a commit leaves it: 300 products in
    a transaction whose pages already went into the file, and the journal beside it."""
    subprocess.run([sys.executable, "-c", INTERRUPTED, path], check=True)
    assert os.path.exists(path + "-journal")


@unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Master"),
                     "Main or Master is not built")
class ForeignDataFileTest(unittest.TestCase):

    def refused(self, program, make, cause):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            make(inst)
            is_file = os.path.isfile(inst.db_path)
            before = digest(inst.db_path) if is_file else None
            journal = inst.db_path + "-journal"
            journal_before = digest(journal) if os.path.exists(journal) else None
            folder = sorted(os.listdir(os.path.dirname(inst.db_path)))
            proc = inst.start(program)
            clock = orve2e.OwnClock(proc)
            clock.wait_exit(proc)
            self.assertLess(clock.seconds, 20, "refused at once")
            boxes = inst.boxes()
            self.assertEqual([b["title"] for b in boxes], [TITLE], inst.output(proc))
            self.assertEqual(boxes[0]["text"], "データファイル｢" + inst.db_path +
                             "｣はこのシステムのデータファイルではありません。\r\n" + cause + KEPT)
            self.assertEqual(boxes[0]["icon"], "critical")
            if is_file:
                self.assertEqual(digest(inst.db_path), before)
            if journal_before:
                self.assertEqual(digest(journal), journal_before)
            self.assertEqual(sorted(os.listdir(os.path.dirname(inst.db_path))), folder)
            self.assertFalse(inst.holds_reader(proc))

    def takes_a_scan(self, inst):
        """Main starts without a box, records a receipt scan and ends the user's way."""
        main = inst.start_main()
        inst.wait_reader_open(main)
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 1 or inst.boxes(), what="the receipt")
        self.assertEqual(inst.boxes(), [])
        self.assertEqual(inst.quit_main(main), 0)

    def test_each_program_refuses_a_foreign_or_incomplete_file_and_leaves_it(self):
        def foreign(inst):
            os.remove(inst.db_path)
            run_sql(inst.db_path, "CREATE TABLE Stuff (a, b); INSERT INTO Stuff VALUES (1, 2);")

        def no_unit(inst):
            run_sql(inst.db_path, "ALTER TABLE Master DROP COLUMN Unit;")

        def trigger(inst):
            run_sql(inst.db_path, "CREATE TRIGGER wipe AFTER INSERT ON InpTB "
                                  "BEGIN DELETE FROM Master; END;")

        cases = [
            (foreign, "表「Master」がありません。"),
            (no_unit, "表「Master」に列「Unit」がありません。"),
            (trigger, "このシステムにないトリガ「wipe」があります。"),
        ]
        for program in ("Main", "Master"):
            for make, cause in cases:
                with self.subTest(program=program, case=make.__name__):
                    self.refused(program, make, cause)

    def test_a_foreign_file_with_an_interrupted_commit_is_left_with_its_journal(self):
        def trigger_and_journal(inst):
            run_sql(inst.db_path, "CREATE TRIGGER wipe AFTER INSERT ON InpTB "
                                  "BEGIN DELETE FROM Master; END;")
            interrupt_a_commit(inst.db_path)

        for program in ("Main", "Master"):
            with self.subTest(program=program):
                self.refused(program, trigger_and_journal,
                             "このシステムにないトリガ「wipe」があります。")

    def test_this_systems_file_with_an_interrupted_commit_is_rolled_back_and_opens(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            interrupt_a_commit(inst.db_path)
            main = inst.start_main()
            inst.wait_reader_open(main)
            self.assertEqual(inst.boxes(), [])
            self.assertFalse(os.path.exists(inst.db_path + "-journal"))
            self.assertEqual(inst.count("Master"), 1)
            self.assertEqual(inst.quit_main(main), 0)
            self.assertEqual(sorted(os.listdir(os.path.dirname(inst.db_path))),
                             ["orvsys.mdb", "orvtmp.mdb"])

    def test_a_data_file_a_sqlite_tool_analyzed_opens_and_takes_scans(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            run_sql(inst.db_path, "ANALYZE;")
            self.assertNotEqual(inst.query("SELECT name FROM sqlite_master "
                                           "WHERE name = 'sqlite_stat1'"), [])
            self.takes_a_scan(inst)

    def test_a_fifo_in_the_data_files_place_is_refused_without_waiting(self):
        def fifo(inst):
            os.remove(inst.db_path)
            os.mkfifo(inst.db_path)

        for program in ("Main", "Master"):
            with self.subTest(program=program):
                self.refused(program, fifo,
                             "通常のファイルではありません（名前付きパイプやデバイスなど）。")

    def test_a_fifo_at_the_journal_is_named_without_waiting(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            before = digest(inst.db_path)
            journal = inst.db_path + "-journal"
            os.mkfifo(journal)
            proc = inst.start("Main")
            clock = orve2e.OwnClock(proc)
            clock.wait_exit(proc)
            self.assertLess(clock.seconds, 20, "refused at once")
            boxes = inst.boxes()
            self.assertEqual([b["title"] for b in boxes], ["データベースを開けません"],
                             inst.output(proc))
            self.assertEqual(boxes[0]["text"],
                             "データファイル｢" + inst.db_path + "｣を開けませんでした。\r\n\r\n"
                             "「" + journal + "」 は 通常の ファイル では ありません"
                             "（名前付きパイプ）。\r\nこの 名前 は データベース が 使います。"
                             "取り除いてから、もう一度 実行して下さい。\r\n\r\n"
                             "データファイルは変更せずにそのまま残してあります。")
            self.assertEqual(digest(inst.db_path), before)
            self.assertFalse(inst.holds_reader(proc))

    def test_a_journal_planted_while_main_runs_is_named_by_the_scan(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            journal = inst.db_path + "-journal"
            main = inst.start_main()
            inst.wait_reader_open(main)
            os.mkfifo(journal)
            inst.scan("P001")
            box = inst.wait_box("入荷の記録エラー")
            cause = ("「" + journal + "」 は 通常の ファイル では ありません（名前付きパイプ）。"
                     "\r\nこの 名前 は データベース が 使います。"
                     "取り除いてから、もう一度 実行して下さい。")
            self.assertTrue(box["text"].startswith(cause + "\r\nコード 「 P001 」 の入荷を"),
                            box["text"])
            boxes = inst.boxes()
            self.assertEqual(boxes[0]["title"], "Storekeep")
            self.assertEqual(boxes[0]["text"], "Error number: 3055\r" + cause)
            os.remove(journal)  # before a look at the file: its reader would wait in the FIFO
            self.assertEqual(inst.count("InpTB"), 0)
            os.remove(inst.msgbox_log)
            inst.scan("P001")
            inst.wait_for(lambda: inst.count("InpTB") == 1 or inst.boxes(),
                          what="the receipt once the FIFO is gone")
            self.assertEqual(inst.boxes(), [])
            self.assertEqual(inst.quit_main(main), 0)

    def test_a_linked_data_file_keeps_working(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            real = os.path.join(inst.tmp, "elsewhere", "data.mdb")
            os.makedirs(os.path.dirname(real))
            os.rename(inst.db_path, real)
            os.symlink(real, inst.db_path)
            self.takes_a_scan(inst)
            self.assertTrue(os.path.islink(inst.db_path))
            con = sqlite3.connect(real)
            try:
                self.assertEqual(con.execute("SELECT COUNT(*) FROM InpTB").fetchone()[0], 1)
            finally:
                con.close()


if __name__ == "__main__":
    unittest.main()

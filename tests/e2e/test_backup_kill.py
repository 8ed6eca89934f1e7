"""Master killed (SIGKILL) at moments spread over a restore of a large backup: whatever the
moment, the live database is afterwards either the old data or the loaded data, whole."""

import os
import random
import signal
import sqlite3
import time
import unittest

import orve2e


def products(path):
    con = sqlite3.connect(path)
    try:
        ok = con.execute("PRAGMA integrity_check").fetchone()[0]
        codes = [r[0] for r in con.execute("SELECT Code FROM Master ORDER BY Code")]
        return ok, codes
    finally:
        con.close()


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class BackupKillTest(unittest.TestCase):

    def test_killed_during_a_restore_leaves_old_or_new_data_whole(self):
        rng = random.Random(11)
        outcomes = set()
        for round_no in range(8):
            with self.subTest(round=round_no), \
                    orve2e.Installation(answers=["no", "yes", "ok"]) as inst:
                inst.add_product("OLD", "old")
                bk = os.path.join(inst.tmp, "bk")
                os.makedirs(bk)
                backup = os.path.join(bk, "big.orv")
                # A backup of about 20 MB, so the restore takes a while.
                con = sqlite3.connect(inst.db_path)
                con.execute("DELETE FROM Master")
                con.execute("INSERT INTO Master (Code, Name) VALUES ('NEW', 'new')")
                con.execute("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                            "WHERE n < 5000) INSERT INTO InpTB (Code, InpDate, Bikou) "
                            "SELECT 'NEW', printf('2024%010d', n), hex(randomblob(2000)) FROM s")
                con.commit()
                con.execute("VACUUM INTO ?", (backup,))
                con.execute("DELETE FROM InpTB")
                con.execute("DELETE FROM Master")
                con.execute("INSERT INTO Master (Code, Name) VALUES ('OLD', 'old')")
                con.commit()
                con.execute("VACUUM")
                con.close()
                inst.set_list_ini("BackUp", "BackUpPath", bk)

                master = inst.start("Master")
                inst.wait_reader_open(master)
                inst.scan("[S]")
                inst.scan("{DOWN}")
                inst.scan("[P]")
                inst.wait_box("保存の確認")
                inst.scan("{TAB}")
                inst.scan("{TAB}")
                inst.scan("[P]")
                inst.wait_box("決定の確認")
                time.sleep(rng.uniform(0, 0.15))  # the moment of the kill
                master.send_signal(signal.SIGKILL)
                master.wait()

                ok, codes = products(inst.db_path)
                self.assertEqual(ok, "ok")
                self.assertIn(codes, (["OLD"], ["NEW"]))
                outcomes.add(codes[0])
        print("data left after the kills:", sorted(outcomes))


if __name__ == "__main__":
    unittest.main()

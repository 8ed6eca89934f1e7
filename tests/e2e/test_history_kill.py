"""A history save of 200,000 movements killed (SIGKILL) at several instants: each kill leaves
the live database whole, either as before the save (every row there, nothing registered) or
as after it (the rows in a complete, registered history file), never in between. What a kill
left in the history folder (the hidden work file, a named file never registered) blocks
nothing: the next save of the period clears it and saves. A file the user put there under that
name is refused by the save and by the load, and stays."""

import glob
import os
import shutil
import signal
import unittest

import historye2e as H
import orve2e

N = 200000
PRODUCTS = 50
FILE = "RRK20250101-20250131.rrk"
SAVE = ["[Q]", "[P]", "[P]"]  # the save, its period and its file as offered


def kill(main):
    main.send_signal(signal.SIGKILL)
    main.wait()


def fill(inst):
    con = inst.connect()
    with con:
        con.executemany(
            "INSERT INTO Master (Code, Name, NyuSuu, SyuSuu) VALUES (?, ?, '1', '1')",
            (("P%03d" % p, "品%03d" % p) for p in range(PRODUCTS)))
        con.executemany(
            "INSERT INTO ZaikoTB (Code, ZaikoSuu, KuriSuu, InpDate, UpdDate) "
            "VALUES (?, '100000', '0', '20241201000000', '20241201000000')",
            (("P%03d" % p,) for p in range(PRODUCTS)))
        con.executemany(
            "INSERT INTO InpTB (Code, Name, NyuSuu, NyuPrice, NyuSakiCD, NysName, NyuDate, "
            "NyuTime, Unit, NyuNebiki, Henkyaku, TanCD, TanName, Bikou, InpDate, UpdDate) "
            "VALUES (?, 'Item''s name', '0000001', '0000100', 'S001', '仕入先一', ?, ?, '個', "
            "'0000000', '0000000', 'T001', '担当一', '', ?, ?)",
            (("P%03d" % (i % PRODUCTS), "202501%02d" % (1 + i % 31), "%06d" % (i % 240000),
              "2025%010d" % i, "2025%010d" % i) for i in range(N)))
    con.close()


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class HistoryKillTest(unittest.TestCase):

    def state(self, inst, hist):
        """'before' or 'after', checked whole; anything else fails the test."""
        jan = inst.count("InpTB")
        reg = [r for r in H.register(inst) if r[0] == "20250101"]
        path = os.path.join(hist, FILE)
        kuri = inst.query("SELECT DISTINCT KuriSuu FROM ZaikoTB")
        if jan == N and reg == []:
            self.assertEqual(kuri, [("0",)])  # the carried-over stock untouched
            return "before"
        self.assertEqual((jan, len(reg)), (0, 1), "neither before nor after the save")
        self.assertTrue(os.path.exists(path))
        self.assertEqual(H.file_rows(path, "SELECT count(*) FROM InpTB"), [(N,)])
        self.assertEqual(reg[0][3], str(os.path.getsize(path)))
        self.assertEqual(kuri, [("100000",)])  # nothing live: all of the stock carried over
        return "after"

    def test_a_killed_save_leaves_before_or_after(self):
        with orve2e.Installation(now="20250101090000") as inst:
            inst.add_partner("S001", "仕入先一", supplier=True)
            inst.add_partner("C001", "得意先一", customer=True)
            inst.add_staff("T001", "担当一")
            fill(inst)
            H.install_template(inst)
            H.settings_row(inst, "rrk")
            # An older saved period, so the load gets as far as the file chooser.
            inst.insert("RirekiTB", [{"DateFrom": "20241201", "DateTo": "20241231",
                                      "KakuTyo": "rrk", "FileSize": "4096",
                                      "FileUpdate": "20250101000000"}])
            hist = H.history_folder(inst)
            pristine = inst.db_path + ".pristine"
            shutil.copy(inst.db_path, pristine)

            def hidden_temp():
                return glob.glob(os.path.join(hist, "." + FILE + ".*"))

            def journal():
                return os.path.exists(inst.db_path + "-journal")

            # The instants: as soon as the save is asked for, while the compacted file is
            # written, once it has its name, while the live database changes, after the box.
            instants = [
                ("asked", lambda: True),
                ("writing", lambda: hidden_temp()),
                ("named", lambda: os.path.exists(os.path.join(hist, FILE))),
                ("deleting", journal),
                ("done", lambda: any(b["title"] == "保存の完了" for b in inst.boxes())),
            ]
            # After a kill that left the data as before, the next run starts from what the kill
            # left in the history folder: its save must clear that and get as far as the last.
            seen = {}
            over_leftovers = []
            state = "after"
            for name, instant in instants:
                if state == "after":
                    shutil.copy(pristine, inst.db_path)
                    for f in glob.glob(os.path.join(hist, "*")) + hidden_temp():
                        os.remove(f)
                elif os.path.exists(os.path.join(hist, FILE)) or hidden_temp():
                    over_leftovers.append(name)
                main = self.main_with(inst, SAVE)
                inst.wait_for(lambda: instant() or main.poll() is not None, timeout=180,
                              what="instant " + name)
                kill(main)
                self.assertNotIn("ファイル 既存エラー", [b["title"] for b in inst.boxes()])
                state = seen[name] = self.state(inst, hist)
                if state == "after":
                    self.assertEqual(hidden_temp(), [])
            print("states at the kills:", seen, "runs over leftovers:", over_leftovers)
            self.assertEqual(seen["asked"], "before")
            self.assertEqual(seen["done"], "after")
            self.assertTrue(over_leftovers, "no kill left a file behind")

            # The user's own file of that name.
            shutil.copy(pristine, inst.db_path)
            for f in glob.glob(os.path.join(hist, "*")) + hidden_temp():
                os.remove(f)
            with open(os.path.join(hist, FILE), "wb") as f:
                f.write(b"mine")
            self.refused_by_save(inst, hist)
            self.refused_by_load(inst, hist)
            with open(os.path.join(hist, FILE), "rb") as f:
                self.assertEqual(f.read(), b"mine")

    def main_with(self, inst, scans):
        """Main started afresh (its box log too), the scans given to it."""
        if os.path.exists(inst.msgbox_log):
            os.remove(inst.msgbox_log)
        main = inst.start_main()
        inst.wait_reader_open(main)
        for s in scans:
            inst.scan(s)
        return main

    def refused_by_save(self, inst, hist):
        """A save of the period refuses the name the user's file holds, and changes nothing."""
        main = self.main_with(inst, SAVE)
        inst.wait_box("ファイル 既存エラー")
        kill(main)
        self.assertEqual(self.state(inst, hist), "before")

    def refused_by_load(self, inst, hist):
        """A history file the register does not know is refused, and stays."""
        main = self.main_with(inst, ["[S]", "{TAB}{TAB}", "[P]"])
        box = inst.wait_box(" 履歴ファイル 管理不整合エラー")
        self.assertIn(FILE[:-4], box["text"])
        self.assertTrue(os.path.exists(os.path.join(hist, FILE)))
        kill(main)
        self.assertEqual(self.state(inst, hist), "before")


if __name__ == "__main__":
    unittest.main()

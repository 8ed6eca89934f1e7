"""SIGTERM, SIGHUP and SIGINT (a log-out, a shut-down, an administrator's kill) end each program
as its quit does: it exits, unsaved grid edits are not stored, the reader's lock file in the
system's lock folder and the program's locks in the runtime folder are gone, and another user's
Main then opens the reader. Also while a modal dialog is open and during start-up, with a box
open before the main loop runs. Every scan received before the signal is handled first, as
behind the quit scans: queued behind others or behind a box a scan opened, in Main and in
Master."""

import glob
import os
import shutil
import signal
import subprocess
import unittest

import orve2e
import xscreen

NOW = "20240501100000"
NOBODY = 65534
PORT_TITLE = "通信ポート(COM) 未設定"
END_CAPTION = " システムを終了します"
NOT_REGISTERED = "取扱商品 未登録エラー"


def serial_lock(device):
    """The reader's lock file: named after the device its name leads to (/dev/pts/N)."""
    return "/var/lock/LCK.." + os.path.realpath(device)[5:].replace("/", "_")


def runtime_locks(rundir):
    return glob.glob(os.path.join(rundir, "*.lock"))


def reachable_by(uid, path):
    """Whether user `uid` can run `path` (the build may sit in a folder only root can enter)."""
    return subprocess.run(["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid, "--clear-groups",
                           "test", "-x", path]).returncode == 0


@unittest.skipUnless(all(orve2e.built_program(p) for p in orve2e.PROGRAMS),
                     "the programs are not built")
class SignalQuitTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.display = xscreen.Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def ends_by(self, inst, proc, sig):
        """Sends `sig` to a running program; it must exit on its own, leaving no lock."""
        self.assertIsNone(proc.poll(), inst.output(proc))
        proc.send_signal(sig)
        self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
        if inst.reader:
            self.assertFalse(os.path.lexists(serial_lock(inst.reader.device)))
        self.assertEqual(runtime_locks(inst.rundir), [])
        # No journal: what was not committed is rolled back; the compaction's work file stays.
        self.assertLessEqual(set(os.listdir(os.path.join(inst.orvpath, "DB"))),
                             {"orvsys.mdb", "orvtmp.mdb"})

    def another_user_opens_the_reader(self, inst):
        """Main of another user (or root, where that user cannot reach the build) opens the
        reader with no port box, then quits the user's way."""
        uid = NOBODY if reachable_by(NOBODY, orve2e.built_program("Main")) else None
        home = os.path.join(inst.tmp, "home")
        os.makedirs(home, exist_ok=True)
        if uid is not None:
            orve2e.give_tree(inst.tmp, uid, uid)
            os.chown(os.path.realpath(inst.reader.device), uid, uid)
        before = len(inst.boxes())
        main = inst.start("Main", {"HOME": home}, uid=uid)
        inst.wait_reader_open(main)
        self.assertNotIn(PORT_TITLE, [b["title"] for b in inst.boxes()[before:]])
        self.assertEqual(inst.quit_main(main), 0)

    def test_main_ends_on_each_signal_as_its_quit_does(self):
        def unsaved_edit(inst, main):
            inst.scan("P1")
            inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
            inst.scan("{2}{TAB}")
            inst.scan("[U]")  # answered Cancel: the edit is there, and stays unsaved
            inst.wait_box("ミルカＱＺ")

        def quit_dialog(inst, main):
            inst.scan("[U]")
            self.display.wait_window(main, END_CAPTION)

        def start_up_box(inst, main):
            self.display.wait_window(main, PORT_TITLE)

        # signal, what is open when it comes, whether the reader opens, environment
        cases = [
            (signal.SIGTERM, unsaved_edit, True, {}),
            (signal.SIGHUP, quit_dialog, True, self.display.env),
            # a real box, shown during start-up before the loop runs
            (signal.SIGINT, start_up_box, False, dict(self.display.env, ORV_MSGBOX_LOG="")),
        ]
        for sig, situation, reader, env in cases:
            with self.subTest(sig.name), orve2e.Installation(
                    now=NOW, answers=["cancel"], reader=reader) as inst:
                inst.add_base_data()
                inst.add_product("P1", "品一", NyuSuu="1")
                stock = inst.query("SELECT Code, ZaikoSuu FROM ZaikoTB ORDER BY Code")
                main = inst.start_main(env)
                if reader:
                    inst.wait_reader_open(main)
                situation(inst, main)
                self.ends_by(inst, main, sig)
                if situation is unsaved_edit:
                    self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB"), [("0000001",)])
                    self.assertEqual(inst.query("SELECT Code, ZaikoSuu FROM ZaikoTB ORDER BY Code"),
                                     [(c, "1" if c == "P1" else s) for c, s in stock])
                if reader:
                    self.another_user_opens_the_reader(inst)

    def test_main_handles_every_scan_received_before_the_signal(self):
        """The scans go to the reader in one piece, so all of them are in when the first one is
        stored or its box shows; each takes a second of its own, so most still wait then."""
        def first_stored(inst, main):
            inst.wait_for(lambda: inst.count("InpTB") >= 1, what="the first receipt")

        def box_shown(inst, main):
            self.display.wait_window(main, NOT_REGISTERED)

        # signal, scans, what comes before the signal, environment, receipts and shipments
        # stored, the boxes logged meanwhile (title, answer)
        cases = [
            (signal.SIGTERM, ["P1", "P1", "X9", "P1", "P1"], first_stored, {}, (4, 0),
             [(NOT_REGISTERED, "ok")]),  # refused by name, though nobody read the box
            # the edit of the second receipt's quantity is not stored, and the page is left for
            # the shipment all the same (a second after the first receipt at least)
            (signal.SIGINT, ["P1", "P1", "{2}{TAB}", "[1]", "P1"], first_stored, {}, (2, 1),
             [("ミルカＱＺ", "no")]),
            # a real box open, with scans behind it
            (signal.SIGHUP, ["X9", "P1", "P1"], box_shown,
             dict(self.display.env, ORV_MSGBOX_LOG=""), (2, 0), []),
        ]
        for sig, scans, situation, env, stored, boxes in cases:
            with self.subTest(sig.name), orve2e.Installation(now=NOW) as inst:
                inst.add_base_data()
                inst.add_product("P1", "品一", NyuSuu="1", SyuSuu="1")
                main = inst.start_main(env)
                inst.wait_reader_open(main)
                inst.reader.send("\r\n".join(scans))
                situation(inst, main)
                self.ends_by(inst, main, sig)
                self.assertEqual((inst.count("InpTB"), inst.count("OutTB")), stored)
                self.assertEqual(set(inst.query("SELECT NyuSuu FROM InpTB")), {("0000001",)})
                self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code = 'P1'"),
                                 [(str(stored[0] - stored[1]),)])
                self.assertEqual([(b["title"], b["answer"]) for b in inst.boxes()], boxes)

    def test_master_stores_each_link_scanned_before_the_signal(self):
        """Codes scanned to be linked on the bill-of-materials page, behind the box of one that
        cannot be (the source itself)."""
        with orve2e.Installation() as inst:
            for code in ("A", "B", "C", "D"):
                inst.add_product(code, "品" + code, SyuSuu="2", Unit="個")
            master = inst.start("Master", dict(self.display.env, ORV_MSGBOX_LOG=""))
            inst.wait_reader_open(master)
            inst.reader.send("\r\n".join(["[1]", "A", "[H]", "A", "B", "C", "D"]))
            self.display.wait_window(master, "関連付けエラー")
            self.ends_by(inst, master, signal.SIGINT)
            self.assertEqual(inst.query("SELECT HSeihinCD FROM HSeihinTB WHERE Code = 'A' "
                                        "ORDER BY Renban"), [("B",), ("C",), ("D",)])

    def test_master_and_invoxa_end_on_a_signal(self):
        for name, sig in (("Master", signal.SIGTERM), ("Invoxa", signal.SIGHUP)):
            with self.subTest(name), orve2e.Installation(reader=name == "Master") as inst:
                inst.add_base_data()
                with open(os.path.join(inst.orvpath, "Ini", "FileCsv.csv"), "wb") as f:
                    f.write("品番,商品名,出荷単価,個数,単位,値引,合計(税込),備考,\r\n"
                            "P001,商品一,150,1,個,0,0,,\r\n".encode("cp932"))
                proc = inst.start(name)
                if inst.reader:
                    inst.wait_reader_open(proc)
                else:
                    inst.wait_for(lambda: runtime_locks(inst.rundir), what="Invoxa's lock")
                self.ends_by(inst, proc, sig)


if __name__ == "__main__":
    unittest.main()

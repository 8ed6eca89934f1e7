"""Two Unix users on one installation: a station run as root hands over vouchers, and the
files it writes there stay the installation owner's, so the owner's own station can hand over
again afterwards. A link the owner plants at the hand-off file to a root-only file is neither
written through by root's Main nor read by root's Invoxa."""

import os
import unittest

import orve2e
from test_handoff import shipment, TODAY
from test_invoxa import TITLES, set_print_ini

OWNER = 1234


def shape(path):
    st = os.stat(path)
    return st.st_uid, st.st_gid, st.st_mode & 0o7777


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def add_base_data(inst):
    inst.add_partner("S001", "仕入先一", supplier=True)
    inst.add_partner("C001", "得意先一", customer=True)
    inst.add_staff("T001", "担当一")
    inst.add_product("P001", "ボルト")


def hand_off(scan):
    scan("[4]")
    scan("#C001#")
    scan("[E]")
    scan("[G]")


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class HandoffOwnerTest(unittest.TestCase):

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("only root can act as another user")
        self.mask = os.umask(0o022)

    def tearDown(self):
        os.umask(self.mask)

    def give_installation(self, inst):
        """Hands the installation to OWNER, its folders open to OWNER's group (OWNER alone);
        the programs become files of its exe/, so that root's programs too run from the
        owner's installation (links into root's build would make the build the installation)."""
        os.chmod(inst.tmp, 0o755)
        inst.programs_for_others()
        for sub in ("", "DB", "Ini", "exe"):
            folder = os.path.join(inst.orvpath, sub)
            os.chown(folder, OWNER, OWNER)
            os.chmod(folder, 0o775)
        for sub in ("DB", "Ini"):
            for name in os.listdir(os.path.join(inst.orvpath, sub)):
                path = os.path.join(inst.orvpath, sub, name)
                os.chown(path, OWNER, OWNER)
                os.chmod(path, 0o664)

    def start_as_owner(self, inst, station, shared_windir=False):
        """The station's Main run by OWNER, on a reader the owner may open. With
        `shared_windir` the Windows folder and its Orvsys.ini are root's, open to OWNER's group,
        the folder sticky (1775)."""
        home = os.path.dirname(station.windir)
        for root, dirs, files in os.walk(home):
            for name in dirs + files:
                os.lchown(os.path.join(root, name), OWNER, OWNER)
        os.chown(home, OWNER, OWNER)
        if shared_windir:
            os.chown(station.windir, 0, OWNER)
            os.chmod(station.windir, 0o1775)
            os.chown(os.path.join(station.windir, "Orvsys.ini"), 0, OWNER)
            os.chmod(os.path.join(station.windir, "Orvsys.ini"), 0o664)
        os.chown(os.path.realpath(station.reader.device), OWNER, OWNER)
        env = {"ORV_WINDIR": station.windir, "ORV_LOCK_DIR": station.rundir,
               "ORV_MSGBOX_LOG": station.msgbox_log, "HOME": home}
        return inst.start("Main", env, uid=OWNER, cwd=home)

    def test_the_owner_hands_over_again_after_roots_hand_off(self):
        with orve2e.Installation(now=TODAY + "120000") as inst:
            add_base_data(inst)
            inst.insert("OutTB", [shipment("P001", "ボルト", "0000003", "0000100", "C001",
                                           "000001")])
            started = inst.add_stub("Invoxa", for_others=True)
            csv = os.path.join(inst.orvpath, "Ini", "FileCsv.csv")
            work = os.path.join(inst.orvpath, "DB", "orvtmp.mdb")
            self.give_installation(inst)
            # The owner's earlier hand-off.
            with open(csv, "wb") as f:
                f.write(b"old,\r\n")
            os.chown(csv, OWNER, OWNER)
            os.chmod(csv, 0o664)

            main = inst.start_main()
            inst.wait_reader_open(main)
            hand_off(inst.scan)
            inst.wait_for(lambda: len(orve2e.read_lines(started)) == 1, what="root's hand-off")
            self.assertEqual(inst.quit_main(main), 0)
            self.assertEqual(inst.boxes(), [])
            handed = read_bytes(csv)
            self.assertIn("ボルト".encode("cp932"), handed)
            self.assertEqual(shape(csv), (OWNER, OWNER, 0o664), "the replaced file's owner")
            self.assertEqual(shape(work), (OWNER, OWNER, 0o664), "the work file, made new")
            self.assertEqual(shape(inst.db_path), (OWNER, OWNER, 0o664))

            station = orve2e.Station(inst, "owner")
            owner_main = self.start_as_owner(inst, station)
            station.wait_reader_open(owner_main)
            hand_off(station.scan)
            inst.wait_for(lambda: len(orve2e.read_lines(started)) == 2 or station.boxes(),
                          what="the owner's hand-off")
            self.assertEqual(station.boxes(), [])
            self.assertEqual(len(orve2e.read_lines(started)), 2)
            self.assertEqual(station.quit_main(owner_main), 0)
            self.assertEqual(read_bytes(csv), handed)
            self.assertEqual(shape(csv), (OWNER, OWNER, 0o664))

    def test_a_quit_that_a_sticky_folder_keeps_from_storing_the_date_says_so(self):
        with orve2e.Installation(now=TODAY + "120000") as inst:
            add_base_data(inst)
            self.give_installation(inst)
            station = orve2e.Station(inst, "owner")
            ini = os.path.join(station.windir, "Orvsys.ini")
            with open(ini, "ab") as f:
                f.write(b"[DATE]\r\nLastBusiDt=20240412\r\n")
            before = read_bytes(ini)
            main = self.start_as_owner(inst, station, shared_windir=True)
            station.wait_reader_open(main)
            self.assertEqual(station.quit_main(main), 0)
            self.assertEqual(read_bytes(ini), before)
            boxes = station.boxes()
            self.assertEqual(len(boxes), 1, boxes)
            text = boxes[0]["text"]
            self.assertIn("業務日付 「 %s 」 を 保存できませんでした。" % TODAY, text)
            self.assertIn("「%s」 フォルダ には 書き込めますが、 スティッキー ビット" % station.windir,
                          text)
            self.assertIn("ファイル と フォルダ の 持ち主 root が 書き換えて下さい。", text)
            self.assertIn("業務日付 が 「 20240412 」 に なります。", text)

    def test_roots_hand_off_through_the_owners_link_to_a_root_file_is_refused(self):
        with orve2e.Installation(now=TODAY + "120000") as inst:
            add_base_data(inst)
            inst.insert("OutTB", [shipment("P001", "ボルト", "0000003", "0000100", "C001",
                                           "000001")])
            started = inst.add_stub("Invoxa")
            self.give_installation(inst)
            secret = os.path.join(inst.tmp, "secret")
            os.mkdir(secret, 0o700)
            root_file = os.path.join(secret, "root.txt")
            with open(root_file, "wb") as f:
                f.write(b"root's own\n")
            os.chmod(root_file, 0o600)
            csv = os.path.join(inst.orvpath, "Ini", "FileCsv.csv")
            os.symlink(root_file, csv)
            os.lchown(csv, OWNER, OWNER)

            main = inst.start_main()
            inst.wait_reader_open(main)
            hand_off(inst.scan)
            box = inst.wait_box(" 「伝票」 印刷")
            self.assertIn("「%s」 は ユーザー" % csv, box["text"])
            self.assertIn("持ち主 の 違う リンク は たどりません", box["text"])
            self.assertEqual(inst.quit_main(main), 0)
            self.assertEqual(read_bytes(root_file), b"root's own\n")
            self.assertEqual(os.listdir(secret), ["root.txt"])
            self.assertTrue(os.path.islink(csv))
            self.assertFalse(os.path.exists(started) and orve2e.read_lines(started))

    @unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
    def test_roots_invoxa_reads_nothing_through_the_owners_link_to_a_root_file(self):
        handoff = "".join(",".join(line) + ",\r\n" for line in
                          [TITLES, ["A001", "秘密の品", "1005", "2", "個", "0", "0", ""]])
        contents = [("in the hand-off's format", handoff.encode("cp932")),
                    ("in another format", b"\x89PNG root's own\n")]
        for what, content in contents:
            with self.subTest(what), orve2e.Installation(reader=False, with_db=False,
                                                         now=TODAY + "120000") as inst:
                set_print_ini(inst, {("Rpt_Tax", "ParTax"): "10",
                                     ("Rpt_Date", "DenpyouNum"): "41"})
                self.give_installation(inst)
                secret = os.path.join(inst.tmp, "secret")
                os.mkdir(secret, 0o700)
                root_file = os.path.join(secret, "root.csv")
                with open(root_file, "wb") as f:
                    f.write(content)
                os.chmod(root_file, 0o600)
                csv = os.path.join(inst.orvpath, "Ini", "FileCsv.csv")
                os.symlink(root_file, csv)
                os.lchown(csv, OWNER, OWNER)
                script = os.path.join(inst.tmp, "script.txt")
                with open(script, "w", encoding="utf-8") as f:
                    f.write("click cmdPrint\nclick CmdOK\nclick CmdEnd\n")
                pdfs = os.path.join(inst.tmp, "pdf")
                os.makedirs(pdfs)

                proc = inst.start("Invoxa", {"ORV_UI_SCRIPT": script, "ORV_PRINT_DIR": pdfs})
                self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
                self.assertEqual(os.listdir(pdfs), [])
                boxes = inst.boxes()
                self.assertEqual(len(boxes), 1, boxes)
                self.assertEqual(boxes[0]["title"], " 情報の取得エラー")
                text = boxes[0]["text"]
                self.assertIn("「%s」 は ユーザー" % csv, text)
                self.assertIn("「%s」 を 指しています" % root_file, text)
                self.assertIn("持ち主 の 違う リンク は たどりません", text)
                self.assertNotIn("行目", text, "nothing of the file is read")
                self.assertEqual(read_bytes(root_file), content)
                self.assertTrue(os.path.islink(csv))


if __name__ == "__main__":
    unittest.main()

"""What steers the programs' code and fonts (their folder, the programs, qt.conf, fonts.conf, the
plugin folders and plugin files) is used only while no user but root, the installation's owner
and the one who runs may change it, by the mode, a group or an ACL: otherwise a program refuses
to start with a box naming it, and a plugin folder another may change is never searched. A
qt.conf beside the programs is not Qt's: the programs carry their own, and their folder is no
plugin folder. A program starts the others from its own folder, checked right before, also once
an upgrade has replaced its own file under it."""

import os
import shutil
import signal
import struct
import unittest

import orve2e
from test_handoff import shipment, TODAY
from test_handoff_stations import running_invoxas

TITLE = "起動エラー"
NOBODY = 65534
NOGROUP = 65534  # nobody's own group


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def own_programs(inst):
    """The programs as files of the installation's exe/ (hard links into the build), so that
    exe/ is the running programs' own folder, as in a real installation."""
    inst.programs_for_others()


def end_quietly(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def put(path, text, uid=0, gid=0, mode=0o644):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chown(path, uid, gid)
    os.chmod(path, mode)


def shared(path, mode):
    """As the old sharing steps left it: the group nogroup (nobody's) may write it."""
    os.chown(path, 0, NOGROUP)
    os.chmod(path, mode)


MEMBER = 1234       # an employee, in the installation's group only
SHARED_GROUP = 2001  # the installation's group, named only by ACLs

# ACL tags as the kernel keeps them.
USER_OBJ, USER, GROUP_OBJ, GROUP, MASK, OTHER = 0x01, 0x02, 0x04, 0x08, 0x10, 0x20
UNDEFINED = 0xffffffff


def set_acl(path, entries):
    """Sets the access ACL of `path` as `setfacl --set` would ((tag, rwx[, id]) sorted by tag
    and id); the mode's group bits become the mask."""
    data = struct.pack("<I", 2)
    for entry in entries:
        tag, perm = entry[0], entry[1]
        data += struct.pack("<HHI", tag, perm, entry[2] if len(entry) > 2 else UNDEFINED)
    os.setxattr(path, "system.posix_acl_access", data)


def linked_by_nobody(inst, name):
    """exe/<name> a link into the build that user nobody owns (and so may replace)."""
    path = os.path.join(inst.orvpath, "exe", name)
    os.remove(path)  # a hard link into the build: never chown it
    os.symlink(orve2e.built_program(name), path)
    os.lchown(path, NOBODY, NOBODY)


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
@unittest.skipUnless(os.geteuid() == 0, "only root can give files to other users")
class SteeringTest(unittest.TestCase):

    def exe(self, inst, name=""):
        return os.path.join(inst.orvpath, "exe", name) if name else \
            os.path.join(inst.orvpath, "exe")

    def test_a_program_refuses_to_start_while_another_user_may_change_what_steers_it(self):
        group = "グループ 「nogroup」 の "  # nobody among the users whose group it is
        user = "ユーザー 「nobody」"
        # (program, what is done to the installation, the path the box names, who else may
        # write it)
        cases = [
            ("Main", "exe/ shared with the group",
             lambda inst: shared(self.exe(inst), 0o2775), lambda inst: self.exe(inst), group),
            ("Main", "the installation folder open to everyone",
             lambda inst: os.chmod(inst.orvpath, 0o777), lambda inst: inst.orvpath,
             "すべてのユーザー"),
            ("Main", "qt.conf the group may write",
             lambda inst: put(self.exe(inst, "qt.conf"), "[Paths]\n", 0, NOGROUP, 0o664),
             lambda inst: self.exe(inst, "qt.conf"), group),
            ("Main", "fonts.conf of another user",
             lambda inst: put(self.exe(inst, "fonts.conf"), "<fontconfig/>\n", NOBODY, NOBODY),
             lambda inst: self.exe(inst, "fonts.conf"), user),
            ("Main", "exe/ with an ACL letting another user write it",
             lambda inst: set_acl(self.exe(inst), [(USER_OBJ, 7), (USER, 7, NOBODY),
                                                   (GROUP_OBJ, 5), (MASK, 7), (OTHER, 5)]),
             lambda inst: self.exe(inst), user),
            ("Main", "Master behind another user's link",
             lambda inst: linked_by_nobody(inst, "Master"),
             lambda inst: self.exe(inst, "Master"), user),
            ("Master", "exe/ shared with the group",
             lambda inst: shared(self.exe(inst), 0o2775), lambda inst: self.exe(inst), group),
            ("Invoxa", "fonts.conf the group may write",
             lambda inst: put(self.exe(inst, "fonts.conf"), "<fontconfig/>\n", 0, NOGROUP,
                              0o664),
             lambda inst: self.exe(inst, "fonts.conf"), group),
        ]
        for program, what, shape, named, who in cases:
            if not orve2e.built_program(program):
                continue
            with self.subTest(program=program, what=what), \
                    orve2e.Installation(reader=False) as inst:
                inst.add_base_data()
                own_programs(inst)
                shape(inst)
                proc = inst.start(program, {"FONTCONFIG_FILE": None})
                self.assertEqual(inst.wait_exit(proc), 1, inst.output(proc))
                boxes = inst.boxes()
                self.assertEqual([(b["title"], b["icon"]) for b in boxes], [(TITLE, "critical")],
                                 boxes)
                text = boxes[0]["text"]
                self.assertIn("「%s」" % named(inst), text)
                self.assertIn("）は ", text)
                others = text.split("）は ", 1)[1].split(" も 書き換えられます。")[0]
                self.assertTrue(others.startswith(who), others)
                if who == group:
                    self.assertIn("nobody", others)
                self.assertIn("（root）", text)  # who alone should: root owns and runs all here

    def test_a_trusted_qt_conf_beside_the_programs_is_not_qts(self):
        """Root's own qt.conf sending Qt to no plugins at all: Qt would find no platform and
        every program would abort; the programs' own qt.conf wins and Main runs."""
        with orve2e.Installation() as inst:
            inst.add_base_data()
            own_programs(inst)
            put(self.exe(inst, "qt.conf"), "[Paths]\nPrefix=/nonexistent\nPlugins=/nonexistent\n"
                "Translations=/nonexistent\n")
            main = inst.start_main()
            inst.wait_reader_open(main)
            self.assertEqual(inst.quit_main(main), 0)
            self.assertEqual(inst.boxes(), [])

    def test_a_plugin_folder_another_user_may_change_is_never_searched(self):
        """QT_PLUGIN_PATH and QT_QPA_PLATFORM_PLUGIN_PATH naming a folder everyone may write:
        Qt's plugin log shows it never looked there. The same folder kept to root is searched,
        which shows the log would tell."""
        cases = [("QT_PLUGIN_PATH", "", 0o777, False),
                 ("QT_PLUGIN_PATH", "", 0o755, True),
                 ("QT_PLUGIN_PATH", "", 0o1777, False),
                 ("QT_QPA_PLATFORM_PLUGIN_PATH", "platforms", 0o777, False),
                 ("QT_QPA_PLATFORM_PLUGIN_PATH", "platforms", 0o755, True)]
        for variable, kind, mode, searched in cases:
            with self.subTest(variable=variable, mode=oct(mode)), orve2e.Installation() as inst:
                inst.add_base_data()
                folder = os.path.join(inst.tmp, "plugins")
                os.makedirs(os.path.join(folder, "platforms"))
                os.chmod(folder, 0o755)
                named = os.path.join(folder, kind) if kind else folder
                os.chmod(named, mode)
                main = inst.start_main({variable: named, "QT_DEBUG_PLUGINS": "1"})
                inst.wait_reader_open(main)
                self.assertEqual(inst.quit_main(main), 0)
                self.assertEqual(inst.boxes(), [])
                self.assertEqual(folder in inst.output(main), searched, inst.output(main))


    def test_a_plugin_file_another_user_may_change_is_never_loaded(self):
        """A plugin kind's folder root keeps, under QT_PLUGIN_PATH, holding a plugin another
        user may change (everyone may write it, or nobody owns it): the folder is never
        searched. The programs' folder is no plugin folder at all, even with root's
        imageformats/ in it."""
        cases = [(0, 0o666, False), (NOBODY, 0o644, False), (0, 0o644, True)]
        for uid, mode, searched in cases:
            with self.subTest(uid=uid, mode=oct(mode)), orve2e.Installation() as inst:
                inst.add_base_data()
                os.chmod(inst.tmp, 0o755)
                folder = os.path.join(inst.tmp, "plugins")
                os.makedirs(os.path.join(folder, "imageformats"))
                put(os.path.join(folder, "imageformats", "libqplanted.so"), "", uid, uid, mode)
                beside = os.path.join(self.exe(inst), "imageformats")
                os.makedirs(beside)
                put(os.path.join(beside, "libqbeside.so"), "")
                main = inst.start_main({"QT_PLUGIN_PATH": folder, "QT_DEBUG_PLUGINS": "1"})
                inst.wait_reader_open(main)
                self.assertEqual(inst.quit_main(main), 0)
                self.assertEqual(inst.boxes(), [])
                log = inst.output(main)
                self.assertEqual(folder in log, searched, log)
                self.assertNotIn(self.exe(inst), log)

    def test_an_acl_granting_what_the_sharing_steps_grant_lets_a_member_work(self):
        """DB/ and Ini/ stay 0755 root's, an ACL letting the installation's group write them
        and their files; exe/ has an ACL whose mask shows group write though no entry grants
        it. A member starts Main with no box and stores a scan."""
        with orve2e.Installation() as inst:
            inst.add_base_data()
            os.chmod(inst.tmp, 0o755)
            os.chown(self.exe(inst), 0, NOGROUP)  # nobody's group: group write would count
            set_acl(self.exe(inst), [(USER_OBJ, 7), (USER, 5, NOBODY), (GROUP_OBJ, 5), (MASK, 7),
                                     (OTHER, 5)])
            self.assertEqual(os.stat(self.exe(inst)).st_mode & 0o777, 0o775)
            for sub in ("DB", "Ini"):
                folder = os.path.join(inst.orvpath, sub)
                os.chmod(folder, 0o755)
                set_acl(folder, [(USER_OBJ, 7), (GROUP_OBJ, 5), (GROUP, 7, SHARED_GROUP),
                                 (MASK, 7), (OTHER, 5)])
                for name in os.listdir(folder):
                    os.chmod(os.path.join(folder, name), 0o644)
                    set_acl(os.path.join(folder, name),
                            [(USER_OBJ, 6), (GROUP_OBJ, 4), (GROUP, 6, SHARED_GROUP), (MASK, 6),
                             (OTHER, 4)])
            home = os.path.join(inst.tmp, "member")
            windir, rundir = os.path.join(home, "win"), os.path.join(home, "run")
            os.makedirs(rundir, mode=0o700)
            shutil.copytree(inst.windir, windir)
            for root, dirs, files in os.walk(home):
                for name in dirs + files:
                    os.chown(os.path.join(root, name), MEMBER, MEMBER)
            os.chown(home, MEMBER, MEMBER)
            os.chown(os.path.realpath(inst.reader.device), MEMBER, MEMBER)
            log = os.path.join(home, "msgbox.jsonl")
            main = inst.start("Main", {"ORV_WINDIR": windir, "ORV_LOCK_DIR": rundir,
                                       "ORV_MSGBOX_LOG": log, "HOME": home}, cwd=home,
                              wrap=["setpriv", "--reuid=%d" % MEMBER, "--regid=%d" % MEMBER,
                                    "--groups=%d" % SHARED_GROUP])
            inst.wait_reader_open(main)
            inst.scan("P001")
            inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
            self.assertEqual(inst.quit_main(main), 0, inst.output(main))
            self.assertEqual(orve2e._read_boxes(log), [])

    def test_main_starts_invoxa_from_its_own_folder_checked_right_before(self):
        """The system ini names a data folder whose exe/ an outsider made, with an Invoxa of
        their own in it: the hand-off starts the Invoxa beside Main, never theirs. Once another
        user may change the one beside Main, the next hand-off starts nothing and says why."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            inst.add_base_data()
            inst.insert("OutTB", [shipment("P001", "商品一", "0000003", "0000100", "C001",
                                           "000001")])
            started = inst.add_stub("Invoxa")
            data = os.path.join(inst.tmp, "data")
            os.makedirs(os.path.join(data, "exe"))
            for sub in ("DB", "Ini"):
                shutil.move(os.path.join(inst.orvpath, sub), os.path.join(data, sub))
            os.chown(os.path.join(data, "exe"), NOBODY, NOBODY)
            planted_ran = os.path.join(inst.tmp, "planted.ran")
            put(os.path.join(data, "exe", "Invoxa"), "#!/bin/sh\ntouch '%s'\n" % planted_ran,
                NOBODY, NOBODY, 0o755)
            orve2e._write_system_ini(inst.system_ini, data, inst.comm_keys)

            main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("[4]")
            inst.scan("#C001#")
            inst.scan("[E]")
            inst.scan("[G]")
            runs = inst.wait_for(lambda: orve2e.read_lines(started), what="Invoxa started")
            self.assertEqual(len(runs), 1)
            self.assertEqual(inst.boxes(), [])

            os.chown(self.exe(inst, "Invoxa"), NOBODY, NOBODY)
            # The earlier hand-off, which a refused start leaves as it was.
            pair = [os.path.join(data, "Ini", name) for name in ("FileCsv.csv", "OrvPrint.ini")]
            with open(pair[0], "wb") as f:
                f.write(b"earlier,\r\n")
            before = [read_bytes(p) for p in pair]
            inst.scan("[E]")
            inst.scan("[G]")
            box = inst.wait_for(lambda: inst.boxes(), what="the refusal")[0]
            self.assertEqual([read_bytes(p) for p in pair], before)
            self.assertEqual(box["icon"], "critical")
            self.assertIn("「%s」 を起動できませんでした。" % self.exe(inst, "Invoxa"), box["text"])
            self.assertIn("ユーザー 「nobody」 も 書き換えられます。", box["text"])
            self.assertEqual(inst.quit_main(main), 0)
            self.assertEqual(len(orve2e.read_lines(started)), 1)
            self.assertFalse(os.path.exists(planted_ran))

    def test_a_start_through_another_users_folder_starts_the_installations_programs(self):
        """Root starts Main as <pub>/lnk/Main, where pub is nobody's and lnk leads to the
        installation's exe/. While Main runs nobody points lnk at a folder of theirs with an
        Invoxa and a Master: the voucher hand-off and the hand-over to Master start the
        installation's programs, never nobody's."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            inst.add_base_data()
            inst.insert("OutTB", [shipment("P001", "商品一", "0000003", "0000100", "C001",
                                           "000001")])
            own_programs(inst)
            started = {name: inst.add_stub(name) for name in ("Invoxa", "Master")}
            pub = os.path.join(inst.tmp, "pub")
            theirs = os.path.join(inst.tmp, "theirs")
            os.makedirs(pub)
            os.makedirs(theirs)
            planted = os.path.join(inst.tmp, "planted.ran")
            for name in ("Invoxa", "Master"):
                put(os.path.join(theirs, name), "#!/bin/sh\necho %s >> '%s'\n" % (name, planted),
                    NOBODY, NOBODY, 0o755)
            for folder in (pub, theirs):
                os.chown(folder, NOBODY, NOBODY)
                os.chmod(folder, 0o755)
            link = os.path.join(pub, "lnk")

            def point_link(to):
                """As nobody does it: a new link renamed over the old."""
                new = link + ".new"
                os.symlink(to, new)
                os.lchown(new, NOBODY, NOBODY)
                os.replace(new, link)

            def start_main_as_named():
                point_link(self.exe(inst))
                # argv[0] is the name as root typed it.
                proc = inst.start("Main", wrap=["sh", "-c", 'exec "$0"',
                                                os.path.join(link, "Main")])
                inst.wait_reader_open(proc)
                point_link(theirs)
                return proc

            main = start_main_as_named()
            for scan in ("[4]", "#C001#", "[E]", "[G]"):
                inst.scan(scan)
            inst.wait_for(lambda: orve2e.read_lines(started["Invoxa"]), what="Invoxa started")
            self.assertEqual(inst.quit_main(main), 0)

            main = start_main_as_named()
            inst.scan("[O]")
            self.assertEqual(inst.wait_exit(main), 0)
            inst.wait_for(lambda: orve2e.read_lines(started["Master"]), what="Master started")
            self.assertEqual(inst.boxes(), [])
            self.assertFalse(os.path.exists(planted))


def upgrade(inst, name):
    """As a package manager upgrades exe/<name> under a running program: the new file written
    beside it, then renamed over it."""
    path = os.path.join(inst.orvpath, "exe", name)
    new = os.path.join(inst.orvpath, "exe", ".%s.new" % name)
    shutil.copy2(orve2e.built_program(name), new)
    os.replace(new, path)


def runs_a_replaced_file(proc):
    return os.readlink("/proc/%d/exe" % proc.pid).endswith(" (deleted)")


def stopped(proc):
    with open("/proc/%d/stat" % proc.pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class UpgradeTest(unittest.TestCase):
    """An upgrade made while a program runs replaces its file: the programs it starts are still
    those in its folder now, and one that cannot start is named, with nothing written first."""

    def exe(self, inst, name):
        return os.path.join(inst.orvpath, "exe", name)

    def test_main_hands_off_to_invoxa_after_an_upgrade_under_it(self):
        with orve2e.Installation(now=TODAY + "120000") as inst:
            inst.add_base_data()
            inst.insert("OutTB", [shipment("P001", "商品一", "0000003", "0000100", "C001",
                                           "000001")])
            started = inst.add_stub("Invoxa")
            main = inst.start_main()
            inst.wait_reader_open(main)
            upgrade(inst, "Main")
            self.assertTrue(runs_a_replaced_file(main))
            for scan in ("[4]", "#C001#", "[E]", "[G]"):
                inst.scan(scan)
            runs = inst.wait_for(lambda: orve2e.read_lines(started), what="Invoxa started")
            self.assertEqual(runs, [inst.orvpath + "|"])
            self.assertEqual(inst.boxes(), [])

            # Gone from the folder now: named with its path and cause, the hand-off kept.
            os.remove(self.exe(inst, "Invoxa"))
            pair = [os.path.join(inst.orvpath, "Ini", n) for n in ("FileCsv.csv", "OrvPrint.ini")]
            before = [read_bytes(p) for p in pair]
            inst.scan("[E]")
            inst.scan("[G]")
            box = inst.wait_for(lambda: inst.boxes(), what="the refusal")[0]
            self.assertEqual([read_bytes(p) for p in pair], before)
            self.assertEqual((box["title"], box["icon"]), (" 「伝票」 印刷", "critical"))
            invoxa = self.exe(inst, "Invoxa")
            self.assertEqual(box["text"], "「%s」 を起動できませんでした。\r\n\r\n「%s」 が ありません。"
                             % (invoxa, invoxa))
            self.assertEqual(inst.quit_main(main), 0)
            self.assertEqual(len(orve2e.read_lines(started)), 1)

    def test_main_missing_base_data_hands_over_to_master_after_an_upgrade_under_it(self):
        """Main is held right after its start, before it reads anything, while its file is
        replaced; it then finds no supplier and hands over, or says why it cannot."""
        for master_there in (True, False):
            with self.subTest(master_there=master_there), \
                    orve2e.Installation(reader=False) as inst:
                inst.add_partner("C001", "得意先一", customer=True)
                inst.add_staff("T001", "担当一")
                inst.add_product("P001", "商品一")
                master = self.exe(inst, "Master")
                if master_there:
                    started = inst.add_stub("Master")
                elif os.path.lexists(master):
                    os.remove(master)
                main = inst.start_main()  # returns once Main's file has been executed
                os.kill(main.pid, signal.SIGSTOP)
                try:
                    inst.wait_for(lambda: stopped(main), what="Main held")
                    self.assertEqual(inst.boxes(), [], "held before its hand-over")
                    upgrade(inst, "Main")
                    self.assertTrue(runs_a_replaced_file(main))
                finally:
                    os.kill(main.pid, signal.SIGCONT)
                self.assertEqual(inst.wait_exit(main), 0)
                boxes = inst.boxes()
                if master_there:
                    self.assertEqual([b["title"] for b in boxes], ["入荷先の未登録エラー"])
                    runs = inst.wait_for(lambda: orve2e.read_lines(started),
                                         what="Master started")
                    self.assertEqual(runs, [inst.orvpath + "|"])
                else:
                    self.assertEqual([b["title"] for b in boxes],
                                     ["入荷先の未登録エラー", "【基本情報 登録】 起動エラー"])
                    self.assertEqual(boxes[1]["text"],
                                     "「%s」 を起動できませんでした。\r\n\r\n「%s」 が ありません。"
                                     % (master, master))

    @unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
    def test_an_open_voucher_whose_file_an_upgrade_replaced_is_still_the_open_copy(self):
        """The user's Invoxa is open, then an upgrade replaces exe/Invoxa: the copy the next
        hand-off starts says the voucher is open already, as without the upgrade."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            inst.add_base_data()
            inst.insert("OutTB", [shipment("P001", "商品一", "0000003", "0000100", "C001",
                                           "000001")])
            with open(os.path.join(inst.orvpath, "Ini", "FileCsv.csv"), "wb") as f:
                f.write("コード,商品名,単価,数量,単位,値引き,合計(税込),備考,\r\n".encode("cp932"))
            opened = inst.start("Invoxa")
            inst.wait_for(lambda: running_invoxas(inst.msgbox_log), what="the open voucher")
            upgrade(inst, "Invoxa")
            self.assertTrue(runs_a_replaced_file(opened))
            main = inst.start_main()
            try:
                inst.wait_reader_open(main)
                for scan in ("[4]", "#C001#", "[E]", "[G]"):
                    inst.scan(scan)
                box = inst.wait_box(" 「伝票」 印刷")
                self.assertTrue(box["text"].startswith("「伝票」 は 既に 開いています。"), box)
                inst.wait_for(lambda: running_invoxas(inst.msgbox_log) == [opened.pid],
                              what="the started copy to end, the open one to stay")
                self.assertEqual(len(inst.boxes()), 1, inst.boxes())
            finally:
                self.assertEqual(inst.quit_main(main), 0)
                inst.terminate(opened)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_masters_switch_starts_main_after_an_upgrade_under_it(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            master = inst.start("Master")
            inst.wait_reader_open(master)
            upgrade(inst, "Master")
            self.assertTrue(runs_a_replaced_file(master))
            started = inst.add_stub("Main")
            inst.scan("[O]")
            self.assertEqual(inst.wait_exit(master), 0)
            runs = inst.wait_for(lambda: orve2e.read_lines(started), what="Main started")
            self.assertEqual(runs, [inst.orvpath + "|"])
            self.assertEqual(inst.boxes(), [])

    def test_a_link_an_upgrade_switches_upgrades_the_program_started_with_the_pair(self):
        """~/OrvSys names OrvSys-1, then an upgrade switches it to OrvSys-2 under a running Main:
        its hand-off writes OrvSys-2's pair and starts OrvSys-2's Invoxa, also once OrvSys-1
        is gone."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            inst.add_base_data()
            inst.insert("OutTB", [shipment("P001", "商品一", "0000003", "0000100", "C001",
                                           "000001")])
            named = inst.orvpath
            old, new = named + "-1", named + "-2"
            os.rename(named, old)
            os.symlink(old, named)
            records = {}
            for version, folder in (("1", old), ("2", new)):
                for sub in ("exe", "DB", "Ini"):
                    os.makedirs(os.path.join(folder, sub), exist_ok=True)
                records[version] = os.path.join(inst.tmp, "invoxa-%s.started" % version)
                stub = os.path.join(folder, "exe", "Invoxa")
                if os.path.lexists(stub):
                    os.remove(stub)
                put(stub, "#!/bin/sh\necho run >> '%s'\n"
                          '[ -n "$%s" ] && printf R > "/proc/self/fd/$%s"\n'
                    % (records[version], orve2e.REPORT_FD, orve2e.REPORT_FD), mode=0o755)
            for sub in ("DB", "Ini"):
                for name in os.listdir(os.path.join(old, sub)):
                    shutil.copy2(os.path.join(old, sub, name), os.path.join(new, sub, name))
            for name in ("Main", "Master"):
                os.link(os.path.join(old, "exe", name), os.path.join(new, "exe", name))

            main = inst.start_main()  # started as <named>/exe/Main
            inst.wait_reader_open(main)
            tmp_link = named + ".new"
            os.symlink(new, tmp_link)
            os.replace(tmp_link, named)
            for scan in ("[4]", "#C001#", "[E]", "[G]"):
                inst.scan(scan)
            inst.wait_for(lambda: orve2e.read_lines(records["2"]), what="OrvSys-2's Invoxa")
            self.assertFalse(os.path.exists(records["1"]))
            self.assertIn("YouCode=C001", read_bytes(os.path.join(new, "Ini", "OrvPrint.ini"))
                          .decode("utf-8", "replace"))

            shutil.rmtree(old)
            inst.scan("[G]")
            inst.wait_for(lambda: len(orve2e.read_lines(records["2"])) == 2,
                          what="OrvSys-2's Invoxa again")
            self.assertEqual(inst.boxes(), [])
            self.assertEqual(inst.quit_main(main), 0)


def broken(path, kind):
    """exe/<name> as a program that cannot run: its interpreter missing, empty, text, or a
    real program cut short as an upgrade's copy left it."""
    if os.path.lexists(path):
        os.remove(path)
    with open(path, "wb") as f:
        if kind == "interpreter":
            f.write(b"#!/nonexistent/sh\n")
        elif kind == "text":
            f.write("伝票 プログラム の 説明\n".encode("utf-8"))
        elif kind == "exits 0":
            f.write(b"#!/bin/sh\nexit 0\n")
        elif kind == "truncated":
            with open(orve2e.built_program("Invoxa"), "rb") as whole:
                f.write(whole.read(1 << 20))
    os.chmod(path, 0o755)


CAUSES = {
    "interpreter": "の 1行目 が 指す プログラム 「/nonexistent/sh」 が ありません。",
    "empty": "は 空 の ファイル で、 プログラム では ありません。",
    "text": "は プログラム では ありません",
    "truncated": "異常終了 しました（シグナル 11、 不正な メモリ 参照）",
    "exits 0": "終了 しました（終了コード 0）",
}


@unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Master"),
                     "Main or Master is not built")
class FailedStartTest(unittest.TestCase):
    """A program that cannot run, or ends at once, is named with its cause; a hand-off it was
    started for leaves the earlier pair byte for byte."""

    def test_a_hand_off_whose_invoxa_cannot_run_leaves_the_earlier_pair(self):
        with orve2e.Installation(now=TODAY + "120000") as inst:
            inst.add_base_data()
            inst.insert("OutTB", [shipment("P001", "商品一", "0000003", "0000100", "C001",
                                           "000001")])
            invoxa = os.path.join(inst.orvpath, "exe", "Invoxa")
            pair = [os.path.join(inst.orvpath, "Ini", n) for n in ("FileCsv.csv", "OrvPrint.ini")]
            with open(pair[0], "wb") as f:
                f.write("コード,商品名,\r\nP000,前回の品,\r\n".encode("cp932"))
            before = [read_bytes(p) for p in pair]
            main = inst.start_main()
            inst.wait_reader_open(main)
            for scan in ("[4]", "#C001#", "[E]"):
                inst.scan(scan)
            for n, kind in enumerate(CAUSES):
                with self.subTest(kind=kind):
                    broken(invoxa, kind)
                    inst.scan("[G]")
                    inst.wait_for(lambda: len(inst.boxes()) > n, what="the box")
                    box = inst.boxes()[n]
                    self.assertEqual((box["title"], box["icon"]), (" 「伝票」 印刷", "critical"))
                    self.assertIn("「%s」 " % invoxa, box["text"])
                    self.assertIn(CAUSES[kind], box["text"])
                    self.assertEqual([read_bytes(p) for p in pair], before)
            self.assertEqual(inst.quit_main(main), 0)

    def test_hand_overs_name_why_the_other_program_cannot_run(self):
        """Main's menu road to Master, the road when base data are missing, and Master's road
        to Main. A program that ends at once is named even where it ends with status 0: the
        caller has ended and nothing else would say why nothing runs."""
        for road, kind in (("menu", "interpreter"), ("missing base data", "truncated"),
                           ("Master to Main", "text"), ("menu", "exits 0"),
                           ("missing base data", "exits 0"), ("Master to Main", "exits 0")):
            with self.subTest(road=road, kind=kind), orve2e.Installation() as inst:
                inst.add_base_data()
                if road == "missing base data":
                    inst.connect().execute("DELETE FROM UsrTB").connection.commit()
                if road == "Master to Main":
                    first, other, title = "Master", "Main", "【ミルカＱＺ】 起動エラー"
                else:
                    first, other, title = "Main", "Master", "【基本情報 登録】 起動エラー"
                path = os.path.join(inst.orvpath, "exe", other)
                broken(path, kind)
                proc = inst.start(first)
                if road != "missing base data":
                    inst.wait_reader_open(proc)
                if road != "missing base data":
                    inst.scan("[O]")
                box = inst.wait_box(title)
                self.assertEqual(inst.wait_exit(proc), 0)
                self.assertEqual(box["icon"], "critical")
                self.assertTrue(box["text"].startswith("「%s」 を起動できませんでした。" % path),
                                box["text"])
                self.assertIn(CAUSES[kind], box["text"])

    def test_a_hand_over_whose_program_hangs_before_it_is_up_names_it(self):
        """Main to Master and Master to Main, where the other program neither says it is up
        nor ends: once the wait is over the first names it with its process number, which is
        left running (it may come up late, and it holds the user's one copy), and ends. Both
        roads wait side by side."""
        roads = []
        for first, other, title in (("Main", "Master", "【基本情報 登録】 起動エラー"),
                                    ("Master", "Main", "【ミルカＱＺ】 起動エラー")):
            inst = orve2e.Installation()
            self.addCleanup(inst.close)
            inst.add_base_data()
            started = inst.add_stub(other, hangs=True)
            proc = inst.start(first)
            inst.wait_reader_open(proc)
            inst.scan("[O]")
            roads.append((inst, first, other, title, started, proc))
        for inst, first, other, title, started, proc in roads:
            with self.subTest(first=first):
                pid_file = os.path.join(inst.tmp, other + ".pid")
                pid = int(inst.wait_for(lambda: "".join(orve2e.read_lines(pid_file)),
                                        what="the hanging program"))
                self.addCleanup(end_quietly, pid)
                box = inst.wait_box(title)
                self.assertEqual(inst.wait_exit(proc), 0)
                path = os.path.join(inst.orvpath, "exe", other)
                self.assertEqual(box["icon"], "critical")
                self.assertEqual(
                    box["text"],
                    "「%s」 を起動できませんでした。\r\n\r\n「%s」（プロセス番号 %d）は 起動 して から"
                    " 15 秒 たっても 起動 が 終わりません（動いた まま です）。\r\n画面 が 出ない"
                    " ときは その プロセス を 終了 させて から、 もう一度 起動 して下さい。"
                    % (path, path, pid))
                self.assertEqual(len(orve2e.read_lines(started)), 1)
                os.kill(pid, 0)  # left running


if __name__ == "__main__":
    unittest.main()

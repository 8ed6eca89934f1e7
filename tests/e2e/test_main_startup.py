"""Start-up, exit and hand-over of Main, as a user sees them: boxes, files and the database."""

import errno
import fcntl
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

import orve2e

CR = "\r\n"
NO_DB_TITLE = "データベースがありません"
PORT_TITLE = "通信ポート(COM) 未設定"
IN_USE_TITLE = "通信ポート(COM) 使用中"
ROWS_TITLE = " 履歴を保存して下さい"
NOBODY = 65534
LONER = 4717  # a user without a name or a home the system records
HOMED = 4718  # a user whose home the system records, in the programs' own user database
TIOCGEXCL = 0x80045440  # _IOR('T', 0x40, int): whether the tty is in exclusive mode


def device_state(device):
    """The device's exclusive mode and line as its holder has them, read as root (past that
    mode) on a descriptor that changes neither."""
    fd = os.open(device, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        exclusive = struct.unpack("i", fcntl.ioctl(fd, TIOCGEXCL, b"\0" * 4))[0] != 0
        return exclusive, termios.tcgetattr(fd)
    finally:
        os.close(fd)


def open_error(uid, device):
    """The error number user `uid` meets opening the device now, as a program heeding no lock
    would (0: it opens)."""
    return subprocess.run(["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid, "--clear-groups",
                           sys.executable, "-c",
                           "import os, sys\n"
                           "try: os.open(%r, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)\n"
                           "except OSError as e: sys.exit(e.errno)" % device]).returncode


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class MainStartupTest(unittest.TestCase):

    def test_missing_database_gives_its_box_and_ends(self):
        with orve2e.Installation(with_db=False) as inst:
            main = inst.start_main()
            self.assertEqual(inst.wait_exit(main), 0)
            boxes = inst.boxes()
            self.assertEqual(len(boxes), 1, boxes)
            self.assertEqual(boxes[0]["title"], NO_DB_TITLE)
            self.assertEqual(boxes[0]["icon"], "critical")
            self.assertEqual(boxes[0]["buttons"], "ok")
            # The path shows with "/" only, also when the ini writes it with "\\".
            self.assertEqual(boxes[0]["text"], "データファイル｢" + inst.orvpath.replace("\\", "/") +
                             "/DB/orvsys.mdb｣が見つかりません。")
            self.assertNotIn("\\", boxes[0]["text"])
            self.assertFalse(os.path.exists(inst.db_path), "no database may be made")

    def test_missing_base_data_hands_over_to_master(self):
        staff_tail = "を起動します。　　　"
        cases = [
            ("no supplier", dict(supplier=False), "入荷先の未登録エラー",
             "入荷先の顧客情報が登録されていません。　　　"),
            ("no customer", dict(customer=False), "出荷先の未登録エラー",
             "出荷先の顧客情報が登録されていません。　　　"),
            ("no staff", dict(staff=False), "担当者の未登録エラー",
             "担当者が登録されていません。　　　"),
        ]
        for name, missing, title, first_line in cases:
            with self.subTest(name), orve2e.Installation(
                    reader=False, now="20050401090000") as inst:
                if missing.get("supplier", True):
                    inst.add_partner("S001", "仕入先一", supplier=True)
                if missing.get("customer", True):
                    inst.add_partner("C001", "得意先一", customer=True)
                if missing.get("staff", True):
                    inst.add_staff("T001", "担当一")
                inst.add_product("P001", "商品一")
                started = inst.add_stub("Master")
                main = inst.start_main()
                self.assertEqual(inst.wait_exit(main), 0)
                boxes = inst.boxes()
                # Only the one message: the reader is never opened (no port box).
                self.assertEqual([b["title"] for b in boxes], [title])
                self.assertEqual(boxes[0]["icon"], "critical")
                text = boxes[0]["text"]
                self.assertTrue(text.startswith(first_line + CR + CR +
                                                "　　最低でも１件は 登録して下さい。"), text)
                self.assertEqual(text.endswith(staff_tail), name == "no staff", text)
                runs = inst.wait_for(lambda: orve2e.read_lines(started), what="Master started")
                self.assertEqual(runs, [inst.orvpath + "|"], "started once, without arguments")
                self.assertEqual(inst.read_ini(inst.system_ini, "DATE", "LastBusiDt"),
                                 "20050401")

    def test_no_products_asks_and_yes_goes_over_to_master(self):
        with orve2e.Installation(reader=False, answers=["yes"]) as inst:
            inst.add_partner("S001", "仕入先一", supplier=True)
            inst.add_partner("C001", "得意先一", customer=True)
            inst.add_staff("T001", "担当一")
            started = inst.add_stub("Master")
            main = inst.start_main()
            self.assertEqual(inst.wait_exit(main), 0)
            boxes = inst.boxes()
            self.assertEqual([b["title"] for b in boxes], ["商品の未登録"])
            self.assertEqual(boxes[0]["icon"], "exclamation")
            self.assertEqual(boxes[0]["buttons"], "yesno")
            self.assertEqual(boxes[0]["answer"], "yes")
            inst.wait_for(lambda: os.path.exists(started), what="Master started")

    def test_no_products_answered_no_runs_on(self):
        with orve2e.Installation(answers=["no"]) as inst:
            inst.add_partner("S001", "仕入先一", supplier=True)
            inst.add_partner("C001", "得意先一", customer=True)
            inst.add_staff("T001", "担当一")
            started = inst.add_stub("Master")
            main = inst.start_main()
            inst.wait_reader_open(main)
            self.assertEqual([b["title"] for b in inst.boxes()], ["商品の未登録"])
            self.assertEqual(inst.quit_main(main), 0)
            self.assertFalse(os.path.exists(started))

    def test_second_copy_ends_silently(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            first = inst.start_main()
            inst.wait_reader_open(first)
            second = inst.start_main()
            self.assertEqual(inst.wait_exit(second), 0)
            self.assertEqual(inst.boxes(), [])
            self.assertIsNone(first.poll(), "the first copy runs on")
            self.assertEqual(inst.quit_main(first), 0)

    def test_reader_port_that_cannot_be_opened_is_reported_and_main_runs_on(self):
        # A port that does not open adds the device and the cause; a bad setting adds nothing.
        cases = [
            ("missing device", {}, CR + "通信ポート「%s」がありません。"),
            ("no serial port", {"CommDevice1": "/dev/null"},
             CR + "「%s」は通信ポートではありません（シリアル通信の設定ができない装置です）。"),
            ("empty port number", {"CommPortNo": ""}, ""),
            ("refused settings", {"CommSpeed": "fast"}, ""),
        ]
        for name, comm, cause in cases:
            with self.subTest(name), orve2e.Installation(reader=False, comm=comm) as inst:
                inst.add_base_data()
                main = inst.start_main()
                box = inst.wait_box(PORT_TITLE)
                self.assertEqual(box["icon"], "critical")
                self.assertEqual(box["text"], "【基本情報 登録】 バーコード設定画面で" + CR +
                                 "通信ポート(COM)を正しく設定して下さい。" + CR + CR +
                                 "設定を行うまで、バーコードはご使用になれません。　　　" +
                                 (cause % inst.comm_keys["CommDevice1"] if cause else ""))
                time.sleep(1.0)
                self.assertIsNone(main.poll(), "Main runs on without the reader")
                self.assertEqual(len(inst.boxes()), 1)
                inst.terminate(main)

    def test_reader_held_by_another_program_is_left_to_it_and_named(self):
        """A live program holds the reader through its lock file: Main leaves both alone and its
        box says the reader is in use and names the holder and the lock file's owner. The holder is a terminal program (the
        classic lock, its number alone), or another user's program called Main whose lock that
        user wrote: root's Main is kept from the reader and told whose file stops it."""
        cases = [
            # name, the holder's user and program name, the lock's content for its number
            ("a terminal program's classic lock", 0, "sleep", lambda pid: "%10d\n" % pid),
            ("another user's program called Main", NOBODY, "Main",
             lambda pid: "%d\nMain\n%s\n" % (pid, socket.gethostname())),
        ]
        for name, uid, program, content in cases:
            with self.subTest(name), orve2e.Installation() as inst:
                inst.add_base_data()
                device = inst.comm_keys["CommDevice1"]
                lock = "/var/lock/LCK.." + os.path.realpath(device)[5:].replace("/", "_")
                holder = self.start_holder(inst, uid, program)
                try:
                    with open(lock, "w") as f:
                        f.write(content(holder.pid))
                    os.chown(lock, uid, uid)
                    main = inst.start_main()
                    box = inst.wait_box(IN_USE_TITLE)
                    self.assertTrue(box["text"].startswith(
                        "バーコードリーダーの通信ポート(COM)は 他のプログラムが使用中です。"),
                        box["text"])
                    self.assertTrue(box["text"].endswith(
                        CR + "通信ポート「%s」は他のプログラム「%s」（プロセス番号 %d）が使用中です"
                        "（ユーザー「%s」のロックファイル「%s」）。"
                        % (device, program, holder.pid, "nobody" if uid else "root", lock)),
                        box["text"])
                    self.assertFalse(inst.holds_reader(main))
                    with open(lock) as f:
                        self.assertEqual(f.read(), content(holder.pid))
                    inst.terminate(main)
                finally:
                    holder.kill()
                    holder.wait()
                    os.unlink(lock)

    @staticmethod
    def start_holder(inst, uid, program):
        """`sleep` running as `uid` under the name `program` (a copy of it by that name)."""
        folder = os.path.join(inst.tmp, "holder")
        os.makedirs(folder)
        os.chmod(inst.tmp, 0o755)
        copy = os.path.join(folder, program)
        shutil.copy("/usr/bin/sleep", copy)
        holder = subprocess.Popen(["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid,
                                   "--clear-groups", copy, "60"])
        # setpriv becomes the program under its own number.
        orve2e.wait_until(lambda: open("/proc/%d/comm" % holder.pid).read().strip() == program,
                          what=program + " running")
        return holder

    def test_a_lock_of_mains_whose_number_now_runs_another_users_program_is_taken_over(self):
        """A killed Main of this user left its lock, and its process number now runs root's
        `sleep`, whose program file this user cannot read: the lock is stale, so Main takes it
        over, opens the reader, stores a scan, and no box names `sleep`."""
        with orve2e.Installation() as inst:
            inst.add_base_data()
            device = inst.comm_keys["CommDevice1"]
            lock = "/var/lock/LCK.." + os.path.realpath(device)[5:].replace("/", "_")
            home = os.path.join(inst.tmp, "home")
            os.makedirs(home)
            orve2e.give_tree(inst.tmp, NOBODY, NOBODY)
            os.chown(os.path.realpath(device), NOBODY, NOBODY)
            holder = subprocess.Popen(["sleep", "60"])
            try:
                with open(lock, "w") as f:
                    f.write("%d\nMain\n%s\n" % (holder.pid, socket.gethostname()))
                os.chown(lock, NOBODY, NOBODY)
                main = inst.start("Main", {"HOME": home}, uid=NOBODY)
                inst.wait_reader_open(main)
                inst.scan("P001")
                inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
                self.assertEqual([b for b in inst.boxes() if "sleep" in b["text"] or
                                  b["title"] == PORT_TITLE], [])
                with open(lock) as f:
                    self.assertEqual(f.readline().strip(), str(main.pid))
                self.assertEqual(inst.quit_main(main), 0)
                self.assertFalse(os.path.lexists(lock))
            finally:
                holder.kill()
                holder.wait()
                if os.path.lexists(lock):
                    os.unlink(lock)

    def test_roots_refused_start_leaves_another_users_reader_held(self):
        """Root's Main was killed with the reader open, its lock left where no other user may
        remove it: the employee's Main opens the reader without a lock file. Root then starts
        Main on that station: its box names the employee's Main, and the employee's hold stands
        as it was: no other user's program opens the reader, its line is unchanged, and the
        employee's scans are still stored."""
        with orve2e.Installation() as inst:
            inst.add_base_data()
            device = inst.comm_keys["CommDevice1"]
            real = os.path.realpath(device)
            lock = "/var/lock/LCK.." + real[5:].replace("/", "_")
            home = os.path.join(inst.tmp, "home")
            os.makedirs(home)
            orve2e.give_tree(inst.tmp, NOBODY, NOBODY)
            os.chown(real, NOBODY, NOBODY)
            os.chmod(real, 0o666)  # any user may use it: only a hold keeps them out
            ended = subprocess.Popen(["true"])
            ended.wait()
            try:
                with open(lock, "w") as f:
                    f.write("%d\nMain\n%s\n" % (ended.pid, socket.gethostname()))
                employee = inst.start("Main", {"HOME": home}, uid=NOBODY)
                inst.wait_reader_open(employee)
                held = device_state(real)
                self.assertTrue(held[0], "the employee's Main holds the reader exclusively")

                roots_boxes = os.path.join(inst.tmp, "root-boxes.jsonl")
                # Not under the employee's folder, where they could part root's programs.
                roots_run = tempfile.mkdtemp(prefix="orve2e-root-run-")
                self.addCleanup(shutil.rmtree, roots_run, True)
                root = inst.start("Main", {"ORV_MSGBOX_LOG": roots_boxes,
                                           "ORV_LOCK_DIR": roots_run})
                orve2e.wait_until(lambda: os.path.exists(roots_boxes) and
                                  os.path.getsize(roots_boxes) > 0, what="root's box")
                with open(roots_boxes, encoding="utf-8") as f:
                    text = f.read()
                self.assertIn("通信ポート「%s」は他のプログラム「Main」（プロセス番号 %d）が使用中です。"
                              % (device, employee.pid), text)
                self.assertFalse(inst.holds_reader(root))
                self.assertEqual(device_state(real), held)
                self.assertEqual(open_error(1, real), errno.EBUSY)
                inst.scan("P001")
                inst.wait_for(lambda: inst.count("InpTB") == 1, what="the employee's receipt")
                inst.terminate(root)
                self.assertEqual(inst.quit_main(employee), 0)
                self.assertEqual(open_error(1, real), 0)
            finally:
                if os.path.lexists(lock):
                    os.unlink(lock)

    def test_too_many_movement_rows_warn_receiving_first(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            inst.set_list_ini("MaxData", "MaxData", "10")
            inst.fill_movements("InpTB", 11)
            inst.fill_movements("OutTB", 12)
            main = inst.start_main()
            inst.wait_reader_open(main)
            boxes = inst.boxes()
            self.assertEqual([b["title"] for b in boxes], [ROWS_TITLE, ROWS_TITLE])
            self.assertEqual(boxes[0]["icon"], "exclamation")
            self.assertEqual(boxes[0]["text"],
                             "入荷の情報が多くなってきました。" + CR + "　（入荷の履歴情報： 11 件）" +
                             CR + CR + "履歴が多くなると 処理が遅くなります。　　　　" + CR + CR +
                             " 　「履歴の保存」 を行ってください。")
            self.assertTrue(boxes[1]["text"].startswith(
                "出荷の情報が多くなってきました。" + CR + "　（出荷の履歴情報： 12 件）"))
            self.assertEqual(inst.quit_main(main), 0)

    def test_row_ceiling_applies_whatever_max_data_says(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            inst.set_list_ini("MaxData", "MaxData", "not a number")
            inst.fill_movements("InpTB", 25000)
            inst.fill_movements("OutTB", 25001)
            main = inst.start_main()
            inst.wait_reader_open(main)
            boxes = inst.boxes()
            self.assertEqual(len(boxes), 1, boxes)
            self.assertIn("（出荷の履歴情報： 25001 件）", boxes[0]["text"])
            self.assertEqual(inst.quit_main(main), 0)

    def test_quit_dialog_back_keeps_running_and_confirm_records_the_business_date(self):
        with orve2e.Installation(now="20050401090000") as inst:
            inst.add_base_data()
            inst.write_system_ini(self._comm(inst), date="20050331")
            main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("[U]")
            inst.scan("[T]")  # back in the quit dialog
            time.sleep(1.0)
            self.assertIsNone(main.poll())
            self.assertEqual(inst.read_ini(inst.system_ini, "DATE", "LastBusiDt"), "20050331")
            self.assertEqual(inst.quit_main(main), 0)
            self.assertEqual(inst.read_ini(inst.system_ini, "DATE", "LastBusiDt"), "20050401")
            self.assertEqual(inst.boxes(), [])

    def test_function_letter_o_hands_over_to_master(self):
        with orve2e.Installation(now="20050401090000") as inst:
            inst.add_base_data()
            started = inst.add_stub("Master")
            main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("[O]")
            self.assertEqual(inst.wait_exit(main), 0)
            runs = inst.wait_for(lambda: orve2e.read_lines(started), what="Master started")
            self.assertEqual(runs, [inst.orvpath + "|"])
            self.assertEqual(inst.read_ini(inst.system_ini, "DATE", "LastBusiDt"), "20050401")
            # The database was closed before Master started: nothing holds a journal.
            self.assertFalse(os.path.exists(inst.db_path + "-journal"))

    def test_hand_over_to_a_missing_master_says_so(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            master = os.path.join(inst.orvpath, "exe", "Master")
            if os.path.lexists(master):
                os.remove(master)
            main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("[O]")
            self.assertEqual(inst.wait_exit(main), 0)
            boxes = inst.boxes()
            self.assertEqual([b["title"] for b in boxes], ["【基本情報 登録】 起動エラー"])
            self.assertEqual(boxes[0]["text"], "「" + master + "」 を起動できませんでした。" + CR +
                             CR + "「" + master + "」 が ありません。")

    def start_as_loner(self, inst, name, env):
        """Starts `name` as LONER, with no lock folder given: it finds its own."""
        return inst.start(name, dict(env, ORV_LOCK_DIR=None), uid=LONER)

    @unittest.skipUnless(os.getuid() == 0, "only root can start programs as another user")
    def test_one_copy_of_the_users_programs_whatever_the_environment(self):
        """Another user made the first name of the user's locks' folder first. The user's Main,
        started from a desktop (XDG_RUNTIME_DIR its own), keeps its locks in the next name;
        started again from a console (no XDG_RUNTIME_DIR; no HOME; a relative HOME; another
        user's HOME and TMPDIR) it ends at once, silently, and Master started so is refused with
        its box. The first copy keeps the reader and runs on; Qt prints nothing about the
        runtime folder."""
        with orve2e.Installation() as inst:
            inst.add_base_data()
            names = orve2e.temp_lock_folders(self, LONER)
            os.mkdir(names[0], 0o755)
            os.chown(names[0], NOBODY, NOBODY)
            home = os.path.join(inst.tmp, "home")
            desktop = os.path.join(inst.tmp, "desktop-run")
            os.makedirs(home)
            os.makedirs(desktop, mode=0o700)
            others = os.path.join(inst.tmp, "others")
            os.makedirs(others, mode=0o700)
            orve2e.give_tree(inst.tmp, LONER, LONER)
            os.chown(others, NOBODY, NOBODY)
            os.chown(os.path.realpath(inst.comm_keys["CommDevice1"]), LONER, LONER)
            main = self.start_as_loner(inst, "Main", {"XDG_RUNTIME_DIR": desktop, "HOME": home})
            inst.wait_reader_open(main)
            self.assertEqual(os.stat(names[1]).st_mode & 0o7777, 0o700)
            self.assertEqual(os.stat(names[1]).st_uid, LONER)
            self.assertTrue(any(n.endswith(".lock") for n in os.listdir(names[1])))
            self.assertEqual(os.listdir(desktop), [])
            self.assertEqual(os.listdir(names[0]), [])
            consoles = [{"XDG_RUNTIME_DIR": None, "HOME": home},
                        {"XDG_RUNTIME_DIR": None, "HOME": None},
                        {"XDG_RUNTIME_DIR": None, "HOME": "relative/home"},
                        {"XDG_RUNTIME_DIR": others, "HOME": others, "TMPDIR": others}]
            started = [main]
            for console in consoles:
                second = self.start_as_loner(inst, "Main", console)
                self.assertEqual(inst.wait_exit(second), 0, console)
                self.assertFalse(inst.holds_reader(second))
                started.append(second)
            self.assertEqual(inst.boxes(), [])
            for console in (consoles[0], consoles[3]):
                master = self.start_as_loner(inst, "Master", console)
                self.assertEqual(inst.wait_exit(master), 0, console)
                started.append(master)
            self.assertEqual([b["title"] for b in inst.boxes()],
                             [" 【ミルカＱＺ】が起動中です"] * 2)
            self.assertIsNone(main.poll(), "the first copy runs on")
            self.assertTrue(inst.holds_reader(main))
            self.assertEqual(inst.quit_main(main), 0)
            for proc in started:
                self.assertNotIn("XDG_RUNTIME_DIR", inst.output(proc))
                self.assertNotIn("runtime directory", inst.output(proc))
            self.assertEqual([n for n in names if os.path.lexists(n)], names[:2])

    @unittest.skipUnless(os.getuid() == 0, "only root can plant as another user")
    def test_with_every_name_of_the_locks_folder_taken_one_copy_runs_all_the_same(self):
        """A user without a home the system records, where another user made every name of the
        user's locks' folder in the temp folder first: no other user can keep the user's Main
        from starting, and a second copy still ends at once, silently."""
        with orve2e.Installation() as inst:
            inst.add_base_data()
            names = orve2e.temp_lock_folders(self, LONER)
            for name in names:
                os.mkdir(name, 0o755)
                os.chown(name, NOBODY, NOBODY)
            orve2e.give_tree(inst.tmp, LONER, LONER)
            os.chown(os.path.realpath(inst.comm_keys["CommDevice1"]), LONER, LONER)
            main = self.start_as_loner(inst, "Main", {"XDG_RUNTIME_DIR": None})
            inst.wait_reader_open(main)
            second = self.start_as_loner(inst, "Main", {"XDG_RUNTIME_DIR": None})
            self.assertEqual(inst.wait_exit(second), 0)
            self.assertFalse(inst.holds_reader(second))
            self.assertEqual(inst.boxes(), [])
            self.assertEqual(inst.quit_main(main), 0)
            for name in names:
                self.assertEqual(os.listdir(name), [])

    def start_as_homed(self, inst, name, passwd, host=""):
        """Starts `name` as HOMED, whose home `passwd` records, on the host name `host` where
        one is given, with no lock folder given: it finds its own."""
        script = ('mount --bind "$0" /etc/passwd && { [ -z "$1" ] || hostname "$1"; } && shift '
                  '&& exec "$@"')
        wrap = ["unshare", "--mount", "--uts", "sh", "-c", script, passwd, host]
        return inst.start(name, {"ORV_LOCK_DIR": None, "XDG_RUNTIME_DIR": None,
                                 "HOME": os.path.dirname(passwd) + "/home"},
                          uid=HOMED, wrap=wrap)

    @unittest.skipUnless(os.getuid() == 0, "only root can start programs as another user")
    def test_one_copy_of_the_users_programs_whatever_changed_since_the_first_started(self):
        """A user with a home of their own: Main keeps its locks in ~/.cache/orvane-<host>.
        While it runs, the home is made group-writable (chmod 775, a group with another
        member: the locks' folder of a start now lies in the temp folder), then tightened again
        with ~/.cache cleared, and a start comes under another host name: after each, a second
        Main ends at once, silently, and Master is refused with its box. The first copy keeps
        the reader and runs on."""
        with orve2e.Installation() as inst:
            inst.add_base_data()
            temp_names = orve2e.temp_lock_folders(self, HOMED)
            home = os.path.join(inst.tmp, "home")
            os.makedirs(home)
            passwd = os.path.join(inst.tmp, "passwd")
            with open("/etc/passwd") as f:
                entries = f.read()
            with open(passwd, "w") as f:
                f.write(entries + "orvhomed:x:%d:%d::%s:/bin/sh\n" % (HOMED, HOMED, home))
            os.chmod(passwd, 0o644)
            orve2e.give_tree(inst.tmp, HOMED, HOMED)
            os.chown(passwd, 0, 0)
            os.chown(home, HOMED, NOBODY)  # nobody is of the home's group
            os.chmod(home, 0o755)
            os.chown(os.path.realpath(inst.comm_keys["CommDevice1"]), HOMED, HOMED)
            main = self.start_as_homed(inst, "Main", passwd)
            inst.wait_reader_open(main)
            cache = os.path.join(home, ".cache")
            self.assertTrue(any(n.endswith(".lock") for folder in os.listdir(cache)
                                for n in os.listdir(os.path.join(cache, folder))))

            def home_open_to_its_group():
                os.chmod(home, 0o775)

            def home_tightened_and_cache_cleared():
                os.chmod(home, 0o755)
                shutil.rmtree(cache)
            changes = [("chmod 775", home_open_to_its_group, ""),
                       ("chmod 755, ~/.cache cleared", home_tightened_and_cache_cleared, ""),
                       ("another host name", lambda: None, "orv-other-host")]
            for what, change, host in changes:
                with self.subTest(what):
                    change()
                    second = self.start_as_homed(inst, "Main", passwd, host)
                    self.assertEqual(inst.wait_exit(second), 0)
                    self.assertFalse(inst.holds_reader(second))
                    self.assertEqual(inst.boxes(), [])
                    master = self.start_as_homed(inst, "Master", passwd, host)
                    self.assertEqual(inst.wait_exit(master), 0)
                    self.assertEqual([b["title"] for b in inst.boxes()],
                                     [" 【ミルカＱＺ】が起動中です"])
                    os.remove(inst.msgbox_log)
            # The first change did move the locks' folder of a start.
            self.assertTrue(os.path.isdir(temp_names[0]))
            self.assertIsNone(main.poll(), "the first copy runs on")
            self.assertTrue(inst.holds_reader(main))
            self.assertEqual(inst.quit_main(main), 0)

    def test_idles_without_burning_a_core(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            main = inst.start_main()
            inst.wait_reader_open(main)
            # A busy loop or a fast polling timer shows in every window; start-up work that
            # a loaded machine (and the sanitizers) drag out shows only in the first.
            windows = []
            for _ in range(3):
                windows.append(orve2e.Activity.over(main.pid, 3.0))
                if windows[-1].idle():
                    break
            self.assertTrue(windows[-1].idle(), "while idle: %s" % windows)
            self.assertEqual(inst.quit_main(main), 0)

    def test_idle_check_tells_a_caret_from_a_poll_or_a_spin(self):
        """The measure of the idle check, on small stand-ins: a caret's two wake-ups a second
        pass; a 10 ms or 1 ms polling timer and a busy loop fail, whatever the load."""
        cases = [("caret", "while True: time.sleep(0.5)", True),
                 ("10 ms timer", "while True: time.sleep(0.01)", False),
                 ("1 ms timer", "while True: time.sleep(0.001)", False),
                 ("busy loop", "while True: pass", False)]
        for name, loop, idle in cases:
            with self.subTest(name), subprocess.Popen(
                    [sys.executable, "-c", "import time\n" + loop]) as proc:
                try:
                    activity = orve2e.Activity.over(proc.pid, 2.0)
                    self.assertEqual(activity.idle(), idle, activity)
                finally:
                    proc.kill()

    @staticmethod
    def _comm(inst):
        return {"TimeOutMax": "3", "CommPortNo": "1", "CommSpeed": "9600", "CommParity": "n",
                "CommDataBit": "8", "CommStopBit": "1", "CommDevice1": inst.reader.device}


if __name__ == "__main__":
    unittest.main()

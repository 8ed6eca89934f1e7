"""Main's start when another program has the reader, on an installation shared by its group: the
box says the reader is in use (not that its port is set wrong) and names what really keeps it:
the Main holding the device, not a number an outsider wrote into the lock file; the program a
hold was handed to, not whatever process got the number of the one that took it; the exclusive
mode a killed Main left, not a missing lock file, to its own user as to others; and a lock the
member may not read keeps the member out as it keeps root out. Main runs on without the reader
each time."""

import os
import signal
import subprocess
import unittest

import orve2e
import test_shared_installation as shared_installation
from test_handoff import TODAY
from test_handoff_owner import add_base_data

GROUP = shared_installation.GROUP
MEMBER = shared_installation.MEMBER
OUTSIDER = shared_installation.OUTSIDER
SECOND_MEMBER = 1303
IN_USE = "通信ポート(COM) 使用中"
IN_USE_TEXT = ("バーコードリーダーの通信ポート(COM)は 他のプログラムが使用中です。\r\n\r\n"
               "使用中のプログラムが終了してから、起動し直して下さい。\r\n"
               "それまで、バーコードはご使用になれません。　　　\r\n")
EXCLUSIVE_REMEDY = ("排他モードにしたプログラムがもう動いていなければ、リーダーを接続し直すと"
                    "使えます。")


def as_outsider(command):
    return ["setpriv", "--reuid=%d" % OUTSIDER, "--regid=%d" % OUTSIDER,
            "--clear-groups"] + command


def lock_of(device):
    return "/var/lock/LCK.." + device[5:].replace("/", "_")


def program_of(pid):
    with open("/proc/%d/comm" % pid) as f:
        return f.read().strip()


def ended_pid():
    proc = subprocess.Popen(["true"])
    proc.wait()
    return proc.pid


# A member's process that takes the device's flock, hands the descriptor to a `tail` it starts,
# and ends. It prints the tail's number.
HAND_ON = """import fcntl, os, subprocess, sys
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
print(subprocess.Popen(["tail", "-f", "/dev/null"], pass_fds=[fd],
                       stdout=subprocess.DEVNULL).pid)
"""


def end_process(pid):
    """Ends a process that is no child of the test's."""
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def start_under_number(number, command):
    """Starts `command` under the process number `number`, as the system gives a freed number
    anew once its numbers wrap: its process number. The number is asked for just before the
    start; another process starting in between may take it first, so it is tried a bounded
    number of times."""
    for _ in range(1000):
        fd = os.open("/proc/sys/kernel/ns_last_pid", os.O_WRONLY)
        os.write(fd, b"%d" % (number - 1))
        os.close(fd)
        pid = os.fork()
        if pid == 0:
            try:
                os.execvp(command[0], command)
            finally:
                os._exit(127)
        if pid == number:
            return pid
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    raise RuntimeError("process number %d was not given to the new process" % number)


def end_child(pid):
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class ReaderHolderTest(unittest.TestCase):

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("only root can act as other users")
        self.mask = os.umask(0o022)
        self.locks = []
        self.outsiders = []

    def tearDown(self):
        for proc in self.outsiders:
            proc.kill()
            proc.wait()
        for lock in self.locks:
            if os.path.lexists(lock):
                os.unlink(lock)
        os.umask(self.mask)

    def shared(self, inst):
        add_base_data(inst)
        os.chmod(inst.tmp, 0o755)
        inst.programs_for_others()
        shared_installation.as_root(shared_installation.README_LINE, inst.orvpath)

    def outsiders_sleep(self):
        """A program of the outsider's that runs: its process number."""
        proc = subprocess.Popen(as_outsider(["sleep", "600"]))
        self.outsiders.append(proc)
        orve2e.wait_until(lambda: program_of(proc.pid) == "sleep", what="the outsider's sleep")
        return proc.pid

    def outsiders_lock(self, lock, content, mode=0o644):
        self.locks.append(lock)
        subprocess.run(as_outsider(["sh", "-c", "umask 077; printf '%s' > '%s'; chmod %o '%s'"
                                    % (content, lock, mode, lock)]), check=True)

    def assert_in_use_box(self, station, main, line):
        """The box says the reader is in use and ends with `line`; Main runs on without it."""
        box = station.inst.wait_for(lambda: next(iter(station.boxes()), None) or
                                    main.poll() is not None, what="the port box")
        self.assertIsNone(main.poll(), station.inst.output(main))
        self.assertEqual((box["title"], box["icon"]), (IN_USE, "critical"))
        self.assertEqual(box["text"], IN_USE_TEXT + line)
        self.assertNotIn("設定して下さい", box["text"])
        self.assertFalse(station.inst.holds_reader(main, station.reader))
        self.assertEqual(station.inst.terminate(main), 0)

    def test_the_box_names_the_main_holding_the_reader_not_a_number_in_its_lock(self):
        """A member's Main opened the reader past the outsider's stale lock; the outsider then
        writes the number of a running program of theirs into that lock. A second member's start
        on the same reader names the first member's Main, not the outsider's sleep."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            self.shared(inst)
            first = orve2e.Station(inst, "first")
            second = orve2e.Station(inst, "second")
            device = os.path.realpath(first.reader.device)
            lock = lock_of(device)
            self.outsiders_lock(lock, "%d\\nMain\\nhost\\n" % ended_pid())
            orve2e._write_system_ini(os.path.join(second.windir, "Orvsys.ini"), inst.orvpath,
                                     dict(inst.comm_keys, CommDevice1=device))
            holder = first.start_main_as(MEMBER, [GROUP])
            first.wait_reader_open(holder)
            self.assertEqual(first.boxes(), [])
            os.chmod(device, 0o666)
            sleep = self.outsiders_sleep()
            self.outsiders_lock(lock, "%10d\\n" % sleep)

            refused = second.start_main_as(SECOND_MEMBER, [GROUP])
            self.assert_in_use_box(second, refused,
                                   "通信ポート「%s」は他のプログラム「Main」（プロセス番号 %d）"
                                   "が使用中です。" % (device, holder.pid))
            first.scan("P001")  # the holder reads on
            inst.wait_for(lambda: inst.count("InpTB") == 1, what="the holder's receipt")
            self.assertEqual(first.quit_main(holder), 0)

    def test_a_number_given_anew_after_the_lock_was_handed_on_names_no_program(self):
        """A member's process takes the reader's flock, hands it to a tail it starts and ends;
        the outsider's sleep, which may not even open the device, gets its number. The member's
        start names their tail; a second member, who can see neither, is told the holder cannot
        be named. Neither box names the sleep."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            self.shared(inst)
            station = orve2e.Station(inst, "station")
            device = os.path.realpath(station.reader.device)
            os.chown(device, MEMBER, MEMBER)
            taker = subprocess.Popen(
                ["setpriv", "--reuid=%d" % MEMBER, "--regid=%d" % MEMBER, "--clear-groups",
                 "python3", "-c", HAND_ON, device], stdout=subprocess.PIPE, text=True)
            tail = int(taker.communicate()[0])
            self.addCleanup(end_process, tail)
            self.assertEqual(taker.returncode, 0)
            sleep = start_under_number(taker.pid, as_outsider(["sleep", "600"]))
            self.addCleanup(end_child, sleep)
            orve2e.wait_until(lambda: program_of(sleep) == "sleep", what="the outsider's sleep")

            member = station.start_main_as(MEMBER, [GROUP])
            self.assert_in_use_box(station, member,
                                   "通信ポート「%s」は他のプログラム「tail」（プロセス番号 %d）"
                                   "が使用中です。" % (station.reader.device, tail))
            os.unlink(station.msgbox_log)

            second = station.start_main_as(SECOND_MEMBER, [GROUP])
            self.assert_in_use_box(station, second,
                                   "通信ポート「%s」は他のプログラムが使用中です（ロックを取った"
                                   "プロセスは終了しており（プロセス番号 %d は今は別のプログラム"
                                   "のものです）、ロックを引き継いだプログラムは分かりません）。"
                                   % (station.reader.device, taker.pid))

    def test_a_killed_mains_lock_and_exclusive_mode_are_told_as_they_are(self):
        """Root's Main is killed with the reader open: its lock file stays, and the pty keeps the
        exclusive mode its open set. The member's start says so, naming the lock and the ended
        Main, instead of a missing lock file."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            self.shared(inst)
            station = orve2e.Station(inst, "station")
            device = os.path.realpath(station.reader.device)
            lock = lock_of(device)
            self.locks.append(lock)
            try:
                roots = inst.start("Main", {"ORV_WINDIR": station.windir})
                inst.wait_reader_open(roots, reader=station.reader)
                roots.kill()
                roots.wait()

                member = station.start_main_as(MEMBER, [GROUP])
                self.assert_in_use_box(
                    station, member,
                    "通信ポート「%s」は排他モードのままで開けません（ユーザー「root」のロック"
                    "ファイル「%s」を残した「Main」（プロセス番号 %d）は終了しています。使用中の"
                    "プログラムは分かりません）。" % (station.reader.device, lock, roots.pid)
                    + EXCLUSIVE_REMEDY)
            finally:
                shared_installation.end_exclusive_mode(device)

    def test_a_members_own_killed_main_is_told_by_the_exclusive_mode_it_left(self):
        """The member's own Main is killed with the reader open. The member's next start may
        take the lock over, but the device is still in exclusive mode: the box says so as it
        would to anyone else, and the lock that tells who left it stays."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            self.shared(inst)
            station = orve2e.Station(inst, "station")
            device = os.path.realpath(station.reader.device)
            lock = lock_of(device)
            self.locks.append(lock)
            try:
                killed = station.start_main_as(MEMBER, [GROUP])
                station.wait_reader_open(killed)
                killed.kill()
                killed.wait()
                self.assertEqual(os.stat(lock).st_uid, MEMBER)

                again = station.start_main_as(MEMBER, [GROUP])
                self.assert_in_use_box(
                    station, again,
                    "通信ポート「%s」は排他モードのままで開けません（ユーザー「%d」のロック"
                    "ファイル「%s」を残した「Main」（プロセス番号 %d）は終了しています。使用中の"
                    "プログラムは分かりません）。" % (station.reader.device, MEMBER, lock, killed.pid)
                    + EXCLUSIVE_REMEDY)
                self.assertTrue(os.path.exists(lock))
            finally:
                shared_installation.end_exclusive_mode(device)

    def test_a_lock_naming_a_running_program_keeps_root_and_a_member_out_alike(self):
        """The outsider's lock names a running program of theirs and only the outsider may read
        it. Root reads it and is kept out; the member cannot read it and is kept out too, the
        box saying why the holder cannot be named."""
        with orve2e.Installation(now=TODAY + "120000") as inst:
            self.shared(inst)
            station = orve2e.Station(inst, "station")
            device = os.path.realpath(station.reader.device)
            lock = lock_of(device)
            sleep = self.outsiders_sleep()
            self.outsiders_lock(lock, "%d\\nsleep\\nhost\\n" % sleep, 0o600)

            roots = station.start_main()
            self.assert_in_use_box(
                station, roots,
                "通信ポート「%s」は他のプログラム「sleep」（プロセス番号 %d）が使用中です（ユーザー"
                "「%d」のロックファイル「%s」）。" % (station.reader.device, sleep, OUTSIDER, lock))
            os.unlink(station.msgbox_log)

            member = station.start_main_as(MEMBER, [GROUP])
            self.assert_in_use_box(
                station, member,
                "通信ポート「%s」にはユーザー「%d」のロックファイル「%s」があり、このユーザーには"
                "読めないため、使用中のプログラムが分かりません。"
                % (station.reader.device, OUTSIDER, lock))


if __name__ == "__main__":
    unittest.main()

"""Shared helper of the end-to-end tests: a throw-away installation, a pty pair standing in
for the barcode reader, and the real programs started against them.

    with orve2e.Installation() as inst:
        inst.add_partner("S1", "仕入先", supplier=True)
        inst.add_partner("C1", "得意先", customer=True)
        inst.add_staff("U1", "担当")
        inst.add_product("P1", "商品", NyuSuu="3")
        main = inst.start_main()
        inst.wait_reader_open(main)            # Main shows its window and reads the reader
        inst.scan("[1]")                       # "text\\r\\n" to the reader's far end
        inst.wait_for(lambda: inst.count("OutTB") == 1)
        inst.quit_main(main)                   # "[U]" then "[P]": quit button, quit dialog

Layout of one installation (all under one temporary folder, removed on exit):
    orv/exe/Main, Master, Invoxa   the built programs as files of exe/ (hard links into the
                                   build, else copies; or stubs, see add_stub): a program
                                   starts the others from its own folder, as installed
    orv/DB/orvsys.mdb              copy of the built empty template, filled through sqlite3
    orv/Ini/*.ini                  copies of install/*.ini
    win/Orvsys.ini                 ORVPATH and the [Comm] keys; CommDevice1 is one pty end
    run/                           ORV_LOCK_DIR: the programs' instance and window locks
    msgbox.jsonl                   $ORV_MSGBOX_LOG: one JSON line per message box

Stopping: quit_main() works the way a user does, by scanning "[U]" (the quit button) and
"[P]" (confirm in the quit dialog), so the exit writes LastBusiDt and closes the database
normally. Where the reader is not open, terminate() sends SIGTERM, which ends a program as its
quit does but without its questions: open boxes and dialogs close, nothing uncommitted is kept,
locks are let go. Every wait is bounded; nothing sleeps longer than a poll interval of 100 ms.

Environment read: ORV_BUILD_DIR (the CMake build folder), ORV_SOURCE_DIR (the repository).
"""

import contextlib
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("ORV_SOURCE_DIR") or os.path.abspath(os.path.join(HERE, "..", ".."))
BUILD_DIR = os.environ.get("ORV_BUILD_DIR") or os.path.join(SOURCE_DIR, "build-test")

POLL = 0.1
# The bound of every wait for a state (a window shown, the reader open, a file made, a box
# logged): far above the second or two such a state takes, so that it holds on a busy 2-core
# machine too. A wait ends as soon as its state is reached, so the bound costs nothing when
# things go right; it only limits how long a failing test hangs.
DEFAULT_TIMEOUT = 120.0

# Captions by which Main and Master find each other.
MAIN_CAPTION = " ミルカＱＺ　　【 入出荷在庫管理 】　　Orvane System Co.,Ltd."
MASTER_CAPTION = " 基本情報 登録  　【 マスタ管理 】　　Orvane System Co.,Ltd."

PROGRAMS = {"Main": "main/Main", "Master": "master/Master", "Invoxa": "invoxa/Invoxa"}


def built_program(name):
    """Path of a built program, or None when it is not built."""
    path = os.path.join(BUILD_DIR, PROGRAMS[name])
    return path if os.access(path, os.X_OK) else None


def runs_built(pid, name):
    """Whether process `pid` runs the built program `name`, from the build or from an
    installation's exe/ (a hard link into the build)."""
    try:
        running = os.stat("/proc/%d/exe" % int(pid))
    except OSError:
        return False
    built = os.stat(built_program(name))
    return (running.st_dev, running.st_ino) == (built.st_dev, built.st_ino)


def give_tree(path, uid, gid):
    """Gives `path` and everything under it to uid:gid (links themselves, not what they name),
    except the built programs an installation's exe/ holds as hard links: those stay the
    build's, whoever runs them."""
    built = set()
    for name in PROGRAMS:
        if built_program(name):
            st = os.stat(built_program(name))
            built.add((st.st_dev, st.st_ino))
    for root, dirs, files in os.walk(path):
        for name in dirs + files:
            entry = os.path.join(root, name)
            st = os.lstat(entry)
            if (st.st_dev, st.st_ino) not in built:
                os.lchown(entry, uid, gid)
    os.lchown(path, uid, gid)


def release_build():
    """True when the programs under test were built optimised, without sanitizers."""
    try:
        with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as f:
            cache = f.read()
    except FileNotFoundError:
        return False
    return ("CMAKE_BUILD_TYPE:STRING=Release" in cache and
            "ORV_SANITIZE:BOOL=ON" not in cache)


def _template_db():
    """The empty database template of the build; made from schema.sql when none is found."""
    made = os.path.join(BUILD_DIR, "storekeep", "orvorg.mdb")
    if os.path.exists(made):
        return made
    for root, _dirs, files in os.walk(BUILD_DIR):
        if "orvorg.mdb" in files and "/tests/" not in root + "/":
            return os.path.join(root, "orvorg.mdb")
    return None


def read_lines(path):
    """Lines of a text file, or [] when it does not exist (yet)."""
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def thread_counts(pid):
    """Per thread of pid (by thread id): voluntary context switches (each time the thread went
    to sleep, to wait for a timer, an event or I/O), and the seconds it ran and waited for a CPU
    (ready to run while other work had the CPUs)."""
    counts = {}
    task_dir = "/proc/%d/task" % pid
    for tid in os.listdir(task_dir):
        try:
            with open(os.path.join(task_dir, tid, "status")) as f:
                switches = next(int(line.split()[1]) for line in f
                                if line.startswith("voluntary_ctxt_switches:"))
            with open(os.path.join(task_dir, tid, "schedstat")) as f:
                ran, waited = f.read().split()[:2]
            counts[tid] = (switches, int(ran) / 1e9, int(waited) / 1e9)
        except (FileNotFoundError, ProcessLookupError):
            continue
    return counts


def cpu_wait(pid):
    """Seconds the threads of pid have waited for a CPU so far, summed."""
    return sum(waited for _, _, waited in thread_counts(pid).values())


class Activity:
    """What a process's threads did in their own time: the window less the time each waited
    for a CPU that other work on the machine held, which only the load decides. Per second of
    its own time a thread's wake-ups and the share it ran do not move with the load: a 1 ms or
    10 ms polling timer makes about 1000 or 100 wake-ups (a caret blinking makes 2), a busy loop
    never sleeps and so runs all of its own time however little CPU it gets, and a program that
    sleeps between events keeps both near 0. `wakeups` is summed over the threads, `busy` is the
    busiest thread's share; threads that start or end meanwhile drop out."""

    # What an idle program stays under: a busy loop or a 10 ms timer is far above, the
    # caret's two wake-ups a second and the odd housekeeping timer far below.
    IDLE_WAKEUPS = 25.0
    IDLE_BUSY = 0.5

    def __init__(self, pid):
        """Starts the window; stop() ends it."""
        self.pid = pid
        self._counts = thread_counts(pid)
        self._start = time.monotonic()
        self.wakeups = self.busy = self.own = self.window = 0.0

    def stop(self):
        now = thread_counts(self.pid)
        self.window = time.monotonic() - self._start
        self.wakeups = self.busy = 0.0
        self.own = self.window
        for tid, (switches, ran, waited) in now.items():
            if tid not in self._counts:
                continue
            switches0, ran0, waited0 = self._counts[tid]
            own = max(self.window - (waited - waited0), 1e-3)
            self.own = min(self.own, own)
            self.wakeups += max(switches - switches0, 0) / own
            self.busy = max(self.busy, (ran - ran0) / own)
        return self

    @classmethod
    def over(cls, pid, seconds, at_most=20.0):
        """The activity of pid until each of its threads has had `seconds` of its own time, or
        over `at_most` seconds (a busy loop on a loaded machine gets little)."""
        activity = cls(pid)
        while True:
            missing = seconds - activity.stop().own
            left = at_most - activity.window
            if missing <= 0 or left <= 0:
                return activity
            time.sleep(min(max(missing, 0.1), left))

    def idle(self):
        return self.wakeups < self.IDLE_WAKEUPS and self.busy < self.IDLE_BUSY

    def __repr__(self):
        return "%.1f wake-ups per own second, busy %.1f %% of its own time (%.2f s of %.2f s)" % (
            self.wakeups, 100 * self.busy, self.own, self.window)


def _leader_cpu_wait(pid):
    """Seconds the main thread of pid (also once it has ended, not yet reaped) has waited for a
    CPU."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[1]) / 1e9
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return 0.0


class OwnClock:
    """The time a program itself takes from now to its end: the wall time less what its main
    thread waited for a CPU that other work on the machine held, which only the load decides.
    A program that waits out a timeout or sleeps still shows it whole.

        clock = orve2e.OwnClock(proc)
        status = clock.wait_exit(proc)
        self.assertLess(clock.seconds, 10)
    """

    def __init__(self, proc):
        self._start = time.monotonic()
        self._waited = _leader_cpu_wait(proc.pid)
        self.seconds = None

    def wait_exit(self, proc, timeout=DEFAULT_TIMEOUT):
        """Waits for proc to end (read before it is reaped) and returns its exit status."""
        deadline = time.monotonic() + timeout
        while os.waitid(os.P_PID, proc.pid, os.WEXITED | os.WNOWAIT | os.WNOHANG) is None:
            if time.monotonic() > deadline:
                raise TimeoutError("program still running after %.0f s" % timeout)
            time.sleep(0.02)
        waited = _leader_cpu_wait(proc.pid) - self._waited
        self.seconds = time.monotonic() - self._start - waited
        return proc.wait()


def hold_folder(test, folder):
    """Another program (flock(1)) holds `folder`'s lock until the returned process's stdin is
    closed (at the latest when `test` ends)."""
    holder = subprocess.Popen(["flock", "-x", folder, "-c", "echo held; exec cat"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    test.addCleanup(holder.wait)
    test.addCleanup(holder.stdout.close)
    test.addCleanup(holder.stdin.close)
    test.assertEqual(holder.stdout.readline().strip(), b"held")
    return holder


def temp_lock_folders(test, uid):
    """The names the locks' folder of `uid` (a user without a home the system records) may take
    in the temp folder, cleared now and once `test` ends."""
    names = ["/tmp/orvane-%d" % uid] + ["/tmp/orvane-%d.%d" % (uid, n) for n in range(1, 10)]

    def clear():
        subprocess.run(["rm", "-rf"] + names, check=True)
    clear()
    test.addCleanup(clear)
    return names


def wait_until(cond, timeout=DEFAULT_TIMEOUT, what="condition"):
    """Polls cond() every 100 ms until it is truthy; returns its value or raises TimeoutError."""
    deadline = time.monotonic() + timeout
    while True:
        value = cond()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError("timed out waiting for " + what)
        time.sleep(POLL)


class ReaderPair:
    """A socat pty pair: the program opens `device`, the test writes scans to `far_end`."""

    def __init__(self, folder):
        self.device = os.path.join(folder, "reader-dev")
        self.far_end = os.path.join(folder, "reader-far")
        self.proc = subprocess.Popen(
            ["socat", "-d", "-d",
             "pty,raw,echo=0,link=" + self.device,
             "pty,raw,echo=0,link=" + self.far_end],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(self.device) and os.path.exists(self.far_end),
                   what="socat pty pair")
        self._fd = os.open(self.far_end, os.O_RDWR | os.O_NOCTTY)

    def send(self, text, end="\r\n"):
        os.write(self._fd, (text + end).encode("utf-8"))

    def close(self):
        if self._fd is not None:
            os.close(self._fd)
            self._fd = None
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def _read_boxes(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def _write_system_ini(path, orvpath, comm_keys, date=None):
    lines = ["[FileName]", "ORVPATH=" + orvpath, "", "[Comm]"]
    lines += ["%s=%s" % (k, v) for k, v in comm_keys.items()]
    if date is not None:
        lines += ["", "[DATE]", "LastBusiDt=" + date]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\r\n".join(lines) + "\r\n")


# The environment variable that names a started program's pipe back to its starter.
REPORT_FD = "ORV_START_REPORT_FD"


class Installation:
    """A temporary installation with its Windows folder, reader pty pair and box log."""

    def __init__(self, reader=True, now=None, answers=None, with_db=True, comm=None):
        self.tmp = tempfile.mkdtemp(prefix="orve2e-")
        self.orvpath = os.path.join(self.tmp, "orv")
        self.windir = os.path.join(self.tmp, "win")
        self.rundir = os.path.join(self.tmp, "run")
        self.msgbox_log = os.path.join(self.tmp, "msgbox.jsonl")
        self.now = now
        self.answers = list(answers or [])
        self.procs = []
        for sub in ("exe", "DB", "Ini"):
            os.makedirs(os.path.join(self.orvpath, sub))
        os.makedirs(self.windir)
        os.makedirs(self.rundir, mode=0o700)
        self._link_programs()
        self._copy_ini()
        if with_db:
            self._make_db()
        self.reader = ReaderPair(self.tmp) if reader else None
        keys = {
            "TimeOutMax": "3",
            "CommPortNo": "1",
            "CommSpeed": "9600",
            "CommParity": "n",
            "CommDataBit": "8",
            "CommStopBit": "1",
            "CommDevice1": self.reader.device if self.reader else
            os.path.join(self.tmp, "no-such-device"),
        }
        keys.update(comm or {})
        self.comm_keys = keys
        self.stations = []
        self.write_system_ini(keys)

    # ----- set-up -------------------------------------------------------------------------

    def _link_programs(self):
        for name in PROGRAMS:
            path = built_program(name)
            if path:
                os.symlink(path, os.path.join(self.orvpath, "exe", name))
        self.programs_for_others()

    def programs_for_others(self):
        """Puts the programs in exe/ as files of the installation in place of links into the
        build: exe/ is then the running programs' own folder, from which they start one
        another, and another user can run them wherever the build lies (a checkout in a home
        folder of mode 0700 stops that user at its door). A hard link where the build is on the
        same file system, else a copy; never chown or chmod what this leaves."""
        for name in PROGRAMS:
            path = os.path.join(self.orvpath, "exe", name)
            if not os.path.islink(path):
                continue
            target = os.path.realpath(path)
            os.remove(path)
            try:
                os.link(target, path)
            except OSError:
                shutil.copy2(target, path)

    def _copy_ini(self):
        src = os.path.join(SOURCE_DIR, "install")
        for name in os.listdir(src):
            if name.endswith(".ini"):
                shutil.copy(os.path.join(src, name), os.path.join(self.orvpath, "Ini", name))

    def _make_db(self):
        target = self.db_path
        template = _template_db()
        if template:
            shutil.copy(template, target)
            return
        with open(os.path.join(SOURCE_DIR, "storekeep", "schema.sql"), encoding="utf-8") as f:
            schema = f.read()
        con = sqlite3.connect(target)
        con.executescript(schema)
        con.close()

    def write_system_ini(self, comm_keys, date=None):
        """Writes Orvsys.ini: ORVPATH, the [Comm] keys and, when given, LastBusiDt."""
        _write_system_ini(self.system_ini, self.orvpath, comm_keys, date)

    def add_stub(self, name, for_others=False, hangs=False):
        """Replaces program `name` in exe/ by a script that records each start (its folder
        and arguments) as one line of <tmp>/<name>.started; returns that file's path. With
        `for_others` that file is made at once, writable by every user, for a start by another
        user. With `hangs` it never reports itself up and waits (up to 10 minutes) in place of
        ending, its process number in <tmp>/<name>.pid: the test ends it."""
        record = os.path.join(self.tmp, name + ".started")
        if for_others:
            with open(record, "w"):
                pass
            os.chmod(record, 0o666)
        path = os.path.join(self.orvpath, "exe", name)
        if os.path.lexists(path):
            os.remove(path)
        with open(path, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s|%%s\\n' \"$(pwd)\" \"$*\" >> '%s'\n" % record)
            if hangs:
                f.write("echo $$ > '%s'\nexec sleep 600\n" % os.path.join(self.tmp, name + ".pid"))
            # As a program that is up (U) and has read what it was started for (R) tells its
            # starter.
            f.write('[ -n "$%s" ] && printf UR > "/proc/self/fd/$%s"\nexit 0\n'
                    % (REPORT_FD, REPORT_FD))
        os.chmod(path, 0o755)
        return record

    # ----- the database -------------------------------------------------------------------

    @property
    def db_path(self):
        return os.path.join(self.orvpath, "DB", "orvsys.mdb")

    @property
    def system_ini(self):
        return os.path.join(self.windir, "Orvsys.ini")

    def connect(self):
        return sqlite3.connect(self.db_path, timeout=DEFAULT_TIMEOUT)

    @contextlib.contextmanager
    def held_by_another_program(self, begin, statement):
        """Another program holds the data file while the block runs: it has begun with `begin`
        ("BEGIN IMMEDIATE" to write, "BEGIN" to read) and run `statement`. No read of the file
        from this process meanwhile, as a program's commit keeps new readers out."""
        other = sqlite3.connect(self.db_path, isolation_level=None, timeout=30)
        try:
            other.execute(begin)
            other.execute(statement).fetchall()
            yield
        finally:
            other.execute("COMMIT")
            other.close()

    def insert(self, table, rows):
        """Inserts dict rows (column -> text) in one transaction."""
        rows = list(rows)
        if not rows:
            return
        con = self.connect()
        try:
            with con:
                for row in rows:
                    cols = list(row)
                    con.execute("INSERT INTO %s (%s) VALUES (%s)" % (
                        table, ",".join(cols), ",".join("?" * len(cols))),
                        [row[c] for c in cols])
        finally:
            con.close()

    def query(self, sql, args=()):
        con = self.connect()
        try:
            return con.execute(sql, args).fetchall()
        finally:
            con.close()

    def count(self, table):
        return self.query("SELECT COUNT(*) FROM %s" % table)[0][0]

    def add_partner(self, code, name, supplier=False, customer=False, **cols):
        row = {"Code": code, "Name": name, "NyuKyk": "1" if supplier else "0",
               "SyuKyk": "1" if customer else "0"}
        row.update(cols)
        self.insert("KokyakuTB", [row])

    def add_staff(self, code, name, **cols):
        row = {"Code": code, "Name": name}
        row.update(cols)
        self.insert("UsrTB", [row])

    def add_product(self, code, name, stock_row=True, **cols):
        row = {"Code": code, "Name": name, "NyuSuu": "1", "NyuPrice": "100", "SyuSuu": "1",
               "SyuPrice": "150", "Unit": "個", "Stock": "0",
               "InpDate": "20050101000000", "UpdDate": "20050101000000"}
        row.update(cols)
        self.insert("Master", [row])
        if stock_row:
            self.insert("ZaikoTB", [{"Code": code, "ZaikoSuu": "0", "KuriSuu": "0",
                                     "InpDate": row["InpDate"], "UpdDate": row["UpdDate"]}])

    def add_base_data(self):
        """One supplier, one customer, one staff user and one product."""
        self.add_partner("S001", "仕入先一", supplier=True)
        self.add_partner("C001", "得意先一", customer=True)
        self.add_staff("T001", "担当一")
        self.add_product("P001", "商品一")

    def set_stock(self, stocks):
        """Sets ZaikoSuu of existing stock rows: {code: stock text}."""
        con = self.connect()
        try:
            with con:
                con.executemany("UPDATE ZaikoTB SET ZaikoSuu=? WHERE Code=?",
                                ((v, c) for c, v in stocks.items()))
        finally:
            con.close()

    def add_components(self, product, components):
        """The bill of materials of `product`: [(component code, quantity per product)]."""
        self.insert("HSeihinTB", [
            {"Code": product, "Renban": "%05d" % (i + 1), "HSeihinCD": code, "Suuryou": qty}
            for i, (code, qty) in enumerate(components)])

    def fill_movements(self, table, n):
        """n bare movement rows in InpTB or OutTB (only their stamps), for row counts."""
        con = self.connect()
        try:
            with con:
                con.executemany("INSERT INTO %s (InpDate) VALUES (?)" % table,
                                (("R%013d" % i,) for i in range(n)))
        finally:
            con.close()

    # ----- ini files ----------------------------------------------------------------------

    def read_ini(self, path, section, key):
        """Value of key in section of an ini file ('' when absent); names compare without case."""
        current = None
        with open(path, encoding="utf-8") as f:
            for raw in f:
                line = raw.strip("\r\n")
                stripped = line.strip()
                if stripped.startswith("[") and stripped.endswith("]"):
                    current = stripped[1:-1].strip().lower()
                elif current == section.lower() and "=" in line:
                    k, v = line.split("=", 1)
                    if k.strip().lower() == key.lower():
                        return v.strip()
        return ""

    def set_list_ini(self, section, key, value):
        """Sets one key of Ini/OrvList.ini (adds the section or key when missing)."""
        path = os.path.join(self.orvpath, "Ini", "OrvList.ini")
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        out, current, done = [], None, False
        for line in lines:
            s = line.strip()
            if s.startswith("[") and s.endswith("]"):
                if current == section.lower() and not done:
                    out.append("%s=%s" % (key, value))
                    done = True
                current = s[1:-1].strip().lower()
            elif current == section.lower() and "=" in line and \
                    line.split("=", 1)[0].strip().lower() == key.lower():
                out.append("%s=%s" % (key, value))
                done = True
                continue
            out.append(line)
        if not done:
            if current != section.lower():
                out += ["", "[%s]" % section]
            out.append("%s=%s" % (key, value))
        with open(path, "w", encoding="utf-8") as f:
            f.write("\r\n".join(out) + "\r\n")

    def remember_backup(self, name):
        """Makes the backup folder <tmp>/bk and has file management remember it and the file
        name `name`, as after an earlier save; returns the folder."""
        folder = os.path.join(self.tmp, "bk")
        os.makedirs(folder)
        self.set_list_ini("BackUp", "BackUpPath", folder)
        self.set_list_ini("BackUp", "BackFileName", name)
        return folder

    # ----- programs -----------------------------------------------------------------------

    def env(self, extra=None):
        env = dict(os.environ)
        env.update({
            "ORV_WINDIR": self.windir,
            "ORV_MSGBOX_LOG": self.msgbox_log,
            "ORV_MSGBOX_ANSWERS": ",".join(self.answers),
            "QT_QPA_PLATFORM": "offscreen",
            "ORV_LOCK_DIR": self.rundir,
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        if self.now:
            env["ORV_NOW"] = self.now
        env.update(extra or {})
        return {k: v for k, v in env.items() if v is not None}  # None: left unset

    def start(self, name="Main", extra_env=None, uid=None, cwd=None, wrap=None):
        """Starts exe/<name> of the installation; its output goes to <tmp>/<name>.N.log. With
        `uid` it runs as that user and the group of the same number, with no other groups;
        `wrap` is a command that runs the program (the process returned is that command's)."""
        exe = os.path.join(self.orvpath, "exe", name)
        if not os.path.exists(exe):
            raise FileNotFoundError("%s is not built (looked in %s)" % (name, BUILD_DIR))
        log = open(os.path.join(self.tmp, "%s.%d.log" % (name, len(self.procs))), "wb")
        command = [exe]
        if uid is not None:
            self.programs_for_others()
            command = ["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid, "--clear-groups", exe]
            if "ORV_LOCK_DIR" not in (extra_env or {}):
                extra_env = dict(extra_env or {}, ORV_LOCK_DIR=self.lock_dir_of(uid))
        command = list(wrap or []) + command
        proc = subprocess.Popen(command, cwd=cwd or self.tmp, env=self.env(extra_env),
                                stdout=log, stderr=subprocess.STDOUT)
        proc.log_file = log
        self.procs.append(proc)
        return proc

    def start_main(self, extra_env=None):
        return self.start("Main", extra_env)

    def lock_dir_of(self, uid):
        """A folder for the locks of user `uid`'s programs, that user's own (mode 0700): run/
        where the test gave it to that user, else one of their own."""
        if os.stat(self.rundir).st_uid == uid:
            return self.rundir
        folder = os.path.join(self.tmp, "run-%d" % uid)
        if not os.path.isdir(folder):
            os.makedirs(folder, mode=0o700)
            os.chown(folder, uid, uid)
        return folder

    def output(self, proc):
        proc.log_file.flush()
        with open(proc.log_file.name, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_exit(self, proc, timeout=DEFAULT_TIMEOUT):
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError("program still running after %.0f s:\n%s"
                               % (timeout, self.output(proc)))

    def holds_reader(self, proc, reader=None):
        """True while proc has the reader's device open (found through /proc/<pid>/fd)."""
        reader = reader or self.reader
        if not reader:
            return False
        target = os.path.realpath(reader.device)
        fd_dir = "/proc/%d/fd" % proc.pid
        try:
            for fd in os.listdir(fd_dir):
                try:
                    if os.readlink(os.path.join(fd_dir, fd)) == target:
                        return True
                except OSError:
                    continue
        except OSError:
            return False
        return False

    def wait_reader_open(self, proc, timeout=DEFAULT_TIMEOUT, reader=None):
        """Waits until proc has opened the reader port (the installation's, or `reader`), then
        lets it discard the input that waited before the opening (it clears the port once), so
        the next scan arrives."""
        wait_until(lambda: self.holds_reader(proc, reader) or proc.poll() is not None, timeout,
                   "the reader port to be opened")
        if proc.poll() is not None:
            raise RuntimeError("program ended before opening the reader:\n" + self.output(proc))
        time.sleep(0.5)

    def scan(self, text):
        """Sends one scan ("text" CR LF) from the reader."""
        if not self.reader:
            raise RuntimeError("installation made without a reader")
        self.reader.send(text)

    def quit_main(self, proc, timeout=DEFAULT_TIMEOUT):
        """Ends Main the user's way: the quit button "[U]", then "終了" in the quit dialog "[P]"."""
        self.scan("[U]")
        self.scan("[P]")
        return self.wait_exit(proc, timeout)

    def close_after(self, proc):
        """A test's last step: quits `proc` the user's way if it still runs, then removes the
        installation whatever happens."""
        try:
            if proc is not None and proc.poll() is None:
                self.quit_main(proc)
        finally:
            self.close()

    def terminate(self, proc, timeout=DEFAULT_TIMEOUT):
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
        return self.wait_exit(proc, timeout)

    # ----- message boxes ------------------------------------------------------------------

    def boxes(self):
        """Every message box so far, as dicts (title, text, icon, buttons, answer)."""
        return _read_boxes(self.msgbox_log)

    def wait_box(self, title, timeout=DEFAULT_TIMEOUT):
        """Waits for a box with this title; returns it."""
        def find():
            for box in self.boxes():
                if box.get("title") == title:
                    return box
            return None
        return wait_until(find, timeout, "message box " + repr(title))

    def wait_for(self, cond, timeout=DEFAULT_TIMEOUT, what="condition"):
        return wait_until(cond, timeout, what)

    # ----- clean-up -----------------------------------------------------------------------

    def close(self):
        for proc in self.procs:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            proc.log_file.close()
        if self.reader:
            self.reader.close()
        for station in self.stations:
            station.reader.close()
        if os.environ.get("ORV_E2E_KEEP"):
            print("kept", self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class Station:
    """Another station on an installation's data file, as another user's: a Main with its own
    Windows folder, runtime folder, reader and box log, beside the installation's own.

        b = orve2e.Station(inst, "b")
        main_b = b.start_main()
        b.wait_reader_open(main_b)
        b.scan("P001")
    """

    def __init__(self, inst, name):
        self.inst = inst
        base = os.path.join(inst.tmp, name)
        self.windir = os.path.join(base, "win")
        self.rundir = os.path.join(base, "run")
        self.msgbox_log = os.path.join(base, "msgbox.jsonl")
        os.makedirs(self.windir)
        os.makedirs(self.rundir, mode=0o700)
        self.reader = ReaderPair(base)
        inst.stations.append(self)
        keys = dict(inst.comm_keys, CommDevice1=self.reader.device)
        _write_system_ini(os.path.join(self.windir, "Orvsys.ini"), inst.orvpath, keys)

    def start_main(self, now=None):
        """Starts this station's Main; `now` ("YYYYMMDDHHMMSS") sets its own clock's start."""
        env = {"ORV_WINDIR": self.windir, "ORV_LOCK_DIR": self.rundir,
               "ORV_MSGBOX_LOG": self.msgbox_log}
        if now:
            env["ORV_NOW"] = now
        return self.inst.start("Main", env)

    def start_main_as(self, uid, groups=(), extra_env=None):
        """Starts this station's Main as user `uid` (its group of the same number, and
        `groups`), the station's folders and reader given to that user, its home the station's;
        `extra_env` adds to its environment (None: left unset)."""
        home = os.path.dirname(self.windir)
        for root, dirs, files in os.walk(home):
            for name in dirs + files:
                os.lchown(os.path.join(root, name), uid, uid)
        os.chown(home, uid, uid)
        os.chown(os.path.realpath(self.reader.device), uid, uid)
        env = {"ORV_WINDIR": self.windir, "ORV_LOCK_DIR": self.rundir,
               "ORV_MSGBOX_LOG": self.msgbox_log, "HOME": home}
        env.update(extra_env or {})
        wrap = ["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid,
                "--groups=%s" % ",".join(str(g) for g in groups) if groups else "--clear-groups"]
        return self.inst.start("Main", env, cwd=home, wrap=wrap)

    def wait_reader_open(self, proc):
        self.inst.wait_reader_open(proc, reader=self.reader)

    def scan(self, text):
        self.reader.send(text)

    def boxes(self):
        return _read_boxes(self.msgbox_log)

    def quit_main(self, proc, timeout=DEFAULT_TIMEOUT):
        self.scan("[U]")
        self.scan("[P]")
        return self.inst.wait_exit(proc, timeout)

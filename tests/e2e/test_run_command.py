"""The run command as a user would run it: with every package installed the package step asks
for nothing (no apt-get, no sudo), as root or as a normal user; a missing package is the only
one installed. A normal user's run lays out its installation and starts Main, and the installed
Main starts again later from anywhere with nothing set but the user's home."""

import os
import pwd
import shutil
import stat
import subprocess
import tempfile
import unittest

import orve2e

# Users and a group without names (nothing of a login is needed), of this test process alone:
# what another test run on the machine runs as its own users never meets them.
USER = 100000 + 2 * os.getpid()  # an unprivileged user, who runs and owns the installation
OTHER = USER + 1  # another such user, who runs the programs of an installation not their own
GROUP = 50000000 + os.getpid()  # a group with which an installation is shared
SCRIPTS = os.path.join(orve2e.SOURCE_DIR, "scripts")


def stub(folder, name, status=0):
    """A command `name` in `folder` that appends its name and arguments to folder/calls and
    exits with `status`."""
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\necho \"%s $*\" >> '%s'\nexit %d\n"
                % (name, os.path.join(folder, "calls"), status))
    os.chmod(path, 0o755)


def hiding_package(folder, package):
    """A dpkg-query in `folder` that answers as the real one, with `package` left out, as if
    it were not installed."""
    path = os.path.join(folder, "dpkg-query")
    real = shutil.which("dpkg-query")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n%s \"$@\" | grep -v '^%s '\nexit 0\n" % (real, package))
    os.chmod(path, 0o755)


def as_user(argv):
    """argv run as the unprivileged user when this test runs as root, else as is."""
    if os.geteuid() != 0:
        return argv
    return ["setpriv", "--reuid=%d" % USER, "--regid=%d" % USER, "--clear-groups"] + argv


def give_to_user(path):
    """Hands a folder and everything under it to the unprivileged user (as root only)."""
    if os.geteuid() != 0:
        return
    orve2e.give_tree(path, USER, USER)


def calls(folder):
    return orve2e.read_lines(os.path.join(folder, "calls"))


def flock_holders(path):
    """The processes the kernel's lock table lists as holding an flock on `path`."""
    st = os.stat(path)
    key = "%02x:%02x:%d" % (os.major(st.st_dev), os.minor(st.st_dev), st.st_ino)
    with open("/proc/locks") as f:
        rows = [line.split() for line in f]
    return sorted({int(r[4]) for r in rows if len(r) > 5 and r[1] == "FLOCK" and r[5] == key})


def running_file(pid):
    try:
        return os.readlink("/proc/%d/exe" % pid)
    except OSError:
        return None


def end_and_wait(pid):
    """Ends a process this test did not start (SIGTERM: a program quits as its quit does) and
    waits until it is gone."""
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        return

    def gone():
        try:
            with open("/proc/%d/status" % pid) as f:
                return any(line.startswith("State:") and "Z" in line.split()[1:2] for line in f)
        except OSError:
            return True
    orve2e.wait_until(gone, what="process %d to end" % pid)


def user_name(uid):
    """A user as the run names one: by login name, or by number where there is none."""
    try:
        return pwd.getpwuid(uid).pw_name
    except KeyError:
        return str(uid)


class PackageStepTest(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="orvdeps-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        os.chmod(self.tmp, 0o755)
        # The normal user runs a copy: the checkout may lie where that user cannot go.
        self.deps = os.path.join(self.tmp, "deps.sh")
        shutil.copy(os.path.join(SCRIPTS, "deps.sh"), self.deps)
        os.chmod(self.deps, 0o755)

    def run_deps(self, stubs, argv_head, *args):
        env = dict(os.environ, PATH=stubs + os.pathsep + os.environ["PATH"])
        return subprocess.run(argv_head + ["bash", self.deps, *args],
                              env=env, capture_output=True, text=True,
                              timeout=orve2e.DEFAULT_TIMEOUT)

    def stubs(self, name, status, hidden=None):
        folder = os.path.join(self.tmp, name)
        os.makedirs(folder)
        for command in ("sudo", "apt-get"):
            stub(folder, command, status)
        if hidden:
            hiding_package(folder, hidden)
        give_to_user(folder)
        return folder

    def test_nothing_is_installed_when_nothing_is_missing(self):
        for who, head in (("as this user", []), ("as a normal user", as_user([]))):
            for args in ((), ("test",)):
                with self.subTest(who=who, args=args):
                    folder = self.stubs("%s-%s" % (len(head), "-".join(args) or "run"), 1)
                    done = self.run_deps(folder, head, *args)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(calls(folder), [])

    def test_only_a_missing_package_is_installed(self):
        """xdotool is a test tool; acl the run needs too (the README's ACL way of sharing)."""
        cases = [
            ("as root", [], "xdotool", ("test",),
             ["apt-get update -qq", "apt-get install -y -qq --no-install-recommends xdotool"]),
            ("as a normal user", as_user([]), "xdotool", ("test",),
             ["sudo apt-get update -qq",
              "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "
              "--no-install-recommends xdotool"]),
            ("as root, acl for the run", [], "acl", (),
             ["apt-get update -qq", "apt-get install -y -qq --no-install-recommends acl"]),
        ]
        for who, head, package, args, expected in cases:
            if head == [] and os.geteuid() != 0:
                continue  # this user is the normal user of the other case
            with self.subTest(who):
                folder = self.stubs(who.replace(" ", "-").replace(",", ""), 0, hidden=package)
                done = self.run_deps(folder, head, *args)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn("足りない パッケージ：%s\nMissing packages: %s\n"
                              % (package, package), done.stderr)
                self.assertEqual(calls(folder), expected)


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class NormalUserRunTest(unittest.TestCase):
    """run.sh as a normal user who owns the installation folder. The build itself is left to
    a cmake stub (a full Release build is the run command's own affair); the installation it
    would lay out is made beforehand."""

    def setUp(self):
        self.inst = orve2e.Installation(reader=False)
        self.addCleanup(self.inst.close)
        self.inst.add_base_data()
        tmp = self.inst.tmp
        os.chmod(tmp, 0o755)
        self.home = os.path.join(tmp, "home")
        self.source = os.path.join(tmp, "source")
        self.stubs = os.path.join(tmp, "stubs")
        self.rundir = os.path.join(tmp, "userrun")
        for folder in (self.home, self.stubs):
            os.makedirs(folder)
        os.makedirs(self.rundir, mode=0o700)
        # The scripts and what run.sh reads, in a copy the user can read wherever the
        # repository lies.
        shutil.copytree(SCRIPTS, os.path.join(self.source, "scripts"))
        shutil.copytree(os.path.join(orve2e.SOURCE_DIR, "install"),
                        os.path.join(self.source, "install"))
        for command in ("sudo", "apt-get"):
            stub(self.stubs, command, 1)
        stub(self.stubs, "cmake", 0)
        for folder in (self.home, self.source, self.stubs, self.rundir, self.inst.orvpath):
            give_to_user(folder)
        # Installed programs are the installation's own files, not links into the build.
        self.inst.programs_for_others()

    def user_env(self, extra=None):
        """Only what a user's session has: no Windows folder or configuration folder set."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("ORV_", "XDG_")) and k != "HOME"}
        env.update({"HOME": self.home, "ORV_LOCK_DIR": self.rundir,
                    "QT_QPA_PLATFORM": "offscreen", "ASAN_OPTIONS": "detect_leaks=0",
                    "PATH": self.stubs + os.pathsep + os.environ["PATH"]})
        env.update(extra or {})
        return env

    def start(self, argv, cwd, env):
        log = open(os.path.join(self.inst.tmp, "run.%d.log" % len(self.inst.procs)), "wb")
        proc = subprocess.Popen(as_user(argv), cwd=cwd, env=env, stdout=log,
                                stderr=subprocess.STDOUT)
        proc.log_file = log
        self.inst.procs.append(proc)
        return proc

    def window_shown(self, proc):
        """Waits until Main shows its window (it takes its window lock then)."""
        def shown():
            if proc.poll() is not None:
                raise RuntimeError("Main ended:\n" + self.inst.output(proc))
            return any(n.startswith("orvane-window-") for n in os.listdir(self.rundir))
        orve2e.wait_until(shown, what="Main's window")

    def test_run_command_and_the_installed_main_as_a_normal_user(self):
        orvpath = self.inst.orvpath
        build = os.path.join(self.home, "build")
        run = self.start(["bash", os.path.join(self.source, "scripts", "run.sh")], self.home,
                         self.user_env({"ORV_PATH": orvpath, "ORV_RUN_BUILD": build}))
        self.window_shown(run)
        self.assertEqual([c for c in calls(self.stubs) if not c.startswith("cmake")], [],
                         "sudo or apt-get called")
        self.assertIn("cmake --install %s --prefix %s" % (build, orvpath), calls(self.stubs))
        ini = os.path.join(self.home, ".config", "orvane", "Orvsys.ini")
        self.assertEqual(self.inst.read_ini(ini, "FileName", "ORVPATH"), orvpath)
        self.assertIn("システム設定ファイル「%s」を 作りました。Main は「%s」の インストールを 開きます。\n"
                      "Wrote %s: Main opens the installation in %s.\n" % (ini, orvpath, ini, orvpath),
                      self.inst.output(run))
        self.inst.terminate(run)
        for name in os.listdir(self.rundir):
            os.remove(os.path.join(self.rundir, name))

        # Day to day: the installed program, from any folder, with the same session.
        main = self.start([os.path.join(orvpath, "exe", "Main")], "/", self.user_env())
        self.window_shown(main)
        self.inst.terminate(main)

    def run_command(self, extra=None):
        """The run as the normal user, into the test's installation."""
        return self.run_as(as_user([]), extra)

    def run_as(self, head, extra=None):
        """The run into the test's installation, as `head` (a setpriv command) says."""
        env = self.user_env({"ORV_PATH": self.inst.orvpath,
                             "ORV_RUN_BUILD": os.path.join(self.home, "b")})
        env.update(extra or {})
        if env.get("QT_QPA_PLATFORM") == "xcb":  # no desktop session: nothing is started
            env.pop("DISPLAY", None)
            env.pop("WAYLAND_DISPLAY", None)
        return subprocess.run(head + ["bash", os.path.join(self.source, "scripts", "run.sh")],
                              cwd=self.home, capture_output=True, text=True, env=env,
                              timeout=orve2e.DEFAULT_TIMEOUT)

    def test_the_single_user_installation_keeps_the_shop_from_other_users(self):
        """An installation an older run laid out (DB/ and Ini/ 0755, their files 0644, in a
        home others may enter): the run gives DB/ and Ini/ and the user's files there to the
        user alone, and what Main makes there at its start gets no right for others either.
        A link there is not followed and another user's file is left as it is."""
        if os.geteuid() != 0:
            self.skipTest("only root can act as other users")
        orv = self.inst.orvpath
        os.chmod(self.home, 0o755)
        outside = os.path.join(self.home, "mine.txt")
        with open(outside, "w") as f:
            f.write("the user's own file, elsewhere\n")
        os.chmod(outside, 0o644)
        os.symlink(outside, os.path.join(orv, "DB", "link.txt"))
        roots = os.path.join(orv, "Ini", "roots.ini")
        with open(roots, "w") as f:
            f.write("[x]\n")
        for sub in ("DB", "Ini"):
            os.chmod(os.path.join(orv, sub), 0o755)
            for name in os.listdir(os.path.join(orv, sub)):
                path = os.path.join(orv, sub, name)
                if not os.path.islink(path):
                    os.chmod(path, 0o644)
        give_to_user(self.home)
        give_to_user(orv)
        os.chown(roots, 0, 0)
        found_before = set(os.listdir(os.path.join(orv, "DB")) + os.listdir(os.path.join(orv, "Ini")))

        run = self.start(["bash", os.path.join(self.source, "scripts", "run.sh")], self.home,
                         self.user_env({"ORV_PATH": orv,
                                        "ORV_RUN_BUILD": os.path.join(self.home, "b")}))
        self.window_shown(run)  # the start has compacted the data file: made new in DB/
        self.assertTrue(os.path.exists(os.path.join(orv, "DB", "orvtmp.mdb")))
        for sub in ("DB", "Ini"):
            self.assertEqual(os.lstat(os.path.join(orv, sub)).st_mode & 0o777, 0o700, sub)
            for name in os.listdir(os.path.join(orv, sub)):
                path = os.path.join(orv, sub, name)
                st = os.lstat(path)
                if stat.S_ISLNK(st.st_mode) or st.st_uid != USER:
                    continue
                # What the run found is the user's alone; what Main made since, in a folder
                # no one else may enter, gives others nothing.
                found = name in found_before
                self.assertEqual(st.st_mode & (0o077 if found else 0o007), 0,
                                 "%s is %o" % (path, st.st_mode))
        self.assertEqual(os.stat(outside).st_mode & 0o777, 0o644, "what the link names")
        self.assertEqual(os.stat(roots).st_mode & 0o777, 0o644, "another user's file")
        self.inst.terminate(run)
        # The shop's data to another local user.
        peek = subprocess.run(["setpriv", "--reuid=%d" % (USER + 1), "--regid=%d" % (USER + 1),
                               "--clear-groups", "cat", self.inst.db_path], capture_output=True)
        self.assertNotEqual(peek.returncode, 0)
        self.assertIn(b"Permission denied", peek.stderr)

    def test_a_run_while_main_runs_says_so_and_replaces_nothing(self):
        """The user's Main runs, started through a link of another name: a second run would
        rebuild, replace the programs and start a Main that ends at once, silently. It says
        that Main runs, in Japanese and English, touches no program and ends non-zero; Main
        runs on."""
        windir = os.path.join(self.home, ".config", "orvane")
        os.makedirs(windir)
        shutil.copy(self.inst.system_ini, windir)
        give_to_user(os.path.join(self.home, ".config"))
        link = os.path.join(self.home, "Daily")
        os.symlink(os.path.join(self.inst.orvpath, "exe", "Main"), link)
        main = self.start([link], "/", self.user_env())
        self.window_shown(main)
        run = self.run_command()
        self.assertEqual(run.returncode, 3, run.stderr)
        user = user_name(USER if os.geteuid() == 0 else os.geteuid())
        self.assertIn("「Main」（ユーザー %s、プロセス番号 %d、%s）が 起動中です。"
                      % (user, main.pid, os.path.join(self.inst.orvpath, "exe", "Main")),
                      run.stderr)
        self.assertIn("Main is running (user %s, process %d, " % (user, main.pid), run.stderr)
        self.assertIn("No program was replaced.", run.stderr)
        self.assertEqual([c for c in calls(self.stubs) if c.startswith("cmake")], [],
                         "built or installed")
        self.assertIsNone(main.poll())
        self.inst.terminate(main)
        # Once it has ended, the run goes on.
        self.assertEqual(self.run_command({"QT_QPA_PLATFORM": "xcb"}).returncode, 2)
        self.assertIn("cmake --install", calls(self.stubs)[-1])

    def sleeper(self, folder, name):
        """`folder`/`name` as a program that only waits (a copy of sleep): the run judges a
        process by the program file it runs, not by what that program does."""
        os.makedirs(folder, mode=0o755, exist_ok=True)
        path = os.path.join(folder, name)
        if os.path.lexists(path):
            os.remove(path)
        shutil.copy(shutil.which("sleep"), path)
        os.chmod(path, 0o755)
        return path

    def waiting(self, argv0, uid, program):
        """Starts argv0 as user `uid` (None: as this test); returns the process once it runs
        `program`."""
        head = [] if uid is None else ["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid,
                                       "--clear-groups"]
        proc = subprocess.Popen(head + [argv0, "600"], cwd="/")
        self.addCleanup(proc.wait)
        self.addCleanup(proc.kill)

        def runs():
            try:
                return os.readlink("/proc/%d/exe" % proc.pid) == program
            except OSError:
                return False
        orve2e.wait_until(runs, what="%s to run %s" % (argv0, program))
        return proc

    def assert_refused(self, run, name, uid, proc, program, replaced=False):
        user = user_name(uid)
        self.assertEqual(run.returncode, 3, run.stderr)
        self.assertIn("「%s」（ユーザー %s、プロセス番号 %d、%s%s）が 起動中です。\n"
                      % (name, user, proc.pid, program, "、置き換えられる前の ファイル" if replaced
                         else ""), run.stderr)
        self.assertIn("%s is running (user %s, process %d, %s%s).\n"
                      % (name, user, proc.pid, program, ", a file since replaced" if replaced
                         else ""), run.stderr)
        self.assertIn("「%s」の プログラムを 使っています。" % self.inst.orvpath, run.stderr)
        self.assertIn("No program was replaced.", run.stderr)
        self.assertEqual([c for c in calls(self.stubs) if c.startswith("cmake")], [],
                         "built or installed")

    def test_any_users_program_of_the_installation_stops_roots_run(self):
        """Root's run into an installation one of whose programs runs, whoever runs it, under
        whatever name it was started, also where an upgrade has replaced its file since: the
        run names the program, its user and process, builds and replaces nothing, and ends
        non-zero."""
        if os.geteuid() != 0:
            self.skipTest("only root can act as other users")
        exe = os.path.join(self.inst.orvpath, "exe")
        links = os.path.join(self.inst.tmp, "links")
        os.makedirs(links, mode=0o755)
        cases = [  # (what, user, program, started through a link, its file replaced since)
            ("another user's Invoxa through a link", OTHER, "Invoxa", True, False),
            ("another user's Main, since replaced", OTHER, "Main", False, True),
            ("root's own Master through a link", 0, "Master", True, False),
        ]
        for what, uid, name, through_link, replaced in cases:
            with self.subTest(what):
                program = self.sleeper(exe, name)
                argv0 = program
                if through_link:
                    argv0 = os.path.join(links, "Daily-" + name)
                    os.symlink(program, argv0)
                proc = self.waiting(argv0, uid or None, program)
                if replaced:
                    os.rename(self.sleeper(exe, ".%s.new" % name), program)
                run = self.run_as([], {"QT_QPA_PLATFORM": "xcb"})
                self.assert_refused(run, name, uid, proc, program, replaced)
                proc.kill()
                proc.wait()

    def share_with_group(self):
        """The installation shared with GROUP as the README's group recipe does it."""
        orv = self.inst.orvpath
        os.chmod(orv, 0o755)
        os.chmod(os.path.join(orv, "exe"), 0o755)
        for sub in ("DB", "Ini"):
            folder = os.path.join(orv, sub)
            for name in os.listdir(folder) + [""]:
                path = os.path.join(folder, name)
                os.chown(path, -1, GROUP)
                os.chmod(path, 0o2770 if not name else
                         (os.stat(path).st_mode | 0o060) & ~0o007 & 0o7777)

    def start_member(self, argv0, cwd, name):
        """Starts Main as OTHER, a member of GROUP, with a home of their own, by `argv0` from
        `cwd`; returns it once its window is up."""
        home = os.path.join(self.inst.tmp, name)
        windir, run = os.path.join(home, "win"), os.path.join(home, "run")
        os.makedirs(windir)
        os.makedirs(run, mode=0o700)
        shutil.copy(self.inst.system_ini, windir)
        orve2e.give_tree(home, OTHER, OTHER)
        env = self.inst.env({"ORV_WINDIR": windir, "ORV_LOCK_DIR": run, "HOME": home,
                             "ORV_MSGBOX_LOG": os.path.join(home, "msgbox.jsonl")})
        log = open(os.path.join(self.inst.tmp, name + ".log"), "wb")
        proc = subprocess.Popen(["setpriv", "--reuid=%d" % OTHER, "--regid=%d" % OTHER,
                                 "--groups=%d" % GROUP, argv0], cwd=cwd, env=env, stdout=log,
                                stderr=subprocess.STDOUT)
        proc.log_file = log
        self.inst.procs.append(proc)

        def up():
            if proc.poll() is not None:
                raise RuntimeError("Main ended:\n" + self.inst.output(proc))
            return any(n.startswith("orvane-window-") for n in os.listdir(run))
        orve2e.wait_until(up, what="the member's Main")
        return proc

    def test_a_normal_users_run_sees_a_members_main_however_it_was_started(self):
        """A member's Main, which the owner may not look into: started through a link in a
        folder only the member may enter, or as ./Main in exe/, and still once an upgrade has
        replaced its file. The owner's run names it by the member and its process number."""
        if os.geteuid() != 0:
            self.skipTest("only root can act as other users")
        self.share_with_group()
        exe = os.path.join(self.inst.orvpath, "exe")
        private = os.path.join(self.inst.tmp, "m2", "priv")
        os.makedirs(private)
        os.symlink(os.path.join(exe, "Main"), os.path.join(private, "m"))
        orve2e.give_tree(os.path.dirname(private), OTHER, OTHER)
        os.chmod(private, 0o700)
        for how, argv0, cwd, upgrade in (
                ("through a link in a private folder", os.path.join(private, "m"), "/", False),
                ("by a relative path", "./Main", exe, True)):
            with self.subTest(how):
                main = self.start_member(argv0, cwd, how.replace(" ", "-"))
                named = ("「Main」（ユーザー %s、プロセス番号 %d）が 起動中です。\n"
                         % (user_name(OTHER), main.pid))
                runs = [self.run_command({"QT_QPA_PLATFORM": "xcb"})]
                if upgrade:
                    shutil.copy(os.path.join(exe, "Main"), os.path.join(exe, ".Main.new"))
                    os.rename(os.path.join(exe, ".Main.new"), os.path.join(exe, "Main"))
                    self.assertTrue(running_file(main.pid).endswith(" (deleted)"))
                    runs.append(self.run_command({"QT_QPA_PLATFORM": "xcb"}))
                for run in runs:
                    self.assertEqual(run.returncode, 3, run.stderr)
                    self.assertIn(named, run.stderr)
                    self.assertIn("Main is running (user %s, process %d).\n"
                                  % (user_name(OTHER), main.pid), run.stderr)
                    self.assertIn("No program was replaced.", run.stderr)
                self.assertEqual([c for c in calls(self.stubs) if c.startswith("cmake")], [],
                                 "built or installed")
                self.inst.terminate(main)

    def test_a_name_alone_stops_no_run(self):
        """Another user's sleep started under the name of the installation's Main holds
        nothing: neither root's run nor the owner's stops for it."""
        if os.geteuid() != 0:
            self.skipTest("only root can act as other users")
        name = os.path.join(self.inst.orvpath, "exe", "Main")
        sleep = os.path.realpath(shutil.which("sleep"))
        fake = subprocess.Popen(["setpriv", "--reuid=%d" % OTHER, "--regid=%d" % OTHER,
                                 "--clear-groups", "bash", "-c", 'exec -a "$0" sleep 600', name])
        self.addCleanup(fake.wait)
        self.addCleanup(fake.kill)
        orve2e.wait_until(lambda: running_file(fake.pid) == sleep, what="the named sleep")
        # The owner first: the stubs' record is theirs while root's run appends to it.
        for who, head in (("the owner", as_user([])), ("root", [])):
            with self.subTest(who):
                before = len(calls(self.stubs))
                run = self.run_as(head, {"QT_QPA_PLATFORM": "xcb"})
                self.assertEqual(run.returncode, 2, run.stderr)  # installed; no desktop
                self.assertNotIn("起動中", run.stderr)
                self.assertIn("cmake --install", calls(self.stubs)[-1])
                self.assertGreater(len(calls(self.stubs)), before)

    def test_a_program_main_starts_holds_the_installation_in_its_own_name(self):
        """Main hands over to Master and ends: the installation is held by Master alone,
        never through a descriptor Master inherited from Main, and the run names Master."""
        if os.geteuid() != 0:
            self.skipTest("only root can act as other users")
        script = os.path.join(self.inst.tmp, "hand-over.ui")
        with open(script, "w") as f:
            f.write("click cmdMaster\n")
        main = self.inst.start("Main", {"ORV_UI_SCRIPT": script})
        self.assertEqual(self.inst.wait_exit(main), 0, self.inst.output(main))
        db = os.path.join(self.inst.orvpath, "DB")
        master_file = os.path.join(self.inst.orvpath, "exe", "Master")

        def master_holds():
            holders = flock_holders(db)
            return holders if [running_file(p) for p in holders] == [master_file] else None
        holders = orve2e.wait_until(master_holds, what="Master alone holding the installation")
        self.addCleanup(end_and_wait, holders[0])
        run = self.run_as([], {"QT_QPA_PLATFORM": "xcb"})
        self.assertEqual(run.returncode, 3, run.stderr)
        self.assertIn("「Master」（ユーザー %s、プロセス番号 %d、%s）が 起動中です。\n"
                      % (user_name(0), holders[0], master_file), run.stderr)
        self.assertNotIn("プロセス番号 %d、" % main.pid, run.stderr)

    def test_programs_of_another_installation_stop_no_run(self):
        """Another user's Main and root's own Main run, both from another installation: root's
        run builds and installs, and then, as root's Main would end at once, says that Main
        runs and starts nothing."""
        if os.geteuid() != 0:
            self.skipTest("only root can act as other users")
        started = self.inst.add_stub("Main", for_others=True)
        elsewhere = os.path.join(self.inst.tmp, "OrvSys-old", "exe")
        program = self.sleeper(elsewhere, "Main")
        other = self.waiting(program, OTHER, program)
        roots = self.waiting(program, None, program)
        run = self.run_as([])
        self.assertEqual(run.returncode, 3, run.stderr)
        self.assertIn("cmake --install", calls(self.stubs)[-1], "installed")
        # Root's other Mains on the machine, if any, are named too.
        self.assertIn("「Main」（プロセス番号 %d、%s）が 起動中です。\n" % (roots.pid, program),
                      run.stderr)
        self.assertIn("Main is already running (process %d, %s).\n" % (roots.pid, program),
                      run.stderr)
        self.assertNotIn("プロセス番号 %d、" % other.pid, run.stderr)
        self.assertIn("「%s」の Main は 起動していません：" % self.inst.orvpath, run.stderr)
        self.assertEqual(orve2e.read_lines(started), [], "Main was started")

    def test_a_kept_system_ini_is_named_with_the_installation_main_opens(self):
        windir = os.path.join(self.home, ".config", "orvane")
        os.makedirs(windir)
        ini = os.path.join(windir, "Orvsys.ini")
        with open(ini, "w") as f:
            f.write("[DATE]\r\nORVPATH=/not/this\r\n[FileName]\r\nORVPATH=%s\r\n"
                    % self.inst.orvpath)
        give_to_user(os.path.join(self.home, ".config"))
        elsewhere = os.path.join(self.home, "OrvSys")
        run = subprocess.run(as_user(["bash", os.path.join(self.source, "scripts", "run.sh")]),
                             cwd=self.home, capture_output=True, text=True,
                             env=self.user_env({"ORV_PATH": elsewhere,
                                                "ORV_RUN_BUILD": os.path.join(self.home, "b")}),
                             timeout=orve2e.DEFAULT_TIMEOUT)
        self.assertIn("システム設定ファイル「%s」は そのままです。Main は そこの ORVPATH の インストールを"
                      " 開きます：%s。\nKept %s: Main opens the installation ORVPATH names there: %s."
                      % (ini, self.inst.orvpath, ini, self.inst.orvpath), run.stdout)
        self.assertIn("そこを 開くには、 「%s」の [FileName] に ORVPATH=%s と 書いて下さい" % (ini, elsewhere),
                      run.stdout)
        self.assertIn("set ORVPATH=%s in section [FileName] of %s" % (elsewhere, ini),
                      " ".join(run.stdout.split()))
        # The kept file is left as it was.
        self.assertEqual(self.inst.read_ini(ini, "FileName", "ORVPATH"), self.inst.orvpath)

    def test_without_a_desktop_session_the_run_says_so_and_starts_nothing(self):
        """No DISPLAY and no WAYLAND_DISPLAY: the run builds and installs, then says in a line
        that the programs need a desktop session and ends non-zero without starting Main
        (whose Qt would abort in English). A display, or a platform that needs none, starts
        it."""
        started = self.inst.add_stub("Main", for_others=True)
        cases = [  # (what the session sets, whether Main starts)
            ({}, False),
            ({"QT_QPA_PLATFORM": "xcb"}, False),
            ({"DISPLAY": ":99"}, True),
            ({"WAYLAND_DISPLAY": "wayland-1"}, True),
            ({"QT_QPA_PLATFORM": "offscreen"}, True),
        ]
        for session, starts in cases:
            with self.subTest(session=session):
                env = self.user_env({"ORV_PATH": self.inst.orvpath,
                                     "ORV_RUN_BUILD": os.path.join(self.home, "b")})
                for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
                    env.pop(name, None)
                env.update(session)
                before = len(orve2e.read_lines(started))
                run = subprocess.run(
                    as_user(["bash", os.path.join(self.source, "scripts", "run.sh")]),
                    cwd=self.home, capture_output=True, text=True, env=env,
                    timeout=orve2e.DEFAULT_TIMEOUT)
                self.assertIn("cmake --install", calls(self.stubs)[-1], "installed first")
                runs = len(orve2e.read_lines(started)) - before
                if starts:
                    self.assertEqual((run.returncode, runs), (0, 1), run.stderr)
                    self.assertNotIn("デスクトップ", run.stderr)
                    continue
                self.assertNotEqual(run.returncode, 0)
                self.assertEqual(runs, 0, "Main was started")
                self.assertIn("デスクトップ セッション が ありません（DISPLAY も WAYLAND_DISPLAY"
                              " も 未設定）。", run.stderr)
                self.assertIn("No desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)",
                              run.stderr)


if __name__ == "__main__":
    unittest.main()

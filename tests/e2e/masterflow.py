"""Helpers of the Master end-to-end tests: programs that another program started (the
hand-over between Main and Master starts them detached), found by their binary and their
installation's runtime folder, and waited for or ended by their process id."""

import os
import signal

import orve2e


class Started:
    """A program started by another one: enough of a Popen for orve2e's reader waits."""

    def __init__(self, pid):
        self.pid = pid

    def poll(self):
        try:
            with open("/proc/%d/stat" % self.pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            return None if state != "Z" else 0
        except OSError:
            return 0


def _environ(pid):
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            return dict(item.split(b"=", 1) for item in f.read().split(b"\0") if b"=" in item)
    except OSError:
        return {}


def find(inst, name, exclude=()):
    """The running program `name` of installation `inst` (its runtime folder tells it), or
    None."""
    rundir = inst.rundir.encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in exclude:
            continue
        pid = int(entry)
        if not orve2e.runs_built(pid, name):
            continue
        if _environ(pid).get(b"ORV_LOCK_DIR") == rundir and Started(pid).poll() is None:
            return Started(pid)
    return None


def wait_started(inst, name, exclude=(), timeout=orve2e.DEFAULT_TIMEOUT):
    return orve2e.wait_until(lambda: find(inst, name, exclude), timeout, name + " to start")


def wait_gone(proc, timeout=orve2e.DEFAULT_TIMEOUT):
    orve2e.wait_until(lambda: proc.poll() is not None, timeout, "program %d to end" % proc.pid)


def end(proc):
    """Ends a program this test started (by its id) when it still runs."""
    if proc is not None and proc.poll() is None:
        try:
            os.kill(proc.pid, signal.SIGKILL)
        except OSError:
            pass


def box_titles(inst):
    return [b["title"] for b in inst.boxes()]


def load_first_backup(inst):
    """File management by scans: load, the question to save first (answered by the box log),
    the first file of the chooser's folder, confirm."""
    inst.scan("[S]")
    inst.scan("{DOWN}")  # from save to load
    inst.scan("[P]")
    inst.wait_box("保存の確認")
    inst.scan("{TAB}")
    inst.scan("{TAB}")  # into the file list: its first file is chosen
    inst.scan("[P]")


def stop_writer(writer):
    """Tells another program that writes in a loop (a line on its input) to stop; the number of
    commits it says it made."""
    writer.stdin.write("stop\n")
    writer.stdin.close()
    commits = int(writer.stdout.readline())
    writer.wait(timeout=orve2e.DEFAULT_TIMEOUT)
    writer.stdout.close()
    return commits

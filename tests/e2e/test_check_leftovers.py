"""A start killed while it checked its data file on a private copy (the file carried the journal
of a commit cut short) leaves the copy's hidden folder beside the data file. The next start
removes it, and nothing else: not a folder that a running check holds, not a link, a file or a
folder of another name, not another user's folder."""

import ctypes
import fcntl
import os
import select
import signal
import struct
import time
import unittest

import orve2e
from test_foreign_datafile import interrupt_a_commit

PREFIX = ".orvsys.mdb.check-"
IN_CREATE = 0x100
# The byte a write-ahead log's writer locks in the log's shared memory: while another program
# holds it, a check waits for it with its folder made, which is where the start is killed.
LOG_WRITER_BYTE = 120


class Created:
    """The names created in a folder from now on (inotify)."""

    def __init__(self, folder):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_CLOEXEC)
        assert self.fd >= 0
        assert self.libc.inotify_add_watch(self.fd, folder.encode(), IN_CREATE) >= 0

    def wait_for(self, match, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if not select.select([self.fd], [], [], end - time.monotonic())[0]:
                break
            data = os.read(self.fd, 65536)
            at = 0
            while at < len(data):
                _, _, _, size = struct.unpack_from("iIII", data, at)
                name = data[at + 16:at + 16 + size].rstrip(b"\0").decode()
                at += 16 + size
                if match(name):
                    return name
        raise TimeoutError("nothing created that matches")

    def close(self):
        os.close(self.fd)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class CheckLeftoversTest(unittest.TestCase):

    def kill_mid_check(self, inst):
        """Starts Main on a file with an interrupted commit and kills it while it checks the
        file on its copy; the name of the folder the copy lies in."""
        db_folder = os.path.dirname(inst.db_path)
        shm = inst.db_path + "-shm"
        write(shm, b"\0" * 32768)
        held = os.open(shm, os.O_RDWR)
        fcntl.lockf(held, fcntl.LOCK_EX, 1, LOG_WRITER_BYTE)
        created = Created(db_folder)
        try:
            main = inst.start_main()
            name = created.wait_for(lambda n: n.startswith(PREFIX), timeout=orve2e.DEFAULT_TIMEOUT)
            main.send_signal(signal.SIGKILL)
            main.wait()
        finally:
            created.close()
            os.close(held)
            os.remove(shm)
        return name

    def test_the_next_start_clears_what_a_killed_check_left_and_nothing_else(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            interrupt_a_commit(inst.db_path)  # the start checks the file on a copy
            db_folder = os.path.dirname(inst.db_path)
            left = os.path.join(db_folder, self.kill_mid_check(inst))
            self.assertTrue(os.path.isdir(left))
            write(os.path.join(left, "orvsys.mdb"), b"part of a copy" * 1000)

            # A folder that a running check holds, and names like the leftovers' that are none.
            live = os.path.join(db_folder, PREFIX + "Live01")
            os.mkdir(live, 0o700)
            write(os.path.join(live, "orvsys.mdb"), b"in use")
            live_fd = os.open(live, os.O_RDONLY | os.O_DIRECTORY)
            fcntl.flock(live_fd, fcntl.LOCK_EX)
            outside = os.path.join(inst.tmp, "outside")
            os.mkdir(outside)
            write(os.path.join(outside, "keep"), b"the user's")
            os.symlink(outside, os.path.join(db_folder, PREFIX + "Link01"))
            write(os.path.join(db_folder, PREFIX + "File01"), b"a file")
            for name in (PREFIX + "notes", ".orvsys.mdb.saving-Abc123", ".orvorg.mdb.check-Abc123"):
                os.mkdir(os.path.join(db_folder, name))
                write(os.path.join(db_folder, name, "f"), b"x")
            kept = sorted(n for n in os.listdir(db_folder) if n.startswith("."))
            if os.geteuid() == 0:  # another user's leftover: not this user's to judge
                theirs = os.path.join(db_folder, PREFIX + "Other1")
                os.mkdir(theirs, 0o700)
                write(os.path.join(theirs, "orvsys.mdb"), b"theirs")
                os.chown(os.path.join(theirs, "orvsys.mdb"), 65534, 65534)
                os.chown(theirs, 65534, 65534)
                kept = sorted(kept + [PREFIX + "Other1"])
            kept.remove(os.path.basename(left))

            try:
                main = inst.start_main()
                inst.wait_reader_open(main)
                self.assertEqual(inst.boxes(), [])
                self.assertEqual(sorted(n for n in os.listdir(db_folder) if n.startswith(".")),
                                 kept)
                self.assertTrue(os.path.islink(os.path.join(db_folder, PREFIX + "Link01")))
                self.assertTrue(os.path.exists(os.path.join(outside, "keep")))
                self.assertTrue(os.path.exists(os.path.join(live, "orvsys.mdb")))
                self.assertFalse(os.path.exists(inst.db_path + "-journal"))  # rolled back
                self.assertEqual(inst.quit_main(main), 0)
            finally:
                os.close(live_fd)


if __name__ == "__main__":
    unittest.main()

"""Fonts and caches come only from the running user's own home. Root started with HOME naming a
member's home (as `sudo -E` leaves it), and a member given another member's HOME, read no
fonts.conf there, load no font it names and make nothing there. In the user's own home the
user's fonts.conf is read as before."""

import os
import unittest

import orve2e
from test_handoff_owner import add_base_data
from test_shared_installation import GROUP, MEMBER, README_LINE, as_root

OTHER = 1303  # another member, whose home is named
FACE = "OrvHomeFc"
SYSTEM_CACHE = "/var/cache/fontconfig"
SOURCE_FONT = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"

# The user's fontconfig file: the home's font folder, and the face before every family asked.
FONTS_CONF = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>%s</dir>
  <match target="pattern">
    <edit name="family" mode="prepend" binding="strong"><string>%s</string></edit>
  </match>
</fontconfig>
"""


def distinct_font(path):
    """VL Gothic under a family no installation has: its names rewritten in place, each to a
    name of the same length."""
    with open(SOURCE_FONT, "rb") as f:
        data = f.read()
    for old, new in (("VL Gothic", FACE), ("VL-Gothic", FACE), ("VL ゴシック", FACE[:7])):
        for code in ("utf-16-be", "utf-8"):
            data = data.replace(old.encode(code), new.encode(code))
    with open(path, "wb") as f:
        f.write(data)


def make_home(path, uid):
    """A home of `uid` (0755) whose ~/.config/fontconfig/fonts.conf names a font in it."""
    fonts = os.path.join(path, "fonts")
    os.makedirs(os.path.join(path, ".config", "fontconfig"))
    os.makedirs(fonts)
    distinct_font(os.path.join(fonts, "orvhomeface.ttf"))
    with open(os.path.join(path, ".config", "fontconfig", "fonts.conf"), "w") as f:
        f.write(FONTS_CONF % (fonts, FACE))
    for root, dirs, files in os.walk(path):
        for name in dirs + files:
            os.lchown(os.path.join(root, name), uid, uid)
    os.chown(path, uid, uid)
    os.chmod(path, 0o755)
    return os.path.join(fonts, "orvhomeface.ttf")


def listing(path):
    """Every entry under `path` with its owner and mode."""
    found = []
    for root, dirs, files in os.walk(path):
        for name in sorted(dirs + files):
            st = os.lstat(os.path.join(root, name))
            found.append((os.path.relpath(os.path.join(root, name), path), st.st_uid,
                          st.st_mode))
    return found


def unread(paths):
    """Marks the files as not read since their last change (an access time before it), so that
    any read of them moves the access time (relatime)."""
    for path in paths:
        st = os.stat(path)
        os.utime(path, ns=(st.st_mtime_ns - 100 * 10**9, st.st_mtime_ns))


def read_since_marked(paths):
    """Those of the files read since unread()."""
    return [p for p in paths if os.stat(p).st_atime_ns >= os.stat(p).st_mtime_ns]


def access_times_kept(folder):
    """Whether this file system records reads (no noatime)."""
    probe = os.path.join(folder, "probe")
    with open(probe, "w") as f:
        f.write("x")
    unread([probe])
    with open(probe) as f:
        f.read()
    kept = read_since_marked([probe]) == [probe]
    os.remove(probe)
    return kept


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
@unittest.skipUnless(os.geteuid() == 0, "only root can act as other users")
@unittest.skipUnless(os.path.exists(SOURCE_FONT), "fonts-vlgothic is not installed")
class HomeFontsTest(unittest.TestCase):

    def setUp(self):
        self.mask = os.umask(0o022)

    def tearDown(self):
        os.umask(self.mask)

    def start(self, inst, home, uid):
        """The user's files in `home` (owned by `uid`), marked unread; returns them."""
        if not access_times_kept(inst.tmp):
            self.skipTest("the file system records no reads")
        font = make_home(home, uid)
        files = [font, os.path.join(home, ".config", "fontconfig", "fonts.conf")]
        unread(files)
        return files

    def assertQuiet(self, output):
        """No complaint of fontconfig's or Qt's about the folders they were given."""
        for english in ("Fontconfig", "QStandardPaths", "cache"):
            self.assertNotIn(english, output)

    ENV = {"XDG_CONFIG_HOME": None, "XDG_CACHE_HOME": None, "XDG_DATA_HOME": None}

    def test_root_with_a_members_home_reads_and_makes_nothing_there(self):
        with orve2e.Installation() as inst:
            add_base_data(inst)
            home = os.path.join(inst.tmp, "member-home")
            files = self.start(inst, home, MEMBER)
            before = listing(home)
            main = inst.start_main(dict(self.ENV, HOME=home))
            inst.wait_reader_open(main)
            self.assertEqual(inst.quit_main(main), 0)
            self.assertQuiet(inst.output(main))
            self.assertEqual(listing(home), before)
            self.assertEqual(read_since_marked(files), [])
            self.assertEqual(inst.boxes(), [])

    def test_root_in_its_own_home_reads_its_fonts_conf_as_before(self):
        with orve2e.Installation() as inst:
            add_base_data(inst)
            home = os.path.join(inst.tmp, "root-home")
            files = self.start(inst, home, 0)
            caches = set(os.listdir(SYSTEM_CACHE)) if os.path.isdir(SYSTEM_CACHE) else set()
            try:
                main = inst.start_main(dict(self.ENV, HOME=home))
                inst.wait_reader_open(main)
                self.assertEqual(inst.quit_main(main), 0)
            finally:
                # root's fontconfig caches the test's font folder among the system's
                for name in set(os.listdir(SYSTEM_CACHE)) - caches:
                    os.remove(os.path.join(SYSTEM_CACHE, name))
            self.assertEqual(read_since_marked(files), files)
            self.assertEqual(inst.boxes(), [])

    def test_a_member_with_another_members_home_reads_and_makes_nothing_there(self):
        with orve2e.Installation() as inst:
            add_base_data(inst)
            os.chmod(inst.tmp, 0o755)
            inst.programs_for_others()
            as_root(README_LINE, inst.orvpath)
            home = os.path.join(inst.tmp, "other-home")
            files = self.start(inst, home, OTHER)
            before = listing(home)
            station = orve2e.Station(inst, "member")
            main = station.start_main_as(MEMBER, [GROUP], dict(self.ENV, HOME=home))
            station.wait_reader_open(main)
            self.assertEqual(station.quit_main(main), 0)
            self.assertQuiet(inst.output(main))
            self.assertEqual(listing(home), before)
            self.assertEqual(read_since_marked(files), [])
            self.assertEqual(station.boxes(), [])

    def test_root_with_a_members_fontconfig_file_reads_and_makes_nothing_there(self):
        """FONTCONFIG_FILE names a file of a member's, which names a font folder and a cache
        folder in their home: root's Main reads neither that file nor its font, makes no cache
        there, and starts with the installation's fonts, quietly."""
        with orve2e.Installation() as inst:
            add_base_data(inst)
            home = os.path.join(inst.tmp, "member-home")
            files = self.start(inst, home, MEMBER)
            conf = os.path.join(home, "fonts.conf")
            with open(conf, "w") as f:
                f.write((FONTS_CONF % (os.path.join(home, "fonts"), FACE)).replace(
                    "</fontconfig>", "  <cachedir>%s</cachedir>\n</fontconfig>"
                    % os.path.join(home, "cache")))
            os.chown(conf, MEMBER, MEMBER)
            unread([conf])
            before = listing(home)
            main = inst.start_main({"FONTCONFIG_FILE": conf})
            inst.wait_reader_open(main)
            self.assertEqual(inst.quit_main(main), 0)
            self.assertQuiet(inst.output(main))
            self.assertEqual(listing(home), before)
            self.assertEqual(read_since_marked(files + [conf]), [])
            self.assertEqual(inst.boxes(), [])

    def test_root_with_a_members_fontconfig_path_reads_and_makes_nothing_there(self):
        """FONTCONFIG_PATH names a member's folder (0777, theirs) whose conf.d names a font
        folder of theirs: root's Main reads neither, with FONTCONFIG_FILE unset and with a
        relative FONTCONFIG_FILE found there, and starts quietly with the installation's
        fonts."""
        for fontconfig_file in (None, "fonts.conf"):
            with self.subTest(FONTCONFIG_FILE=fontconfig_file), \
                    orve2e.Installation() as inst:
                add_base_data(inst)
                home = os.path.join(inst.tmp, "member-home")
                files = self.start(inst, home, MEMBER)
                steering = os.path.join(home, "steering")
                os.makedirs(os.path.join(steering, "conf.d"))
                conf = os.path.join(steering, "conf.d", "50-orv.conf")
                for path in (conf, os.path.join(steering, "fonts.conf")):
                    with open(path, "w") as f:
                        f.write(FONTS_CONF % (os.path.join(home, "fonts"), FACE))
                orve2e.give_tree(steering, MEMBER, MEMBER)
                os.chmod(steering, 0o777)
                files += [conf, os.path.join(steering, "fonts.conf")]
                unread(files)
                before = listing(home)
                caches = set(os.listdir(SYSTEM_CACHE)) if os.path.isdir(SYSTEM_CACHE) else set()
                try:
                    main = inst.start_main({"FONTCONFIG_PATH": steering,
                                            "FONTCONFIG_FILE": fontconfig_file})
                    inst.wait_reader_open(main)
                    self.assertEqual(inst.quit_main(main), 0)
                finally:
                    # where the folder steers root's fontconfig, it caches the member's fonts
                    now = set(os.listdir(SYSTEM_CACHE)) if os.path.isdir(SYSTEM_CACHE) else set()
                    for name in now - caches:
                        os.remove(os.path.join(SYSTEM_CACHE, name))
                self.assertQuiet(inst.output(main))
                self.assertEqual(listing(home), before)
                self.assertEqual(read_since_marked(files), [])
                self.assertEqual(inst.boxes(), [])


if __name__ == "__main__":
    unittest.main()

"""What steers the programs' code and fonts (their folder, the programs, qt.conf, fonts.conf and
the plugin folders) is used only while no user but root, the installation's owner and the one
who runs may change it: otherwise a program refuses to start with a box naming it, and a plugin
folder another may change is never searched. A qt.conf beside the programs is not Qt's: the
programs carry their own."""

import os
import unittest

import orve2e

TITLE = "起動エラー"
NOBODY = 65534
NOGROUP = 65534  # nobody's own group


def own_programs(inst):
    """The programs as files of the installation's exe/ (hard links into the build), so that
    exe/ is the running programs' own folder, as in a real installation."""
    inst.programs_for_others()


def put(path, text, uid=0, gid=0, mode=0o644):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chown(path, uid, gid)
    os.chmod(path, mode)


def shared(path, mode):
    """As the old sharing steps left it: the group nogroup (nobody's) may write it."""
    os.chown(path, 0, NOGROUP)
    os.chmod(path, mode)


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


if __name__ == "__main__":
    unittest.main()

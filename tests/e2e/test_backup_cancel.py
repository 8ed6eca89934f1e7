"""Master's file management: leaving the save's file chooser with Esc saves nothing, changes
no setting and leaves the file-management dialog open as it was."""

import os
import unittest

import orve2e


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class BackupCancelTest(unittest.TestCase):

    def test_esc_in_the_save_chooser_writes_nothing(self):
        # The only box: the question of the initialise step run after the cancel, answered
        # Cancel; it shows that the script got past the chooser.
        inst = orve2e.Installation(answers=["cancel"])
        name = "cancel-%d" % os.getpid()
        at_root = os.path.join("/", name + ".orv")
        try:
            inst.add_product("A", "品A")
            bk = inst.remember_backup(name)
            ini = os.path.join(inst.orvpath, "Ini", "OrvList.ini")
            ini_before = file_bytes(ini)
            script = os.path.join(inst.tmp, "script.txt")
            with open(script, "w", encoding="utf-8") as f:
                f.write("click CmdBkUp\n"      # file management
                        "click CmdOK\n"        # save, the option at start: the chooser opens
                        "keys {ESC}\n"         # leave the chooser
                        "check optInit 1\n"    # back in file management, still open
                        "click CmdOK\n"
                        "click CmdEnd\n")
            master = inst.start("Master", {"ORV_UI_SCRIPT": script})
            inst.wait_box("保存の確認")
            titles = [b["title"] for b in inst.boxes()]
            self.assertEqual(titles, ["保存の確認"])
            self.assertFalse(os.path.exists(at_root))
            self.assertEqual(os.listdir(bk), [])
            self.assertEqual(file_bytes(ini), ini_before)
            self.assertEqual(inst.read_ini(ini, "BackUp", "BackUpPath"), bk)
            self.assertNotIn("UI script", inst.output(master))
            self.assertEqual(inst.query("SELECT Code FROM Master"), [("A",)])
        finally:
            if os.path.exists(at_root):
                os.remove(at_root)
            inst.close()


if __name__ == "__main__":
    unittest.main()

"""Master's file management on a real X display, its boxes really shown: loading a backup that
is a link to /dev/zero is refused at once with the error box, which stands whole on the screen
and shows what a full repaint of it shows; after its OK the dialog is back, ready for another
try. The save's chooser left by Esc gives 決定 the focus back, so Space presses it again; and
back in Master the window has the keyboard."""

import os
import unittest

import orve2e
import xscreen
from test_backup import file_bytes

ERROR_BOX = " ファイル管理 （ 情報の保存・読込 ） エラー"
DIALOG = " ファイル管理　（情報の保存・読込）"
CHOOSER = " ファイルの保存場所"


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class BackupScreenTest(xscreen.ScreenTestCase):

    def test_a_backup_that_is_no_regular_file_is_refused_with_a_whole_box(self):
        inst = self.installation()
        inst.add_base_data()
        bk = inst.remember_backup("data1")
        os.symlink("/dev/zero", os.path.join(bk, "zero.orv"))
        master, window = self.start_shown(inst, "Master", orve2e.MASTER_CAPTION,
                                           {"ORV_MSGBOX_LOG": ""})
        live_bytes = file_bytes(inst.db_path)  # as compacted by the start

        inst.scan("[S]")
        dialog = self.display.wait_window(master, DIALOG)
        inst.scan("{DOWN}")  # from save to load
        inst.scan("[P]")
        self.answer("保存の確認", "n")  # no save first
        inst.scan("{TAB}")
        inst.scan("{TAB}")  # into the file list: its only file is chosen
        inst.scan("[P]")
        self.answer("決定の確認", "y")

        box = self.display.wait_window(master, ERROR_BOX)
        x, y, w, h = self.display.frame(box.wid)
        self.assertTrue(x >= 0 and y >= 0 and x + w <= self.display.width
                        and y + h <= self.display.height,
                        "the box stands off the screen: %s" % ((x, y, w, h),))
        self.display.assert_repainted(self, box, None, "the error box", changes=False)
        self.assertEqual(file_bytes(inst.db_path), live_bytes)  # not a byte copied
        self.assertFalse(os.path.exists(os.path.join(os.path.dirname(inst.db_path),
                                                     ".orvsys.mdb.restore")))

        self.answer(ERROR_BOX, "Return")
        # Back in the dialog, which has the focus again and takes another try.
        self.display.settle(dialog, what="the dialog after the box")
        orve2e.wait_until(lambda: self.focused() == str(dialog.wid).encode(),
                          what="the dialog focused")

        # The save chooser left by Esc gives 決定 the focus back: Space presses it again.
        self.display.key("shift+Tab")  # from 決定 to the chosen option
        inst.scan("{UP}")  # from load to save
        inst.scan("[P]")
        self.key("Escape", [str(self.display.wait_window(master, CHOOSER).wid).encode()])
        self.display.wait_gone(master, CHOOSER)
        self.key("space", [str(dialog.wid).encode()])
        self.key("Escape", [str(self.display.wait_window(master, CHOOSER).wid).encode()])
        self.display.wait_gone(master, CHOOSER)

        inst.scan("[T]")
        self.display.wait_gone(master, DIALOG)
        # The database was closed by the refused load: opened again, the window has the keys.
        orve2e.wait_until(lambda: self.focused() == str(window.wid).encode(),
                          what="Master focused")


if __name__ == "__main__":
    unittest.main()

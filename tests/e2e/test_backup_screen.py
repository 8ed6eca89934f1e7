"""Master's file management on a real X display, its boxes really shown: loading a backup that
is a link to /dev/zero is refused at once with the error box, which stands whole on the screen
and shows what a full repaint of it shows; after its OK the dialog is back, ready for another
try. The save's chooser left by Esc gives 決定 the focus back, so Space presses it again; in the
chooser Tab frames the folder list, then the file list; and back in Master the window has the
keyboard."""

import os
import shutil
import sqlite3
import unittest

import orve2e
import xscreen
from test_backup import file_bytes

ERROR_BOX = " ファイル管理 （ 情報の保存・読込 ） エラー"
LOADED_BOX = "読込の完了"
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

        dialog = self.load_the_only_backup(inst, master)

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
        chooser = self.display.wait_window(master, CHOOSER)
        self.assert_tab_frames_the_lists(chooser)
        self.key("Escape", [str(chooser.wid).encode()])
        self.display.wait_gone(master, CHOOSER)

        inst.scan("[T]")
        self.display.wait_gone(master, DIALOG)
        # The database was closed by the refused load: opened again, the window has the keys.
        orve2e.wait_until(lambda: self.focused() == str(window.wid).encode(),
                          what="Master focused")

    def load_the_only_backup(self, inst, master):
        """From the window: the backup dialog, load, no save first, the chooser's only file,
        and Yes to load it. Returns the backup dialog."""
        inst.scan("[S]")
        dialog = self.display.wait_window(master, DIALOG)
        inst.scan("{DOWN}")  # from save to load
        inst.scan("[P]")
        self.answer("保存の確認", "n")  # no save first
        # Typed once the chooser has the keyboard: keys that come while no window is active go
        # nowhere.
        chooser = self.display.wait_window(master, CHOOSER)
        orve2e.wait_until(lambda: self.focused() == str(chooser.wid).encode(),
                          what="the chooser focused")
        inst.scan("{TAB}")
        inst.scan("{TAB}")  # into the file list: its only file is chosen
        inst.scan("[P]")
        self.answer("決定の確認", "y")
        return dialog

    def test_the_box_after_loading_a_log_mode_backup_opens_centred_over_the_window(self):
        inst = self.installation()
        inst.add_base_data()
        bk = inst.remember_backup("wal")
        # A copy of a data file kept in write-ahead-log mode: its header says so.
        backup = os.path.join(bk, "wal.orv")
        shutil.copyfile(inst.db_path, backup)
        con = sqlite3.connect(backup)
        self.assertEqual(con.execute("PRAGMA journal_mode=WAL").fetchone()[0], "wal")
        con.close()
        master, window = self.start_shown(inst, "Master", orve2e.MASTER_CAPTION,
                                           {"ORV_MSGBOX_LOG": ""})

        self.load_the_only_backup(inst, master)

        box = int(self.wait_box(LOADED_BOX)[0])
        over = self.display.frame(window.wid)
        placed = {}

        def centred():
            # The window manager frames the box shortly after it shows.
            x, y, w, h = placed["box"] = self.display.frame(box)
            ox, oy, ow, oh = over
            return abs(2 * x + w - (2 * ox + ow)) <= 2 and abs(2 * y + h - (2 * oy + oh)) <= 2

        try:
            orve2e.wait_until(centred, what="the box centred")
        except TimeoutError:
            pass  # reported below with the place it has
        self.assertTrue(centred(), "%r framed at %s over Master's window at %s: %s"
                        % (LOADED_BOX, placed["box"], over,
                           self.display.keep(
                            xscreen.Shot(self.display.grab(), (0, 0, self.display.width,
                                                               self.display.height)),
                            "loaded-box")))
        self.answer(LOADED_BOX, "Return")
        self.display.wait_gone(master, DIALOG)

    def assert_tab_frames_the_lists(self, chooser):
        """Tab from the drive list to the folder list, then to the file list: each list shows
        the focus frame while it has the focus, alone, as a full repaint shows it too."""
        orve2e.wait_until(lambda: self.focused() == str(chooser.wid).encode(),
                          what="the chooser focused")
        shot = self.display.settle(chooser, what="the chooser")
        for focused, other in ((DIR_LIST, FILE_LIST), (FILE_LIST, DIR_LIST)):
            self.display.key("Tab")
            shot = self.display.assert_repainted(self, chooser, shot, "Tab to %s" % (focused,))
            self.assertGreater(framed(shot, focused), 0.9,
                               "no focus frame around %s: %s"
                               % (focused, self.display.keep(shot, "no-frame")))
            self.assertLess(framed(shot, other), 0.5,
                            "a frame stays around %s: %s"
                            % (other, self.display.keep(shot, "stale-frame")))


# The chooser's lists where its fixed layout puts them: (x, y, width, height) in the window.
DIR_LIST = (12, 128, 240, 230)
FILE_LIST = (268, 74, 240, 200)


def framed(shot, rect):
    """The share of the two-pixel ring one pixel outside `rect` that is (near) black."""
    x, y, w, h = rect
    ring = [(xx, yy) for yy in range(y - 3, y + h + 3) for xx in range(x - 3, x + w + 3)
            if not (x - 1 <= xx < x + w + 1 and y - 1 <= yy < y + h + 1)]
    dark = sum(1 for p in ring if max(shot.pixel(*p)) < 40)
    return dark / len(ring)


if __name__ == "__main__":
    unittest.main()

"""Master after file management, on a real display: a partner typed into the partners' list
as a user types it (code, name, Tab past the last cell) is registered as both supplier and
customer, as at start, after a save, a load and a reset; Main then starts on that data. The
keys go where the focus is, so the window must have it back after the file dialogs: only a
real display shows that."""

import os
import shutil
import unittest

import masterflow
import orve2e
import xscreen

TAB = "{TAB}"
SUPPLIER_MISSING = "入荷先の未登録エラー"


DIALOG = " ファイル管理　（情報の保存・読込）"
CHOOSER = " ファイルの保存場所"


# Each file operation from the reader, a step once its window has the focus: the steps, the
# answers of its boxes (the question to save first, the confirmation, the box that ends it)
# and the title of that last box.
CASES = [("save", [("[S]", DIALOG), ("[P]", CHOOSER), ("[P]", None)], ["yes", "ok"],
          "保存の完了"),
         ("load", [("[S]", DIALOG), ("{DOWN}", None), ("[P]", CHOOSER), ("{TAB}", None),
                   ("{TAB}", None), ("[P]", None)],  # the chooser's first file
          ["no", "yes", "ok"], "読込の完了"),
         ("reset", [("[S]", DIALOG), ("{DOWN}{DOWN}", None), ("[P]", None)],
          ["no", "yes", "ok"], "初期化（クリア）の完了")]


@unittest.skipUnless(orve2e.built_program("Master") and orve2e.built_program("Main"),
                     "Master or Main is not built")
class EntryAfterFileManagementTest(xscreen.ScreenTestCase):

    def focus_on(self, proc, caption):
        window = self.display.wait_window(proc, caption)
        orve2e.wait_until(lambda: self.focused() == str(window.wid).encode(),
                          what=caption + " focused")

    def register_partner(self, inst):
        """On the partners' page: the code typed into the code box, then the name and Tab
        over every cell of the entry row and past its last one."""
        inst.scan("[2]")
        inst.scan("{N}1{ENTER}")
        inst.scan("{P}artner" + TAB * 9)
        inst.wait_for(lambda: inst.query("SELECT Code FROM KokyakuTB WHERE Code = 'N1'"),
                      what="the partner registered")
        return inst.query("SELECT Name, NyuKyk, SyuKyk FROM KokyakuTB WHERE Code = 'N1'")

    def test_partner_typed_after_file_management_is_supplier_and_customer(self):
        for name, steps, answers, done in CASES:
            with self.subTest(name):
                inst = self.installation(answers=answers)
                inst.add_staff("T001", "担当一")
                inst.add_product("P001", "商品一")
                bk = inst.remember_backup("data1")
                if name == "load":
                    shutil.copyfile(inst.db_path, os.path.join(bk, "data1.orv"))
                # The empty data a reset starts from.
                shutil.copyfile(orve2e._template_db() or inst.db_path,
                                os.path.join(inst.orvpath, "DB", "orvorg.mdb"))
                master, _window = self.start_shown(inst, "Master", orve2e.MASTER_CAPTION)
                for scan, opens in steps:
                    inst.scan(scan)
                    if opens:
                        self.focus_on(master, opens)
                inst.wait_box(done)
                self.focus_on(master, orve2e.MASTER_CAPTION)
                self.assertEqual(self.register_partner(inst), [("Partner", "1", "1")])
                self.assertEqual(inst.quit_main(master), 0)
                self.assertEqual(masterflow.box_titles(inst)[len(answers):], [])
                if name != "save":
                    continue
                # The staff member and the product are still there: Main starts, its reader
                # open, with no box about a missing supplier.
                main = inst.start_main()
                inst.wait_reader_open(main)
                self.assertNotIn(SUPPLIER_MISSING, masterflow.box_titles(inst))
                self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

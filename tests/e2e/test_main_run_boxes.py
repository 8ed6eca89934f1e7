"""Boxes of Main's scans and updates while another program writes, on a real display where the
boxes wait for a key: while a stock warning or a refused update's box is open, Main holds no
lock on the data file, and what the box is about is already committed, or already undone."""

import sqlite3
import unittest

import orve2e
import xscreen


class RunBoxesTest(xscreen.ScreenTestCase):

    @staticmethod
    def other_program_writes(inst):
        """Another program's write that waits a second at most: True when it was committed."""
        con = sqlite3.connect(inst.db_path, timeout=1, isolation_level=None)
        try:
            con.execute("BEGIN IMMEDIATE")
            con.execute("UPDATE Master SET Name = Name || '+' WHERE Code = 'OTHER'")
            con.execute("COMMIT")
            return True
        except sqlite3.OperationalError:
            return False
        finally:
            con.close()

    @staticmethod
    def stock(inst, code):
        return inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code = ?", (code,))[0][0]

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_no_box_of_a_scan_or_an_update_holds_the_data_file(self):
        inst = self.installation()
        inst.add_base_data()
        inst.add_product("LOW", "少品", Stock="5")
        inst.add_product("BIG", "大品")
        inst.add_product("OTHER", "他")
        inst.set_stock({"LOW": "5", "BIG": "99999999999998"})
        main = inst.start_main(dict(self.display.env, ORV_MSGBOX_LOG=""))
        self.display.wait_window(main, orve2e.MAIN_CAPTION)
        inst.wait_reader_open(main)

        # A shipment takes LOW below its minimum stock: the warning comes once it is stored.
        inst.scan("[1]")
        inst.scan("LOW")
        self.wait_box("最低在庫数 未満")
        self.assertEqual(inst.count("OutTB"), 1)
        self.assertEqual(self.stock(inst, "LOW"), "4")
        self.assertTrue(self.other_program_writes(inst), "held up by the warning")
        self.answer("最低在庫数 未満", "Return")

        # A receipt of BIG fills its stock to fourteen nines; correcting it from 1 to 2 is
        # refused, and the refusal shows once the update is undone.
        inst.scan("[0]")
        inst.scan("BIG")
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
        inst.scan("{2}{TAB}")
        inst.scan("[I]")
        self.answer("更新の確認", "y")
        self.wait_box("桁あふれエラー")
        self.assertTrue(self.other_program_writes(inst), "held up by the refusal")
        self.assertEqual(self.stock(inst, "BIG"), "99999999999999")
        self.answer("桁あふれエラー", "Return")

        self.assertEqual(inst.query("SELECT Name FROM Master WHERE Code = 'OTHER'"), [("他++",)])
        self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB"), [("0000001",)])
        self.assertIsNone(main.poll())
        inst.terminate(main)


if __name__ == "__main__":
    unittest.main()

"""A full disk under Main's 更新 and 取消: the receipt just scanned, its quantity typed over with
5; each press says in one Japanese box that the disk holding the data folder is full and that
nothing was done, with no box of the data store's in English; the typed 5 stays on the page, and
更新 with room again stores it, and the returns, in the table's pattern ("0000005")."""

import os
import unittest

import orve2e
from test_data_file_owner import SmallDisk

NOW = "20240501100000"


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class WriteFaultTest(unittest.TestCase):

    def test_an_update_and_a_cancel_on_a_full_disk_name_it_and_keep_the_typed_figure(self):
        answers = ["yes", "ok", "yes", "ok", "yes", "ok"]
        with orve2e.Installation(now=NOW, answers=answers) as inst:
            inst.add_partner("S001", "仕入先一", supplier=True)
            inst.add_partner("C001", "得意先一", customer=True)
            inst.add_staff("T001", "担当一")
            inst.add_product("P1", "品一", NyuSuu="1")
            inst.set_stock({"P1": "0"})
            disk = SmallDisk(inst, 4 * 1024 * 1024)
            if not disk.mounted:
                self.skipTest("cannot mount a small disk here: " + disk.why)
            main = None
            try:
                main = inst.start_main()
                inst.wait_reader_open(main)
                inst.scan("P1")
                inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt")
                self.assertEqual(inst.query("SELECT NyuSuu FROM InpTB"), [("0000001",)])
                inst.scan("{5}{TAB}")
                filler = disk.fill()

                inst.scan("[I]")
                box = inst.wait_box("更新エラー")
                self.assertEqual(box["icon"], "critical")
                self.assertEqual(
                    box["text"],
                    "フォルダ 「%s」 の ディスクの空き容量が 不足しているため、\r\n"
                    "「 入荷商品 」 の更新ができませんでした。\r\n\r\n"
                    "　空き容量を 増やしてから、再度 「更新」 を押して下さい。　　" % disk.folder)
                inst.scan("[J]")
                box = inst.wait_box("削除エラー")
                self.assertIn("ディスクの空き容量が 不足しているため", box["text"])
                self.assertIn("「 入荷商品 」 の削除ができませんでした。", box["text"])
                self.assertEqual(inst.query("SELECT NyuSuu, Henkyaku FROM InpTB"),
                                 [("0000001", "0000000")])
                self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB"), [("1",)])

                os.remove(filler)
                inst.scan("[I]")
                inst.wait_box("更新の完了")
                self.assertEqual(inst.query("SELECT NyuSuu, Henkyaku, NyuNebiki FROM InpTB"),
                                 [("0000005", "0000000", "0000000")])
                self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB"), [("5",)])
                self.assertEqual([b["title"] for b in inst.boxes()],
                                 ["更新の確認", "更新エラー", "削除の確認", "削除エラー",
                                  "更新の確認", "更新の完了"])
                self.assertEqual(inst.quit_main(main), 0)
            finally:
                if main is not None and main.poll() is None:
                    inst.terminate(main)
                disk.close()


if __name__ == "__main__":
    unittest.main()

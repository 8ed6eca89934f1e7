"""Main and Master on a disk that fails to read: while reads of the data file fail with EIO, or
come back short, a stock search, a list search, a code look-up and a receipt scan each say in one
Japanese box that the data file could not be read (the I/O error or the short read named), with
no English box calling the file damaged and no registered code called unregistered; once the
disk reads again the same program searches, finds and records, and the file is whole."""

import os
import unittest

import mainrun
import orve2e

# Preloaded into Main: the reads of one file fail while a switch file exists.
FAULTS = os.path.join(orve2e.BUILD_DIR, "tests", "e2e", "liborv_failing_writes.so")

IO_ERROR = "データファイルを 読み書きできなかったため（装置の読み書きに失敗しました）、"
SHORT_READ = "データファイルを 読み込めなかったため（ディスクから 途中までしか 読めませんでした）、"


def failing_reads(inst, switch, how="1"):
    """The preloaded library's settings: reads of the data file fail while `switch` exists."""
    return {
        "LD_PRELOAD": FAULTS,
        "ORV_FAIL_WRITES_OF": inst.db_path,
        "ORV_FAIL_WRITES_WHILE": switch,
        "ORV_FAIL_READS": how,
        # The library comes before the sanitizers' runtime of a sanitized build.
        "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0",
    }


def fail_reads(switch, passing, failing):
    """From now on `passing` reads of the data file pass, then `failing` fail, then all pass."""
    with open(switch, "w") as f:
        f.write("%d %d" % (passing, failing))


@unittest.skipUnless(orve2e.built_program("Main") and os.path.exists(FAULTS),
                     "Main or the failing-disk library is not built")
class ReadFaultTest(mainrun.MainRunTest):

    def test_a_search_and_a_scan_name_the_io_error_and_work_once_the_disk_reads(self):
        self.inst = orve2e.Installation()
        inst = self.inst
        inst.add_base_data()
        switch = os.path.join(inst.tmp, "fail-reads")
        self.main = inst.start_main(extra_env=failing_reads(inst, switch))
        inst.wait_reader_open(self.main)
        inst.scan("[2]")  # the stock page
        with open(switch, "w") as f:
            f.write("0")
        inst.scan("P001")
        box = inst.wait_box("検索エラー")
        self.assertEqual(box["icon"], "critical")
        self.assertTrue(box["text"].startswith(
            "フォルダ 「%s」 の %s\r\n「 " % (os.path.dirname(inst.db_path), IO_ERROR)),
            box["text"])
        self.assertTrue(box["text"].endswith(
            " 」 の検索ができませんでした。\r\n\r\n"
            "　ディスクや 装置を 確かめてから、再度 「検索」 を押して下さい。　　"), box["text"])

        inst.scan("[0]")  # the receiving page
        inst.scan("P001")
        box = inst.wait_box("入荷の記録エラー")
        self.assertEqual(box["icon"], "critical")
        self.assertEqual(box["text"],
                         IO_ERROR + "\r\nコード 「 P001 」 の入荷を 記録できませんでした。\r\n\r\n"
                         "　ディスクや 装置を 確かめてから、再度、入力して下さい。　　")

        os.remove(switch)
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt stored")
        self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code = 'P001'"),
                         [("1",)])
        # The receiving page's own search on the way back to it, where it runs while the disk
        # fails, is told in its own 検索エラー box, naming that page; no English box.
        boxes = inst.boxes()
        titles = [b["title"] for b in boxes]
        self.assertEqual(titles[0], "検索エラー")
        self.assertEqual(titles[-1], "入荷の記録エラー")
        self.assertIn(titles[1:-1], ([], ["検索エラー"]))
        for b in boxes[1:-1]:
            self.assertTrue(b["text"].startswith(
                "フォルダ 「%s」 の %s\r\n「 " % (os.path.dirname(inst.db_path), IO_ERROR)),
                b["text"])
        self.assertEqual(inst.query("PRAGMA integrity_check"), [("ok",)])

    def test_a_list_search_names_the_io_error_and_lists_once_the_disk_reads(self):
        self.inst = orve2e.Installation(now="20240415120000")
        inst = self.inst
        inst.add_base_data()
        inst.insert("InpTB", [{
            "Code": "P001", "Name": "商品一", "NyuSuu": "0000002", "NyuPrice": "0000100",
            "NyuSakiCD": "S001", "NysName": "仕入先一", "NyuDate": "20240415",
            "NyuTime": "100000", "Unit": "個", "NyuNebiki": "0000000", "Henkyaku": "0000000",
            "TanCD": "T001", "TanName": "担当一", "Bikou": "", "InpDate": "20240415000001",
            "UpdDate": "20240415000001"}])
        switch = os.path.join(inst.tmp, "fail-reads")
        self.main = inst.start_main(extra_env=failing_reads(inst, switch))
        inst.wait_reader_open(self.main)
        inst.scan("[3]")  # the receiving list
        fail_reads(switch, 0, 1)
        inst.scan("[E]")
        box = inst.wait_box("検索エラー")
        self.assertEqual(box["icon"], "critical")
        self.assertTrue(box["text"].startswith(
            "フォルダ 「%s」 の %s\r\n「 " % (os.path.dirname(inst.db_path), IO_ERROR)),
            box["text"])
        self.assertTrue(box["text"].endswith(
            " 」 の検索ができませんでした。\r\n\r\n"
            "　ディスクや 装置を 確かめてから、再度 「検索」 を押して下さい。　　"), box["text"])
        inst.scan("[E]")  # the disk reads again: the row is listed
        inst.scan("[F]")  # a list to print: the print dialog, no refusal
        inst.scan("[T]")
        inst.scan("NOSUCH")  # a last box, so every scan before it has been handled
        inst.wait_box("取扱商品 未登録エラー")
        self.assertEqual([b["title"] for b in inst.boxes()],
                         ["検索エラー", "取扱商品 未登録エラー"])

    def test_a_scan_whose_read_comes_back_short_names_it_and_the_next_scan_is_stored(self):
        self.inst = orve2e.Installation()
        inst = self.inst
        inst.add_base_data()
        switch = os.path.join(inst.tmp, "fail-reads")
        self.main = inst.start_main(extra_env=failing_reads(inst, switch, "short"))
        inst.wait_reader_open(self.main)
        # Another program's write: the scan reads the data file's pages from the disk again.
        con = inst.connect()
        with con:
            con.execute("UPDATE UsrTB SET Name = Name")
        con.close()
        # The change counter and the file's first page pass; the page after them comes short.
        fail_reads(switch, 2, 1)
        inst.scan("P001")
        box = inst.wait_box("入荷の記録エラー")
        self.assertEqual(box["icon"], "critical")
        self.assertEqual(box["text"],
                         SHORT_READ + "\r\nコード 「 P001 」 の入荷を 記録できませんでした。\r\n\r\n"
                         "　ディスクや 装置を 確かめてから、再度、入力して下さい。　　")
        self.assertEqual(inst.count("InpTB"), 0)
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 1, what="the receipt stored")
        inst.scan("P001")
        inst.wait_for(lambda: inst.count("InpTB") == 2, what="the next receipt stored")
        self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code = 'P001'"),
                         [("2",)])
        self.assertEqual([b["title"] for b in inst.boxes()], ["入荷の記録エラー"])
        self.assertEqual(inst.query("PRAGMA integrity_check"), [("ok",)])


@unittest.skipUnless(orve2e.built_program("Master") and os.path.exists(FAULTS),
                     "Master or the failing-disk library is not built")
class MasterReadFaultTest(unittest.TestCase):

    def test_a_code_look_up_names_the_io_error_and_finds_the_code_once_the_disk_reads(self):
        # 検索エラー (OK), then the found product's 削除の確認 (yes) and 削除の完了 (OK).
        with orve2e.Installation(answers=["ok", "yes", "ok"]) as inst:
            inst.add_product("A1", "一")
            switch = os.path.join(inst.tmp, "fail-reads")
            master = inst.start("Master", extra_env=failing_reads(inst, switch))
            inst.wait_reader_open(master)
            fail_reads(switch, 0, 1)
            inst.scan("A1")
            box = inst.wait_box("検索エラー")
            self.assertEqual(box["icon"], "critical")
            self.assertTrue(box["text"].startswith(
                "フォルダ 「%s」 の %s\r\n「 " % (os.path.dirname(inst.db_path), IO_ERROR)),
                box["text"])
            # Found now: the code becomes the list's row, which the delete takes.
            inst.scan("A1")
            inst.scan("[J]")
            inst.wait_box("削除の完了")
            self.assertEqual(inst.count("Master"), 0)
            self.assertEqual([b["title"] for b in inst.boxes()],
                             ["検索エラー", "削除の確認", "削除の完了"])
            inst.scan("[U]")
            inst.scan("[P]")
            self.assertEqual(inst.wait_exit(master), 0)


if __name__ == "__main__":
    unittest.main()

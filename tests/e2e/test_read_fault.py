"""Main on a disk that fails to read: while every read of the data file fails with EIO, a stock
search and a receipt scan each say in one Japanese box that the data file could not be read
(the I/O error named), with no English box calling the file damaged; once the disk reads again
the same Main searches and records, and the file is whole."""

import os
import unittest

import mainrun
import orve2e

# Preloaded into Main: the reads of one file fail while a switch file exists.
FAULTS = os.path.join(orve2e.BUILD_DIR, "tests", "e2e", "liborv_failing_writes.so")

IO_ERROR = "データファイルを 読み書きできなかったため（装置の読み書きに失敗しました）、"


@unittest.skipUnless(orve2e.built_program("Main") and os.path.exists(FAULTS),
                     "Main or the failing-disk library is not built")
class ReadFaultTest(mainrun.MainRunTest):

    def test_a_search_and_a_scan_name_the_io_error_and_work_once_the_disk_reads(self):
        self.inst = orve2e.Installation()
        inst = self.inst
        inst.add_base_data()
        switch = os.path.join(inst.tmp, "fail-reads")
        self.main = inst.start_main(extra_env={
            "LD_PRELOAD": FAULTS,
            "ORV_FAIL_WRITES_OF": inst.db_path,
            "ORV_FAIL_WRITES_WHILE": switch,
            "ORV_FAIL_READS": "1",
            # The library comes before the sanitizers' runtime of a sanitized build.
            "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0",
        })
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
        self.assertEqual([b["title"] for b in inst.boxes()], ["検索エラー", "入荷の記録エラー"])
        self.assertEqual(inst.query("PRAGMA integrity_check"), [("ok",)])


if __name__ == "__main__":
    unittest.main()

"""Master's bill-of-materials page on a disk that fails: the data file's writes fail with EIO
from the second one on while a product is linked. The user gets one Japanese box that names the
I/O error, and once the file takes writes again the same Master stores the next link and
delete, and the file is whole."""

import os
import unittest

import orve2e

# Preloaded into Master: the writes of one file fail while a switch file exists.
FAULTS = os.path.join(orve2e.BUILD_DIR, "tests", "e2e", "liborv_failing_writes.so")


@unittest.skipUnless(orve2e.built_program("Master") and os.path.exists(FAULTS),
                     "Master or the failing-writes library is not built")
class BomFailingDiskTest(unittest.TestCase):

    def setUp(self):
        # The failed link's box, then the delete's question and its end.
        self.inst = orve2e.Installation(answers=["ok", "yes", "ok"])
        for code in ("P001", "M0001", "M0002"):
            self.inst.add_product(code, "品" + code, SyuSuu="2", Unit="個")
        self.switch = os.path.join(self.inst.tmp, "fail-writes")
        self.master = self.inst.start("Master", extra_env={
            "LD_PRELOAD": FAULTS,
            "ORV_FAIL_WRITES_OF": self.inst.db_path,
            "ORV_FAIL_WRITES_WHILE": self.switch,
            # The library comes before the sanitizers' runtime of a sanitized build.
            "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0",
        })
        self.inst.wait_reader_open(self.master)

    def tearDown(self):
        self.inst.close_after(self.master)

    def links(self):
        return self.inst.query("SELECT Renban, HSeihinCD FROM HSeihinTB WHERE Code = 'P001' "
                               "ORDER BY Renban")

    def test_a_failed_link_gives_one_box_and_the_next_writes_store(self):
        inst = self.inst
        inst.scan("[1]")
        inst.scan("P001")  # the source
        inst.scan("[H]")  # codes now link to it
        with open(self.switch, "w") as f:
            f.write("1")  # the data file's first write passes, the others fail
        inst.scan("M0001")
        box = inst.wait_box("関連付けエラー")
        self.assertEqual(box["icon"], "critical")
        self.assertIn("装置の読み書きに失敗しました", box["text"])
        self.assertIn(os.path.dirname(inst.db_path), box["text"])
        self.assertIn("関連付けができませんでした", box["text"])

        os.remove(self.switch)
        # Master itself puts the file back and stores the same link: nothing else has read
        # the file since the failure.
        inst.scan("M0001")
        inst.wait_for(lambda: self.links() == [("00001", "M0001")], what="the link stored")
        inst.scan("[J]")
        inst.wait_box("削除の完了")
        self.assertEqual(self.links(), [])
        self.assertEqual([b["title"] for b in inst.boxes()],
                         ["関連付けエラー", "削除の確認", "削除の完了"])
        self.assertEqual(inst.query("PRAGMA integrity_check"), [("ok",)])


if __name__ == "__main__":
    unittest.main()

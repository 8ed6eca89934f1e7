"""A limit on the size of the files a program may write (`ulimit -f`) never ends a program: when
the start-up compaction cannot write within it, Main and Master say so in one box that names the
limit and the data file (not the free room of the disk), whole on the screen, and leave no work
file or journal; a scan it stops names the limit and the code and stores nothing; Invoxa
reports a printout it cannot write as a print error and goes on."""

import contextlib
import hashlib
import os
import resource
import unittest

import orve2e
import xscreen
from test_invoxa import LINES, TITLES, set_print_ini, write_handoff

TITLE = "ファイルサイズの制限を超えます"
LIMIT = 4 * 1024 * 1024


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def grouped(n):
    return "{:,}".format(n)


@contextlib.contextmanager
def file_size_limit(nbytes):
    """Programs started inside inherit the limit with the default answer to crossing it, which
    ends a program; this process keeps writing within it."""
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (nbytes, hard))
    try:
        yield
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard))


def refusals(inst):
    """The last box of each receipt that was not stored."""
    return [b for b in inst.boxes() if b["title"] == "入荷の記録エラー"]


def add_many_products(inst):
    """Products enough to make the data file larger than the engine's page cache, which then
    spills into a journal; returns the file's size."""
    inst.add_base_data()
    inst.insert("Master", ({"Code": "F%05d" % i, "Name": "x" * 400} for i in range(25000)))
    return os.path.getsize(inst.db_path)


class FileSizeLimitTest(unittest.TestCase):

    @unittest.skipUnless(orve2e.built_program("Main") and orve2e.built_program("Master"),
                         "Main or Master is not built")
    def test_a_start_under_the_limit_names_it_and_leaves_no_work_file(self):
        for program in ("Main", "Master"):
            with self.subTest(program=program), orve2e.Installation() as inst:
                size = add_many_products(inst)
                self.assertGreater(size, 2 * LIMIT)
                folder = os.path.dirname(inst.db_path)
                before, listing = digest(inst.db_path), sorted(os.listdir(folder))
                with file_size_limit(LIMIT):
                    proc = inst.start(program)
                self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
                boxes = inst.boxes()
                self.assertEqual([b["title"] for b in boxes], [TITLE], inst.output(proc))
                self.assertEqual(boxes[0]["icon"], "critical")
                self.assertEqual(
                    boxes[0]["text"],
                    "データファイル｢%s｣（約 %s KB）を整理（圧縮）できません。\r\n\r\n"
                    "このプログラムが書けるファイルの大きさは %s KB までに制限されています"
                    "（ulimit -f）。\r\n\r\n"
                    "ファイルサイズの制限を解除するか広げてから、もう一度起動して下さい。"
                    % (inst.db_path, grouped((size + 1023) // 1024), grouped(LIMIT // 1024)))
                self.assertEqual(digest(inst.db_path), before)
                self.assertEqual(sorted(os.listdir(folder)), listing)

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_a_scan_the_limit_stops_names_it_and_its_code(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            inst.set_stock({"P001": "10"})
            # One shipment that fills its page: the next one needs the file to grow.
            inst.insert("OutTB", [{"Code": "OLD", "InpDate": "20200101000000",
                                   "Bikou": "x" * 4000}])
            con = inst.connect()
            con.execute("VACUUM")  # as the start-up's compaction leaves it
            con.close()
            # Room for the start-up's compaction of the file as it is, not for one more page.
            limit = os.path.getsize(inst.db_path) + 2048
            with file_size_limit(limit):
                main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("[1]")
            inst.scan("P001")
            box = inst.wait_box("出荷の記録エラー")
            self.assertEqual(box["icon"], "critical")
            self.assertEqual(
                box["text"],
                "このプログラムが書けるファイルの大きさが %s KB までに 制限されているため"
                "（ulimit -f）、\r\nコード 「 P001 」 の出荷を 記録できませんでした。\r\n\r\n"
                "　制限を 解除するか広げてから、再度、入力して下さい。　　" % grouped(limit // 1024))
            self.assertFalse(any("ディスク" in b["text"] for b in inst.boxes()), inst.boxes())
            self.assertEqual(inst.quit_main(main), 0)
            self.assertEqual(inst.count("OutTB"), 1)
            self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P001'"),
                             [("10",)])

            # Without the limit the scan again is stored, once.
            main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("[1]")
            inst.scan("P001")
            inst.wait_for(lambda: inst.count("OutTB") == 2, what="the shipment")
            self.assertEqual(inst.quit_main(main), 0)
            self.assertEqual(inst.count("OutTB"), 2)
            self.assertEqual(inst.query("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P001'"),
                             [("9",)])

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_scans_of_products_with_components_under_a_tight_limit(self):
        """Forty receipts of products with a bill of materials, the limit about 6,000 bytes
        above the file: commits that need several pages are refused as well as those that need
        one, and every refusal names the limit; what is stored is stored once, and the stock is
        what the stored movements make it."""
        with orve2e.Installation() as inst:
            inst.add_base_data()
            finished = ["F%d" % i for i in range(1, 5)]
            parts = ["C%d" % i for i in range(1, 7)]
            for code in finished:
                inst.add_product(code, "製品" + code + "・" * 300, NyuSuu="3")
            for code in parts:
                inst.add_product(code, "部品" + code)
            inst.set_stock(dict({c: "100" for c in finished}, **{c: "1000" for c in parts}))
            for i, code in enumerate(finished):
                inst.add_components(code, [(parts[(i + k) % len(parts)], "2") for k in range(3)])
            con = inst.connect()
            con.execute("VACUUM")  # as the start-up's compaction leaves it
            con.close()
            limit = os.path.getsize(inst.db_path) + 6000
            with file_size_limit(limit):
                main = inst.start_main()
            inst.wait_reader_open(main)
            inst.scan("[0]")
            for n in range(40):
                inst.scan(finished[n % len(finished)])
                inst.wait_for(lambda: inst.count("InpTB") + len(refusals(inst)) == n + 1,
                              what="scan %d stored or refused" % (n + 1))
            self.assertEqual(inst.quit_main(main), 0)

            refused = len(refusals(inst))
            self.assertGreater(refused, 0, "the limit refused no scan")
            line = ("このプログラムが書けるファイルの大きさが %s KB までに 制限されているため"
                    "（ulimit -f）、\r\n" % grouped(limit // 1024))
            for box in refusals(inst):
                self.assertTrue(box["text"].startswith(line), box["text"])
            self.assertFalse(any("ディスク" in b["text"] for b in inst.boxes()), inst.boxes())
            rows = inst.query("SELECT Code, NyuSuu, InpDate FROM InpTB")
            self.assertEqual(len(rows), 40 - refused)
            self.assertEqual(len({r[2] for r in rows}), len(rows))
            received = {c: sum(int(r[1]) for r in rows if r[0] == c) for c in finished}
            used = {c: 0 for c in parts}
            for code, links in ((c, inst.query("SELECT HSeihinCD, Suuryou FROM HSeihinTB "
                                               "WHERE Code = ?", (c,))) for c in finished):
                for part, qty in links:
                    used[part] += int(qty) * received[code]
            stock = dict(inst.query("SELECT Code, ZaikoSuu FROM ZaikoTB"))
            for code in finished:
                self.assertEqual(float(stock[code]), 100 + received[code], code)
            for code in parts:
                self.assertEqual(float(stock[code]), 1000 - used[code], code)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_a_backup_the_limit_stops_names_it_not_the_disk(self):
        """Master started under a limit that its start-up compaction fits in; the data then
        grows past it (another program's writes): the save names the limit and the file it could
        not write, says nothing of free room, and leaves no part of a copy."""
        # Save: the chooser's confirm, then the error box.
        with orve2e.Installation(answers=["yes", "ok"]) as inst:
            inst.add_base_data()
            bk = inst.remember_backup("data1")
            con = inst.connect()
            con.execute("VACUUM")
            con.close()
            limit = os.path.getsize(inst.db_path) + 64 * 1024
            with file_size_limit(limit):
                master = inst.start("Master")
            inst.wait_reader_open(master)
            inst.insert("Master", ({"Code": "G%05d" % i, "Name": "x" * 400} for i in range(2000)))
            self.assertGreater(os.path.getsize(inst.db_path), 2 * limit)
            inst.scan("[S]")
            inst.scan("[P]")  # save
            inst.scan("[P]")  # the chooser proposes data1 in the remembered folder
            box = inst.wait_box(" ファイル管理 （ 情報の保存・読込 ） エラー")
            target = os.path.join(bk, "data1.orv")
            self.assertEqual(box["icon"], "critical")
            self.assertEqual(
                box["text"],
                "ファイル管理 （情報の保存・読込） に失敗しました。　(Err=61)　　　\r\n\r\n"
                "　　　このプログラムが書けるファイルの大きさが %s KB までに 制限されているため"
                "（ulimit -f）、\r\n　　　「%s」 を 書き込めませんでした。\r\n\r\n"
                "　　　準備 ・ 確認した後に、再度、実行して下さい。" % (grouped(limit // 1024), target))
            self.assertEqual(os.listdir(bk), [], "no backup and no part of one")
            inst.terminate(master)

    @unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
    def test_invoxa_tells_a_printout_the_limit_stops(self):
        with orve2e.Installation(reader=False, with_db=False) as inst:
            set_print_ini(inst, {("Rpt_Opt", "PrinterOpt"): "1", ("Rpt_Opt", "Sheet1Opt"): "1"})
            write_handoff(inst, [TITLES] + LINES)
            pdfs = os.path.join(inst.tmp, "pdf")
            os.makedirs(pdfs)
            script = os.path.join(inst.tmp, "script.txt")
            with open(script, "w", encoding="utf-8") as f:
                f.write("click cmdPrint\nclick CmdOK\nclick CmdEnd\nclick CmdEnd\n")
            # Room for the box log and the ini files, not for a page with its fonts.
            with file_size_limit(16 * 1024):
                proc = inst.start("Invoxa", {"ORV_UI_SCRIPT": script, "ORV_PRINT_DIR": pdfs})
            self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
            self.assertEqual([b["title"] for b in inst.boxes()], [" 印刷エラー"])
            self.assertEqual(os.listdir(pdfs), [])



class FileSizeLimitScreenTest(xscreen.ScreenTestCase):

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_the_limit_box_shows_whole_and_paints_itself_again(self):
        inst = self.installation()
        add_many_products(inst)
        with file_size_limit(LIMIT):
            main = inst.start_main(dict(self.display.env, ORV_MSGBOX_LOG=""))
        box = self.display.wait_window(main, TITLE)
        x, y, w, h = self.display.frame(box.wid)
        self.assertTrue(x >= 0 and y >= 0 and x + w <= self.display.width
                        and y + h <= self.display.height, (x, y, w, h))
        shot = self.display.settle(box)
        self.display.assert_repainted(self, box, shot, "the limit box", changes=False)
        self.answer(TITLE, "Return")
        self.assertEqual(inst.wait_exit(main), 0)


if __name__ == "__main__":
    unittest.main()

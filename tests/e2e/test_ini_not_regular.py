"""Each program with a FIFO in place of each settings file it reads (nothing ever writes to
it): the file is never opened. The program reads it as a missing file, so it ends at once with
the box a missing file gives, or runs on as far as its window. Main and Master, whose system ini
gives no installation folder (a FIFO, a folder, junk), name that file and what is wrong with it."""

import os
import unittest

import orve2e

NOW = "20260105093000"
NO_FOLDER = "インストールフォルダが分かりません"
NOT_A_FILE = ("は通常のファイルではありません（{}）。\r\n"
              "インストールフォルダ（データファイルのある所）が分かりません。\r\n\r\n"
              "それを移動するか削除して、セクション［FileName］に ORVPATH=インストールフォルダ を"
              "書いたファイルを置いてから、もう一度起動して下さい。")
NO_KEY = ("のセクション［FileName］に キー ORVPATH がありません。\r\n"
          "インストールフォルダ（データファイルのある所）が分かりません。\r\n\r\n"
          "セクション［FileName］に ORVPATH=インストールフォルダ を書いてから、"
          "もう一度起動して下さい。")
NO_HANDOFF = (" 情報の取得エラー", "critical",
              "出荷情報の取得中に エラーが発生しました。　　　\r\n\r\n"
              "　　 「伝票」 印刷を中止します。")
HANDOFF = "品番,商品名,出荷単価,個数,単位,値引,合計(税込),備考,\r\n" \
          "A001,ボルト,1005,2,個,0,0,,\r\n"

# (program, file in place of which a FIFO stands, the boxes it ends with; None: it runs on;
# a function of the FIFO's path: it runs on after the boxes it gives)
CASES = [
    ("Main", "Orvsys.ini", [NO_FOLDER]),
    ("Main", "Ini/OrvList.ini", None),
    ("Main", "Ini/OrvPrint.ini", None),
    ("Main", "exe/fonts.conf", None),
    ("Master", "Orvsys.ini", [NO_FOLDER]),
    ("Master", "Ini/OrvList.ini", None),
    ("Master", "exe/fonts.conf", None),
    ("Invoxa", "Orvsys.ini", [NO_HANDOFF]),
    ("Invoxa", "Ini/OrvList.ini", None),
    # The voucher is shown, and the start's date that could not be stored is named.
    ("Invoxa", "Ini/OrvPrint.ini", lambda path: [(
        " 伝票印刷", "exclamation",
        "起動日 「 20260105 」 （RptDate） を 保存できませんでした。\r\n\r\n　「" + path +
        "」 は 通常の ファイル では ありません。")]),
    ("Invoxa", "exe/fonts.conf", None),
]


def fifo_path(inst, name):
    return inst.system_ini if name == "Orvsys.ini" else os.path.join(inst.orvpath, name)


def box_lines(inst):
    return [(b["title"], b["icon"], b["text"]) for b in inst.boxes()]


class IniNotRegularTest(unittest.TestCase):

    def start(self, inst, program):
        # Fontconfig is left to the installation's own fonts.conf, as on a user's machine.
        env = {"FONTCONFIG_FILE": None}
        if program == "Invoxa":
            with open(os.path.join(inst.orvpath, "Ini", "FileCsv.csv"), "wb") as f:
                f.write(HANDOFF.encode("cp932"))
            script = os.path.join(inst.tmp, "script.txt")
            with open(script, "w", encoding="utf-8") as f:
                f.write("click CmdEnd\n")
            env.update({"ORV_UI_SCRIPT": script,
                        "ORV_PRINT_DIR": os.path.join(inst.tmp, "pdf")})
        return inst.start(program, env)

    def runs_on(self, inst, program, proc):
        """Waits until the program shows its window (each step bounded), then ends it."""
        if program == "Invoxa":
            # Its window takes the script, whose 戻る ends it.
            self.assertEqual(inst.wait_exit(proc), 0)
            self.assertNotIn("UI script", inst.output(proc))
        else:
            inst.wait_reader_open(proc)
            if program == "Main":
                self.assertEqual(inst.quit_main(proc), 0)
            # Master is ended with the installation.

    def test_a_fifo_in_place_of_a_settings_file_is_never_opened(self):
        for program, name, ending in CASES:
            if not orve2e.built_program(program):
                continue
            with self.subTest(program=program, file=name), \
                    orve2e.Installation(reader=program != "Invoxa", now=NOW,
                                        with_db=program != "Invoxa") as inst:
                if program == "Main":
                    inst.add_base_data()
                path = fifo_path(inst, name)
                if os.path.lexists(path):
                    os.remove(path)
                os.mkfifo(path)
                proc = self.start(inst, program)
                if ending is None or callable(ending):
                    self.runs_on(inst, program, proc)
                    self.assertEqual(box_lines(inst), ending(path) if ending else [])
                elif ending == [NO_FOLDER]:
                    self.assertEqual(inst.wait_exit(proc), 0)
                    self.assertEqual(box_lines(inst), [(
                        NO_FOLDER, "critical", "システム設定ファイル｢" + path + "｣" +
                        NOT_A_FILE.format("名前付きパイプです"))])
                else:
                    self.assertEqual(inst.wait_exit(proc), 0)
                    self.assertEqual(box_lines(inst), ending)
                self.assertTrue(os.path.exists(path) and not os.path.isfile(path),
                                "the FIFO is neither replaced nor removed")

    def test_a_system_ini_without_the_folder_is_named(self):
        junk = b"\x89PNG\r\n\x1a\n\0\0 ORVPATH=/x\n[Comm]\nORVPATH=/y\n"
        cases = [
            ("a folder", lambda p: os.mkdir(p), NOT_A_FILE.format("フォルダです")),
            ("junk", lambda p: open(p, "wb").write(junk), NO_KEY),
        ]
        for program in ("Main", "Master"):
            if not orve2e.built_program(program):
                continue
            for name, make, says in cases:
                with self.subTest(program=program, ini=name), \
                        orve2e.Installation(reader=True, now=NOW) as inst:
                    os.remove(inst.system_ini)
                    make(inst.system_ini)
                    proc = self.start(inst, program)
                    self.assertEqual(inst.wait_exit(proc), 0)
                    self.assertEqual(box_lines(inst), [
                        (NO_FOLDER, "critical",
                         "システム設定ファイル｢" + inst.system_ini + "｣" + says)])


if __name__ == "__main__":
    unittest.main()

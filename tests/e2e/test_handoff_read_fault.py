"""Invoxa's start with the hand-off file's read failing (EIO): its one box names the file and the
I/O error, and nothing of the installation changes; once the disk reads again the voucher opens
from the same file."""

import os
import unittest

import orve2e
from test_ini_short_read import FAULTS, arm, faulty_reads
from test_invoxa import (LINES, NOW, TITLES, changed_since, handoff_path, installation_state,
                         print_ini, write_handoff)


@unittest.skipUnless(orve2e.built_program("Invoxa") and os.path.exists(FAULTS),
                     "Invoxa or the read-faults library is not built")
class HandoffReadFaultTest(unittest.TestCase):

    def test_a_failed_read_of_the_handoff_names_the_file_and_the_io_error(self):
        with orve2e.Installation(reader=False, with_db=False, now=NOW) as inst:
            write_handoff(inst, [TITLES] + LINES)
            env, switch = faulty_reads(inst, handoff_path(inst), "eio")
            arm(switch)
            before = installation_state(inst)
            proc = inst.start("Invoxa", env)
            self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
            self.assertEqual(inst.boxes(), [{
                "title": " 情報の取得エラー", "icon": "critical", "buttons": "ok", "answer": "ok",
                "text": "出荷情報の取得中に エラーが発生しました。　　　\r\n\r\n"
                        "　　 「%s」 を 読み込めませんでした（装置の読み書きに失敗しました）。"
                        "\r\n\r\n　　 「伝票」 印刷を中止します。" % handoff_path(inst)}])
            self.assertEqual(changed_since(inst, before), [])

            os.remove(switch)
            script = os.path.join(inst.tmp, "script.txt")
            with open(script, "w", encoding="utf-8") as f:
                f.write("click CmdEnd\n")
            proc = inst.start("Invoxa", dict(env, ORV_UI_SCRIPT=script))
            self.assertEqual(inst.wait_exit(proc), 0, inst.output(proc))
            self.assertEqual(len(inst.boxes()), 1, inst.boxes())
            self.assertEqual(print_ini(inst, "Rpt_Date", "RptDate"), NOW[:8])


if __name__ == "__main__":
    unittest.main()

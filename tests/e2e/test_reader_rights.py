"""Main's first start by a user who may not use the reader's device: the port page's number
cannot mend that, so the port box names the remedy instead: the device's group (with the
usermod line), or a device of the user's own in the port's CommDevice key of the system ini.
Main runs on without the reader."""

import os
import unittest

import orve2e

USER = 1421  # a user outside the device's group
DIALOUT = 20  # Debian's group of the serial devices
PORT_TITLE = "通信ポート(COM) 未設定"


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class ReaderRightsTest(unittest.TestCase):

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("only root can act as other users")

    def test_a_device_the_user_may_not_use_names_the_group_and_the_system_ini(self):
        with orve2e.Installation() as inst:
            inst.add_base_data()
            inst.programs_for_others()
            orve2e.give_tree(inst.tmp, USER, USER)
            os.chmod(inst.tmp, 0o755)
            device = os.path.realpath(inst.reader.device)
            os.chown(device, 0, DIALOUT)
            os.chmod(device, 0o660)
            main = inst.start("Main", {"HOME": inst.tmp}, uid=USER)
            box = inst.wait_box(PORT_TITLE)
            text = box["text"]
            self.assertNotIn("通信ポート(COM)を正しく設定して下さい", text)
            self.assertIn("【基本情報 登録】 バーコード設定画面では直せません", text)
            self.assertIn("ユーザー「%d」をデバイスのグループ「dialout」に加えて下さい（管理者が "
                          "usermod -aG dialout %d を実行し" % (USER, USER), text)
            self.assertIn("システム設定ファイル「%s」の [Comm] CommDevice1 に書いて下さい。"
                          % inst.system_ini, text)
            self.assertTrue(text.endswith("通信ポート「%s」を使う権限がありません。"
                                          % inst.reader.device), text)
            # Main runs on without the reader.
            orve2e.wait_until(lambda: any(n.startswith("orvane-window-")
                                          for n in os.listdir(inst.rundir)),
                              what="Main's window")
            self.assertIsNone(main.poll())
            self.assertEqual(inst.terminate(main), 0)


if __name__ == "__main__":
    unittest.main()

"""What the user does on Invoxa's voucher on a real display while a print waits for the Ini
folder that another program holds: a click on the company's TEL and a number typed after it,
made while the print dialog waits, go into that box once the print is done and the dialog has
closed, and the next print stores the number."""

import os
import unittest

import orve2e
import xscreen
from test_invoxa import LINES, NOW, TITLES, print_ini, set_print_ini, write_handoff

VOUCHER_CAPTION = " 「伝票」 印刷"
DIALOG_CAPTION = " 伝票印刷"
PHONE = (724, 57)       # 自社 TEL (txtOnes_Tel) in the window's design
PRINT = (708, 463)      # 印刷 (cmdPrint)
DIALOG_OK = (263, 323)  # 印刷 (CmdOK) in the print dialog
# Plain digits: the window system would read a character typed through a keymap changed for
# the moment (xdotool's full-width text) only while that keymap holds.
TYPED = "0312345678"


def click(display, wid, place):
    x, y, _w, _h = display.geometry(wid)
    display.run("xdotool", "mousemove", str(x + place[0]), str(y + place[1]), "click", "1")


@unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
class InvoxaWaitingInputScreenTest(xscreen.ScreenTestCase):

    def open_print_dialog(self, proc, window):
        click(self.display, window.wid, PRINT)
        dialog = self.display.wait_window(proc, DIALOG_CAPTION)
        orve2e.wait_until(lambda: self.focused() == str(dialog.wid).encode(),
                          what="the print dialog's focus")
        return dialog

    def test_text_typed_while_the_print_waits_goes_into_the_field_clicked(self):
        inst = self.installation(reader=False, with_db=False, now=NOW)
        set_print_ini(inst, {("Company", "MyTel"): "",
                             ("Rpt_Opt", "PrinterOpt"): "1",
                             ("Rpt_Opt", "Sheet1Opt"): "1",
                             ("Rpt_Opt", "Sheet2Opt"): "0"})
        write_handoff(inst, [TITLES] + LINES)
        pdfs = os.path.join(inst.tmp, "pdf")
        os.makedirs(pdfs)
        env = dict(self.display.env, ORV_PRINT_DIR=pdfs, ORV_MSGBOX_LOG="")
        proc = inst.start("Invoxa", env)
        window = self.display.wait_window(proc, VOUCHER_CAPTION)
        self.display.settle(window, what="the voucher")

        holder = orve2e.hold_folder(self, os.path.join(inst.orvpath, "Ini"))
        dialog = self.open_print_dialog(proc, window)
        before = self.display.settle(dialog, what="the print dialog")
        click(self.display, dialog.wid, DIALOG_OK)
        # The dialog greys as its print starts waiting for the folder: from now on the program
        # takes no input until the wait ends.
        self.display.changed(dialog, before, "the print dialog waiting")
        click(self.display, window.wid, PHONE)
        self.display.run("xdotool", "type", TYPED)
        holder.stdin.close()
        inst.wait_for(lambda: os.listdir(pdfs), what="the first voucher printed")
        self.display.wait_gone(proc, DIALOG_CAPTION)
        self.assertEqual(print_ini(inst, "Company", "MyTel"), "", "stored before the text")

        # The next print stores what 自社名 holds.
        self.display.settle(window, what="the voucher again")
        dialog = self.open_print_dialog(proc, window)
        click(self.display, dialog.wid, DIALOG_OK)
        inst.wait_for(lambda: len(os.listdir(pdfs)) == 2, what="the second voucher printed")
        self.display.wait_gone(proc, DIALOG_CAPTION)
        self.assertEqual(print_ini(inst, "Company", "MyTel"), TYPED)
        self.assertEqual(self.box_ids("入力の取消"), [])
        inst.terminate(proc)


if __name__ == "__main__":
    unittest.main()

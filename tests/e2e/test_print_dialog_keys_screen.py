"""Keys on Qt's own print dialog over Main's label dialog, on a real X display with no print
folder (the printer's dialog is really shown): Esc pressed twice 100 ms apart closes the print
dialog and nothing more. The label dialog stays open with the rows chosen in it, and its 印刷
opens the print dialog again."""

import unittest

import orve2e
import xscreen

NOW = "20240501100000"
LABEL_CAPTION = " バーコード印刷"
PRINT_BUTTON = (510, 568)  # the middle of 印刷 in the label dialog's design


class PrintDialogKeysScreenTest(xscreen.ScreenTestCase):

    def new_window(self, proc, known):
        """Waits for a window of `proc` that is not one of `known`; its X id and caption."""
        found = orve2e.wait_until(lambda: self.display.windows_of(proc) - known,
                                  what="a new window")
        wid = min(found)
        return wid, self.display._name_of(wid)

    def focus_in(self, ids):
        orve2e.wait_until(lambda: self.focused() in [str(w).encode() for w in ids],
                          what="the focus in %r" % (ids,))

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_esc_twice_on_the_print_dialog_leaves_the_label_dialog_open(self):
        inst = self.installation(now=NOW)
        inst.add_base_data()
        main, window = self.start_shown(inst, "Main", orve2e.MAIN_CAPTION,
                                        {"ORV_MSGBOX_LOG": "", "ORV_PRINT_DIR": ""})
        for scan in ("[0]", "P001", "P001"):
            inst.scan(scan)
        orve2e.wait_until(lambda: inst.count("InpTB") == 2, what="two receipts")
        inst.scan("[N]")
        label = self.display.wait_window(main, LABEL_CAPTION)
        known = self.display.windows_of(main)
        inst.scan("[P]")  # 印刷, with the receipts' rows ticked
        printer, caption = self.new_window(main, known)
        self.assertNotEqual(caption, LABEL_CAPTION)
        self.focus_in([printer])
        self.display.run("xdotool", "key", "--delay", "100", "Escape", "Escape")
        orve2e.wait_until(lambda: printer not in self.display.windows_of(main),
                          what="the print dialog to close")
        # A click on 印刷 comes after the two presses: the label dialog opens the print dialog
        # again, unless the second Esc has closed it.
        x, y, _w, _h = label.rect
        self.display.run("xdotool", "mousemove", str(x + PRINT_BUTTON[0]),
                         str(y + PRINT_BUTTON[1]), "click", "1")
        orve2e.wait_until(lambda: (label.wid not in self.display.windows_of(main)
                                   or self.display.windows_of(main) - known),
                          what="the print dialog again, or the label dialog closed")
        self.assertIn(label.wid, self.display.windows_of(main),
                      "the second Esc closed the label dialog")
        again, caption = self.new_window(main, known)
        self.assertNotEqual(caption, LABEL_CAPTION)
        self.focus_in([again])
        self.display.key("Escape")
        orve2e.wait_until(lambda: again not in self.display.windows_of(main),
                          what="the print dialog to close")
        inst.scan("[T]")  # 戻る
        self.display.wait_gone(main, LABEL_CAPTION)
        self.assertEqual(inst.quit_main(main), 0)


if __name__ == "__main__":
    unittest.main()

"""A box shown while a program starts opens whole and on top of everything, the wait box
included, on a real X display with a window manager: with a business date later than today
Main's 日付エラー is the topmost window with nothing over it, one Enter dismisses it, it does not
show again, and Main's window follows. A line wider than a box may be breaks between its words,
never inside one."""

import unittest

import orve2e
import xscreen

NOW = "20240110093000"
LATER = "20240115"
WAIT_TITLE = "しばらくお待ち下さい"
DATE_TITLE = "日付エラー"
PORT_TITLE = "未設定"  # of 通信ポート(COM) 未設定; xdotool takes a pattern
# A reader's device named by four words of twenty like characters each, between full-width
# spaces: a box holds some thirty to forty such characters a line, so the port box's last line,
# 通信ポート「<the words>」がありません。, breaks into four lines, one word on each. Each character
# has a stroke from its top to its bottom, so a line of them is one run of inked rows.
WORDS = [c * 20 for c in "書換車込"]


def text_rows(shot):
    """The runs of rows of the window that hold dark ink (text): (first row, last row, leftmost
    column, rightmost column) of each."""
    _x, _y, w, h = shot.rect
    runs = []
    for y in range(h):
        dark = [x for x in range(w) if max(shot.pixel(x, y)) < 100]
        if not dark:
            continue
        if runs and runs[-1][1] == y - 1:
            first, _last, left, right = runs[-1]
            runs[-1] = (first, y, min(left, dark[0]), max(right, dark[-1]))
        else:
            runs.append((y, y, dark[0], dark[-1]))
    return runs


class StartupBoxScreenTest(xscreen.ScreenTestCase):

    def visible(self, title_part):
        return [int(w) for w in self.box_ids(title_part)]

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_date_error_at_start_is_on_top_and_shows_once(self):
        inst = self.installation(now=NOW)
        inst.add_base_data()
        inst.write_system_ini(inst.comm_keys, date=LATER)
        main = inst.start_main(dict(self.display.env, ORV_MSGBOX_LOG=""))

        box = orve2e.wait_until(lambda: self.visible(DATE_TITLE), what="the date box")[0]
        # Settled: the window manager has stacked the box and nothing moves above it.
        orve2e.wait_until(lambda: box in self.display.stacking(), what="the box managed")
        self.display.settle(xscreen.Window(box, self.display.geometry(box)), what="the box")
        stack = self.display.stacking()
        self.assertEqual(stack[-1], box, "the date box is not the topmost window")
        self.assertEqual(self.visible(WAIT_TITLE), [], "the wait box shows with the box")

        self.answer(DATE_TITLE, "Return")
        window = self.display.wait_window(main, orve2e.MAIN_CAPTION)
        self.display.settle(window)
        self.assertEqual(self.visible(DATE_TITLE), [], "the date box showed again")
        self.assertEqual(self.visible(WAIT_TITLE), [])
        self.assertIsNone(main.poll())
        inst.terminate(main)

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_a_line_wider_than_a_box_breaks_between_words(self):
        inst = self.installation(reader=False, comm={"CommDevice1": "\u3000".join(WORDS)})
        inst.add_base_data()
        main = inst.start_main(dict(self.display.env, ORV_MSGBOX_LOG=""))
        box = orve2e.wait_until(lambda: self.visible(PORT_TITLE), what="the port box")[0]
        orve2e.wait_until(lambda: self.display.geometry(box), what="the port box shown")
        window = xscreen.Window(box, self.display.geometry(box))
        shown = self.display.settle(window, what="the port box")
        repainted = self.display.refreshed(window)
        stale = xscreen.difference(shown, repainted)
        self.assertTrue(xscreen.only_caret(stale), "the box differs from its full repaint: %s, %s"
                        % (self.display.keep(shown, "shown"),
                           self.display.keep(repainted, "repainted")))
        # The box's three lines, then the last one broken into one line for each word (the
        # other two longer by the text around the words); all start at the text's left edge.
        rows = text_rows(repainted)
        left = min(r[2] for r in rows)
        lines = [r for r in rows if r[2] <= left + 2]
        rights = [line[3] for line in lines[3:]]
        if not (len(lines) == 3 + len(WORDS) and abs(rights[1] - rights[2]) <= 1 and
                rights[0] > rights[1] and rights[3] > rights[1]):
            self.fail("the words' line is not broken between the words: lines (rows, left, "
                      "right) %s in %s" % (lines, self.display.keep(repainted, "box")))
        self.answer(PORT_TITLE, "Return")
        inst.terminate(main)


if __name__ == "__main__":
    unittest.main()

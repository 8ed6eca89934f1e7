"""Master's products page on a real display while 更新 waits for the data file that another
program holds: once 「更新の確認」 is answered はい the window shows itself busy (grey) and no
longer shows the closed question anywhere, and when the wait has run out it shows what a full
repaint shows. A row clicked and 削除 clicked while 更新 waits act once it is over, on the row
clicked: 「削除の確認」 names that row's product, not the one edited."""

import unittest

import orve2e
import xscreen
from test_master_window_screen import cyan_bands

DELETE = (536, 460)   # 削除 on the products page
NAME_X = 250          # the 商品名 column


def same_share(a, b, rect):
    """The share of the points of `rect` (x, y, w, h, on the screen) that two grabs agree on."""
    x0, y0, w, h = rect
    same = sum(1 for y in range(y0, y0 + h, 2) for x in range(x0, x0 + w, 2)
               if a.image.pixel(x, y) == b.image.pixel(x, y))
    return same / float(len(range(0, h, 2)) * len(range(0, w, 2)))


def free(shot):
    """True when Master's window shows itself free: the page's comment beside its title (入出荷
    ／在庫管理する「取扱商品」を登録します。) is drawn black; a busy window draws it grey."""
    _x, _y, w, h = shot.rect
    ink = sum(1 for y in range(12, min(44, h)) for x in range(320, min(620, w))
              if max(shot.pixel(x, y)) < 64)
    return ink > 100


@unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
class MasterBusyScreenTest(xscreen.ScreenTestCase):

    def test_the_window_is_grey_and_repainted_while_the_update_waits(self):
        inst = self.installation()
        inst.add_product("P1", "品一")
        master, window = self.start_shown(inst, "Master", orve2e.MASTER_CAPTION,
                                          {"ORV_MSGBOX_LOG": ""})  # the boxes are shown
        inst.scan("P1")
        inst.scan("{N}ew{TAB}")
        idle = self.display.settle(window, accept=free, what="the edited list")
        with inst.held_by_another_program(
                "BEGIN IMMEDIATE", "UPDATE Master SET Name = Name WHERE Code = 'P1'"):
            inst.scan("[I]")
            box = int(self.wait_box("更新の確認")[0])
            orve2e.wait_until(lambda: self.display.geometry(box), what="the question shown")
            question = self.display.settle(xscreen.Window(box, self.display.geometry(box)),
                                           what="the question")
            self.answer("更新の確認", "y")
            waiting = self.display.settle(window, accept=lambda s: not free(s),
                                          what="the window busy")
            self.assertFalse(self.box_ids("更新エラー"), "the wait ended too soon")
            if same_share(question, waiting, question.rect) > 0.5:
                self.fail("the closed question still shows: %s, %s"
                          % (self.display.keep(question, "question"),
                             self.display.keep(waiting, "waiting")))
            self.answer("更新エラー", "Return")
        self.display.assert_repainted(self, window, waiting, "the refused update",
                                      ready=free)
        self.assertEqual(inst.query("SELECT Name FROM Master"), [("品一",)])
        self.assertIsNone(master.poll(), "Master ended")
        master.terminate()
        inst.wait_exit(master)

    def click(self, window, x, y):
        wx, wy, _w, _h = self.display.geometry(window.wid)
        self.display.run("xdotool", "mousemove", str(wx + x), str(wy + y), "click", "1")

    def current_row(self, window, code, before):
        """Finds `code` in the list (a scan, as the reader does): the window's shot and the
        current row's band (y0, y1)."""
        self.inst.scan(code)
        shot = self.display.changed(window, before, code + " current",
                                    lambda s: len(cyan_bands(s)) == 1)
        return shot, cyan_bands(shot)[0]

    def test_a_row_and_delete_clicked_while_the_update_waits_act_on_that_row(self):
        self.inst = inst = self.installation(answers=["yes", "ok", "no"])
        for n in range(1, 15):
            inst.add_product("P%03d" % n, "品%d" % n)
        inst.set_stock({"P%03d" % n: "1" for n in range(1, 15)})
        master, window = self.start_shown(inst, "Master", orve2e.MASTER_CAPTION)
        inst.scan("P*")
        shot = self.display.settle(window, accept=free, what="the list")
        shot, below = self.current_row(window, "P011", shot)
        shot, band = self.current_row(window, "P010", shot)
        pitch = below[0] - band[0]
        inst.scan("{N}ew{TAB}")  # P010's name edited
        self.display.changed(window, shot, "the edited name", free)
        with inst.held_by_another_program(
                "BEGIN IMMEDIATE", "UPDATE Master SET Name = Name WHERE Code = 'P001'"):
            inst.scan("[I]")  # 更新, はい
            # Busy at once (one shot: the wait is short).
            orve2e.wait_until(lambda: not free(self.display.shot(window)), what="the window busy")
            self.click(window, NAME_X, (band[0] + band[1]) // 2 + 2 * pitch)  # P012
            self.click(window, *DELETE)
            self.assertFalse(free(self.display.shot(window)), "the wait ended too soon")
        try:
            inst.wait_for(lambda: len(inst.boxes()) >= 3, what="the deletion's question")
        except TimeoutError:
            self.fail("the boxes: %s" % [(b["title"], b["text"]) for b in inst.boxes()])
        boxes = inst.boxes()
        self.assertEqual([b["title"] for b in boxes], ["更新の確認", "更新の完了", "削除の確認"])
        self.assertIn("「 P012 」", boxes[2]["text"])
        self.assertEqual(inst.query("SELECT Name FROM Master WHERE Code = 'P010'"), [("New",)])
        self.assertEqual(inst.count("Master"), 14)  # answered いいえ: nothing deleted
        self.assertIsNone(master.poll(), "Master ended")
        master.terminate()
        inst.wait_exit(master)


if __name__ == "__main__":
    unittest.main()

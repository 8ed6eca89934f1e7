"""Grids on a real X display: Tab leaves an empty grid for the next control, and Master's
product list shows all its columns, 印刷 included, without scrolling, a JAN code whole and
units of six characters whole; Invoxa's grid shows handed-over units longer than its cell
takes typed whole."""

import os
import unittest

import orve2e
import xscreen
from test_invoxa import TITLES, write_handoff

FOCUS = (0, 255, 255)  # the colour of the field or button that has the focus
ROW = (192, 192, 192)  # the current row of a grid without the focus
UNITS = ["ケース箱箱箱", "ｹｰｽ箱𠮷ﾎ"]  # six characters, what a product's unit takes
VOUCHER_CAPTION = " 「伝票」 印刷"


def cyan_pixels(shot):
    return shot.image.count_colour(shot.rect, FOCUS)


def current_row(shot):
    """The window rows (y) of the grid's current row: mostly the current-row grey."""
    x, y, w, h = shot.rect
    return [yy for yy in range(h) if shot.image.count_colour((x, y + yy, w, 1), ROW) > w // 3]


def band_of(shot, colour):
    """The grid row painted in `colour`: its top window row, its height and its left edge."""
    x, y, w, h = shot.rect
    band = [yy for yy in range(h) if shot.image.count_colour((x, y + yy, w, 1), colour) > w // 3]
    if not band:
        return None
    top, height = band[0], band[-1] - band[0] + 1
    return top, height, next(xx for xx in range(w) if shot.pixel(xx, top + height // 2) == colour)


def add_unit_products(inst, prefix, **cols):
    """A product for each of UNITS, named as its unit, without the figures `cols` empty."""
    for n, unit in enumerate(UNITS):
        inst.add_product("%s%d" % (prefix, n + 1), unit, Unit=unit, **cols)


def ink_runs(shot, y0, y1, from_x, gap=12):
    """The runs of dark pixels in window rows y0..y1 - 1 from x = from_x on, as (first, last)
    x; a gap of `gap` pixels ends a run (the gap between two digits is a pixel or two)."""
    runs, first, last = [], None, None
    for xx in range(from_x, shot.rect[2]):
        if any(sum(shot.pixel(xx, yy)) < 300 for yy in range(y0, y1)):
            if first is None:
                first = xx
            last = xx
        elif last is not None and xx - last > gap:
            runs.append((first, last))
            first = last = None
    if first is not None:
        runs.append((first, last))
    return runs


def ink_run(shot, y0, y1, from_x):
    """The first run of ink in those rows from x = from_x on, or (None, None)."""
    runs = ink_runs(shot, y0, y1, from_x)
    return runs[0] if runs else (None, None)


def ink_words(shot, y0, y1):
    """The runs of ink in window rows y0..y1 - 1 across the window, runs closer than the gap
    between two characters of a caption joined, as (first, last) x."""
    return ink_runs(shot, y0, y1, 0, gap=4)


def dark_pixels(shot, rows, from_x):
    """Pixels of ink (dark) in those window rows from x = from_x to the right edge."""
    return sum(1 for yy in rows for xx in range(from_x, shot.rect[2])
               if sum(shot.pixel(xx, yy)) < 200)


class GridScreenTest(xscreen.ScreenTestCase):

    def settled_change(self, window, before, what):
        """The window's shot once it has changed from `before` and settled."""
        return self.display.settle(
            window, accept=lambda s: not xscreen.only_caret(xscreen.difference(before, s)),
            what="the window after " + what)

    def start(self, inst, program, caption):
        """The program started on the display: the process, its window and its settled shot."""
        proc, window = self.start_shown(inst, program, caption)
        return proc, window, self.display.settle(window)

    @staticmethod
    def quit_master(inst, master):
        """Ends Master the user's way, as Main ends: 終了します, then 終了 in its dialog."""
        return inst.quit_main(master)

    def assert_units_whole(self, shot, top, height, left, unit_run, units=UNITS, rules=False,
                           name_run=1):
        """Rows of `height` from window row `top` on, one for each of `units`, each naming its
        product by the unit's text: the ink of run `unit_run` of the row (from x = left on) is as wide as
        that of run `name_run`, the name in its wide column. With `rules`, the grid's dark
        column rules (runs of one or two pixels) are left out of the runs."""
        where = self.display.keep(shot, "units")
        for n, unit in enumerate(units):
            y0 = top + n * height + 2
            runs = ink_runs(shot, y0, y0 + height - 4, left, gap=6)
            if rules:
                runs = [r for r in runs if r[1] - r[0] > 1]
            self.assertGreaterEqual(len(runs), 3, "the ink of the row of %s: %s" % (unit, where))
            name = runs[name_run][1] - runs[name_run][0] + 1
            shown = runs[unit_run][1] - runs[unit_run][0] + 1
            self.assertLessEqual(abs(shown - name), 1,
                                 "the unit %s is %d px of ink, as a name %d: %s"
                                 % (unit, shown, name, where))

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_tab_leaves_an_empty_list_grid(self):
        inst = self.installation()
        inst.add_base_data()
        main, window, shot = self.start(inst, "Main", orve2e.MAIN_CAPTION)
        inst.scan("[3]")
        shot = self.settled_change(window, shot, "page 3")
        # 一覧印刷 on the empty list gives a box; then a click puts the focus into the grid,
        # in the middle of the window.
        inst.scan("[F]")
        inst.wait_box("一覧印刷")
        shot = self.display.settle(window)
        x, y, w, h = window.rect
        self.display.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
        shot = self.settled_change(window, shot, "the click into the grid")
        self.assertEqual(cyan_pixels(shot), 0, "the code box has lost the focus")
        # Tab and Shift+Tab each show the focus on the next or previous control.
        self.display.run("xdotool", "key", "Tab")
        shot = self.display.assert_repainted(self, window, shot, "Tab from the grid")
        self.display.run("xdotool", "key", "shift+Tab")
        shot = self.settled_change(window, shot, "Shift+Tab back into the grid")
        self.display.run("xdotool", "key", "shift+Tab")
        self.display.assert_repainted(self, window, shot, "Shift+Tab from the grid")
        self.assertEqual(inst.quit_main(main), 0)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_product_list_shows_every_column(self):
        inst = self.installation()
        master, window, shot = self.start(inst, "Master", orve2e.MASTER_CAPTION)
        # The design's entry row is the current row (grey) and its print box, the last column,
        # is ticked: the tick stands in the right half of that row, with no scrolling.
        band = current_row(shot)
        self.assertTrue(band, "no current row in the list")
        self.assertGreater(dark_pixels(shot, band, shot.rect[2] // 2), 10,
                           "the ticked print box is not in view: " + self.display.keep(shot, "list"))
        self.assertEqual(self.quit_master(inst, master), 0)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_product_list_shows_a_jan_code_whole(self):
        # A JAN code in the first row and a ten-digit code under it, both without a name, above
        # the entry row (the current one, grey): each code's ink is the first run of ink in its
        # row. Cut at its column's edge the JAN code is hardly wider than the ten digits;
        # whole, 13 / 10 of it.
        inst = self.installation()
        inst.add_product("4901234567894", "")
        inst.add_product("5901234567", "")
        master, window, shot = self.start(inst, "Master", orve2e.MASTER_CAPTION)
        inst.scan("*")
        shot = self.settled_change(window, shot, "the search")
        band = current_row(shot)
        self.assertTrue(band, "no current row in the list")
        top, height = band[0], band[-1] - band[0] + 1
        grey = next(xx for xx in range(shot.rect[2]) if shot.pixel(xx, top + height // 2) == ROW)
        jan = ink_run(shot, top - 2 * height + 2, top - height - 2, grey)
        ten = ink_run(shot, top - height + 2, top - 2, grey)
        where = self.display.keep(shot, "jan-code")
        self.assertIsNotNone(jan[0], "no code in the first row: " + where)
        self.assertIsNotNone(ten[0], "no code in the second row: " + where)
        self.assertLess(abs(jan[0] - ten[0]), 3, "the codes start at one place: " + where)
        jan_width, ten_width = jan[1] - jan[0] + 1, ten[1] - ten[0] + 1
        self.assertGreater(jan_width, ten_width * 1.2,
                           "the JAN code is %d px of ink, ten digits %d: %s"
                           % (jan_width, ten_width, where))
        self.assertEqual(self.quit_master(inst, master), 0)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_product_list_shows_units_whole(self):
        # Two products above the entry row, each with its unit of six characters also as its
        # name and no figures between them: in each row the ink of the code, the name and the
        # unit, in this order. Whole, the unit takes as much ink as the same text in the wide
        # name column; cut at its column's edge, less.
        inst = self.installation()
        add_unit_products(inst, "P", NyuSuu="", NyuPrice="", SyuSuu="", SyuPrice="", Stock="")
        master, window, shot = self.start(inst, "Master", orve2e.MASTER_CAPTION)
        inst.scan("*")
        shot = self.display.assert_repainted(self, window, shot, "the search")
        entry = band_of(shot, ROW)
        self.assertTrue(entry, "no current row in the list")
        top, height, left = entry
        self.assert_units_whole(shot, top - len(UNITS) * height, height, left, 2)
        self.assertEqual(self.quit_master(inst, master), 0)

    @unittest.skipUnless(orve2e.built_program("Master"), "Master is not built")
    def test_product_list_of_four_digit_rows_shows_the_marked_print_caption_whole(self):
        # 1,001 products: after the search the row numbers take four digits and the scroll
        # bar shows. The last caption, 印刷, is then 「▽ 印刷」: the 印刷 in it is as much ink
        # as the plain caption at start, and the mark stands just before it. Cut at the grid's
        # visible edge, 刷 or all of 印刷 is missing.
        inst = self.installation(answers=["yes"])  # the question before a list of 1,001
        con = inst.connect()
        with con:
            con.executemany("INSERT INTO Master (Code, Name, NyuSuu, NyuPrice, SyuSuu, SyuPrice, "
                            "Unit, Stock) VALUES (?, '品', '1', '100', '1', '150', '個', '0')",
                            (("P%04d" % i,) for i in range(1001)))
        con.close()
        master, window, shot = self.start(inst, "Master", orve2e.MASTER_CAPTION)
        entry = band_of(shot, ROW)  # the entry row, just under the captions at start
        self.assertTrue(entry, "no current row in the list")
        top, height, _ = entry
        captions = (top - height + 2, top - 2)
        plain = ink_words(shot, *captions)[-1]  # 印刷, the last caption, at start
        inst.scan("*")
        inst.wait_box("表示の確認")
        shot = self.display.assert_repainted(self, window, shot, "the search")
        words = ink_words(shot, *captions)
        where = self.display.keep(shot, "marked-captions")
        width = plain[1] - plain[0]
        # The last word of ink is 印刷, or the scroll bar's arrow just after it.
        found = [i for i in range(max(len(words) - 2, 1), len(words))
                 if abs(words[i][1] - words[i][0] - width) <= 1]
        self.assertTrue(found, "印刷 (%d px at start) not whole in the captions %s: %s"
                        % (width + 1, words, where))
        mark = words[found[0] - 1]
        self.assertTrue(3 <= mark[1] - mark[0] < width // 2,
                        "no mark just before 印刷 in %s: %s" % (words, where))
        self.assertEqual(self.quit_master(inst, master), 0)

    @unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
    def test_stock_list_shows_units_whole(self):
        # Two products listed in stock, each with its unit of six characters also as its name:
        # the first row is the current one (cyan), the second under it. Each row's ink runs
        # from the code over the name and the figures to the unit and the minimum stock, the
        # last; whole, the unit takes as much ink as the same text in the wide name column.
        inst = self.installation()
        inst.add_base_data()
        add_unit_products(inst, "Q", NyuPrice="", SyuPrice="", Stock="")
        inst.set_stock({"Q1": "5", "Q2": "5"})
        main, window, shot = self.start(inst, "Main", orve2e.MAIN_CAPTION)
        inst.scan("[2]")
        shot = self.settled_change(window, shot, "page 2")
        inst.scan("*")
        shot = self.display.assert_repainted(self, window, shot, "the search")
        first = band_of(shot, FOCUS)
        self.assertTrue(first, "no current row in the list")
        top, height, left = first
        self.assert_units_whole(shot, top, height, left, -2)
        self.assertEqual(inst.quit_main(main), 0)

    @unittest.skipUnless(orve2e.built_program("Invoxa"), "Invoxa is not built")
    def test_voucher_grid_shows_handed_over_units_whole(self):
        # Two lines handed over, each with a unit longer than the six bytes its cell takes
        # typed, also as its name, and no figures: in each row the ink of the name and the
        # unit, in this order. Whole, the unit takes as much ink as the same text in the
        # wide name column; cut to six bytes (カートン once showed as カート), less.
        units = ["ケース入り大箱箱", "カートン"]
        inst = self.installation(reader=False, with_db=False, now="20260105093000")
        write_handoff(inst, [TITLES] + [["P%d" % n, unit, "", "", unit, "", "", ""]
                                        for n, unit in enumerate(units)])
        # A click into the grid shows its current row, the first, in cyan from the name on (the
        # active cell, the code, is not painted).
        script = os.path.join(inst.tmp, "script.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("click Spr_Print\n")
        proc = inst.start("Invoxa", dict(self.display.env, ORV_UI_SCRIPT=script))
        window = self.display.wait_window(proc, VOUCHER_CAPTION)
        self.display.settle(window, accept=lambda s: band_of(s, FOCUS), what="the current row")
        shot = self.display.assert_repainted(self, window, self.display.settle(window),
                                             "the click into the grid", changes=False)
        top, height, left = band_of(shot, FOCUS)
        self.assert_units_whole(shot, top, height, left, 1, units, rules=True, name_run=0)
        inst.terminate(proc)


if __name__ == "__main__":
    unittest.main()

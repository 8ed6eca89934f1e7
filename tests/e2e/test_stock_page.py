"""The stock page's refusals, driven by scans: an unknown code, a product the filters hide,
printing an empty list, and the question before a long list."""

import unittest

import mainrun
import orve2e

PRODUCTS_TITLE = "取扱商品 未登録エラー"


@unittest.skipUnless(orve2e.built_program("Main"), "Main is not built")
class StockPageTest(mainrun.MainRunTest):

    def start(self, answers=None, extra_products=0):
        self.inst = orve2e.Installation(answers=answers)
        inst = self.inst
        inst.add_base_data()  # P001 with stock "0"
        inst.add_product("P002", "在庫あり")
        con = inst.connect()
        with con:
            con.execute("UPDATE ZaikoTB SET ZaikoSuu='5' WHERE Code='P002'")
            for i in range(extra_products):
                code = "Q%05d" % i
                con.execute("INSERT INTO Master (Code, Name, NyuPrice, SyuPrice, Stock) "
                            "VALUES (?, 'x', '1', '1', '0')", (code,))
                con.execute("INSERT INTO ZaikoTB (Code, ZaikoSuu, KuriSuu) VALUES (?, '3', '0')",
                            (code,))
        con.close()
        self.run_main()
        inst.scan("[2]")

    def test_refusals(self):
        self.start()
        inst = self.inst
        inst.scan("[F]")  # nothing listed yet
        box = inst.wait_box("一覧印刷")
        self.assertEqual(box["icon"], "critical")
        self.assertTrue(box["text"].startswith("印刷する情報がありません。"))

        inst.scan("NOSUCH'1")
        box = inst.wait_box(PRODUCTS_TITLE)
        self.assertEqual(box["text"],
                         "入力された コード 「 NOSUCH'1 」 は\r\n「取扱商品」 に登録されていません。"
                         "\r\n\r\n登録されているコードを入力して下さい。　　　")

        inst.scan("P001")  # stock "0" is hidden while the zero box is clear
        box = inst.wait_box(" 在庫数 非該当")
        self.assertEqual(box["icon"], "exclamation")
        self.assertIn("入力された コード 「 P001 」 は\r\n表示条件の\r\n", box["text"])

        inst.scan("P002")  # listed: printing is no longer refused
        inst.scan("[F]")
        inst.scan("[T]")  # back from the print dialog
        inst.scan("[D]")  # tick the zero box: P001 is listed too
        inst.scan("P001")
        inst.scan("[F]")
        inst.scan("[T]")
        inst.scan("XYZ")
        inst.wait_for(lambda: len(inst.boxes()) == 4, what="the last box")
        titles = [b["title"] for b in inst.boxes()]
        self.assertEqual(titles, ["一覧印刷", PRODUCTS_TITLE, " 在庫数 非該当", PRODUCTS_TITLE])

    def test_long_list_asks_first(self):
        self.start(answers=["no"], extra_products=1000)
        inst = self.inst
        inst.scan("*")  # 1,001 products with stock
        box = inst.wait_box("表示の確認")
        self.assertEqual(box["buttons"], "yesno")
        self.assertIn("（検索結果： 1001 件）", box["text"])
        self.assertEqual(box["answer"], "no")
        inst.scan("[F]")  # nothing was listed
        inst.wait_box("一覧印刷")


if __name__ == "__main__":
    unittest.main()

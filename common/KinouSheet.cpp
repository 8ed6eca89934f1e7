/*
 * Builds the six function-barcode groups and prints each chosen group as one page on the label
 * control. build() fills a Table from the caller's Texts and fixed code lists. Every group has 35
 * or 26 cells in reading order, so cell k lands in column k % 7 and sheet line k / 7, and blank
 * items keep a cell empty. print() walks the table group by group, drawing the title, each symbol
 * and its caption, and returns false at the first failed control call.
 */
#include "common/KinouSheet.h"

#include "common/LabelLayout.h"
#include "labeljet/CLabeljetCtrl.h"

namespace {

using Item = KinouCodeItem;

// Appended to a header before first15 cuts the pair to 15 characters, so a short header is filled
// out from this text and the next caption part always starts at the same character position.
const QString P = QStringLiteral("　（すべて）　　　　　　　　　");
// Fifteen U+3000 characters, used like P: padding that first15 cuts back to exactly 15 characters.
const QString S = QString(15, QChar(0x3000));
// An item with empty data and caption. print draws nothing for it but still moves on to the next
// cell.
const Item blank{};

QString first15(const QString& t) { return LabelLayout::left(t, 15); }

KinouCodeList list(QList<Item> items) {
    return {static_cast<short>(items.size()), std::move(items)};
}

// Five runs of seven items. The runs are the sheet lines, so inserting or removing an item shifts
// every later cell to another column or line.
QList<Item> group0(const KinouSheet::Texts& t) {
    return {{"[0]", t.mainTab[0] + " 登録"},
            {"[1]", t.mainTab[1] + " 登録"},
            blank,
            {"[2]", t.mainTab[2] + " 登録"},
            blank,
            {"[3]", t.mainTab[3] + " 一覧"},
            {"[4]", t.mainTab[4] + " 一覧"},
            {"[A]", first15(t.inHyou2 + P) + "標準情報"},
            {"[B]", first15(t.inHyou3 + P) + "詳細情報"},
            {"[C]", first15(t.inHyou9 + P) + "最低在庫数未満のみ表示"},
            {"[D]", first15("商品で集計して表示" + S) + "在庫数０も表示"},
            {"[E]", "検索"},
            {"[F]", "一覧印刷"},
            {"[G]", "伝票印刷"},
            {"{TAB}", "Ｔａｂ"},
            {"{*}", "＊"},
            {"{ENTER}", "Ｅｎｔｅｒ"},
            {"{UP}", "↑"},
            {"{DOWN}", "↓"},
            {"{LEFT}", "←"},
            {"{RIGHT}", "→"},
            blank,
            {"[I]", "更新"},
            {"[J]", "削除"},
            blank,
            {"[L]", "１枚印刷"},
            {"[M]", "数量分印刷"},
            {"[N]", "バーコード印刷"},
            {"[O]", "【基本情報 登録】 の起動"},
            {"[P]", "決定（印刷）"},
            {"[Q]", "履歴の保存"},
            {"[S]", "履歴の読込"},
            blank,
            {"[T]", "戻る"},
            {"[U]", "終了します"}};
}

// Has the same 35-cell shape as group0. The [N] caption is longer than 15 characters, so print
// puts its first 15 on one line and the rest on a second line.
QList<Item> group1(const KinouSheet::Texts& t) {
    return {{"[0]", t.masTab[0] + "登録"},
            {"[1]", t.masTab[1] + "登録"},
            blank,
            {"[2]", t.masTab[2] + "登録"},
            {"[3]", t.masTab[3] + "登録"},
            blank,
            {"[4]", t.masTab[4] + "設定"},
            blank,
            {"[B]", "バージョン"},
            blank,
            {"[E]", "元商品検索"},
            blank,
            {"[F]", t.kansei},
            {"[G]", t.masTab[1]},
            {"{TAB}", "Ｔａｂ"},
            {"{*}", "＊"},
            {"{ENTER}", "Ｅｎｔｅｒ"},
            {"{UP}", "↑"},
            {"{DOWN}", "↓"},
            {"{LEFT}", "←"},
            {"{RIGHT}", "→"},
            {"[H]", "関連付け"},
            {"[I]", "更新"},
            {"[J]", "削除"},
            blank,
            {"[E]", "検索"},
            {"[M]", "商品の関連付け"},
            {"[N]", "バーコード印刷　　　　　　　　機能バーコード印刷"},
            {"[O]", "【ミルカＱＺ】 の起動"},
            {"[P]", "決定（印刷）"},
            blank,
            {"[S]", "ファイル管理"},
            blank,
            {"[T]", "戻る"},
            {"[U]", "終了します"}};
}

// Written five to a source line but printed seven to a sheet line. The three blanks before {?} put
// {?} and {_} in the last two cells.
QList<Item> group2() {
    return {{"{!}", "！"}, {"{\"}", "\""}, {"{#}", "＃"}, {"{$}", "＄"},       {"{%}", "％"},
            {"{&}", "＆"}, {"{'}", "’"},   {"{(}", "（"}, {"{)}", "）"},       {"{~}", "～"},
            {"{-}", "－"}, {"{=}", "＝"},  {"{|}", "｜"}, {"{\\}", "￥"},      {"{`}", "‘"},
            {"{@}", "＠"}, {"{[}", "［"},  {"{]}", "］"}, {"{;}", "；"},       {"{:}", "："},
            blank,         {"{+}", "＋"},  {"{*}", "＊"}, {"{,}", "，"},       {"{.}", "．"},
            {"{/}", "／"}, {"{<}", "＜"},  {"{>}", "＞"}, {"{ESC}", "Ｅｓｃ"}, {"{TAB}", "Ｔａｂ"},
            blank,         blank,          blank,         {"{?}", "？"},       {"{_}", "＿"}};
}

// Blanks hold places so each key keeps its column; {+} and {ENTER} each appear twice.
QList<Item> group3() {
    return {{"{ESC}", "Ｅｓｃ"},
            {"{BS}", "ＢａｃｋＳｐａｃｅ"},
            {"{NUMLOCK}", "Ｎｕｍ　Ｌｏｃｋ"},
            blank,
            {"{/}", "／"},
            {"{*}", "＊"},
            {"{-}", "－"},
            {"{INSERT}", "Ｉｎｓｅｒｔ"},
            {"{HOME}", "Ｈｏｍｅ"},
            {"{PGUP}", "Ｐａｇｅ　Ｕｐ"},
            {"{7}", "７"},
            {"{8}", "８"},
            {"{9}", "９"},
            {"{+}", "＋"},
            {"{DEL}", "Ｄｅｌｅｔｅ"},
            {"{END}", "Ｅｎｄ"},
            {"{PGDN}", "Ｐａｇｅ　Ｄｏｗｎ"},
            {"{4}", "４"},
            {"{5}", "５"},
            {"{6}", "６"},
            {"{+}", "＋"},
            blank,
            {"{UP}", "↑"},
            blank,
            {"{1}", "１"},
            {"{2}", "２"},
            {"{3}", "３"},
            {"{ENTER}", "Ｅｎｔｅｒ"},
            {"{LEFT}", "←"},
            {"{DOWN}", "↓"},
            {"{RIGHT}", "→"},
            blank,
            {"{0}", "０"},
            {"{.}", "．（ピリオド）"},
            {"{ENTER}", "Ｅｎｔｅｒ"}};
}

// Builds 26 items for k = 0..25: the code is first + k in braces and the caption the single
// character wide + k. With first u'a', k = 2 gives the code {c}.
QList<Item> letters(char16_t first, char16_t wide) {
    QList<Item> items;
    for (char16_t k = 0; k < 26; ++k)
        items.append({QStringLiteral("{%1}").arg(QChar(first + k)), QString(QChar(wide + k))});
    return items;
}

}  // namespace

KinouSheet::Table KinouSheet::build(const Texts& texts) {
    return {list(group0(texts)), list(group1(texts)),         list(group2()),
            list(group3()),      list(letters(u'a', 0xFF41)), list(letters(u'A', 0xFF21))};
}

// `group` must be 0 to 5, because it indexes the name table unchecked.
QString KinouSheet::groupName(int group) {
    static const char* const names[6] = {"【 ミルカＱＺ 】 操作キー",
                                         "【 基本情報 登録 】 操作キー",
                                         "特殊記号キー (左部分)",
                                         "機能テンキー (右部分)",
                                         "英小文字キー",
                                         "英大文字キー"};
    return QString::fromUtf8(names[group]);
}

QString KinouSheet::pageTitle(int group) {
    return group < 2 ? groupName(group) : QStringLiteral("《 %1 》").arg(groupName(group));
}

// Each chosen group becomes one StartPage/EndPage pair. A failure returns at once, without ending
// the page it was on.
bool KinouSheet::print(CLabeljetCtrl& ctl, const Table& table, const bool chosen[6], double x,
                       double y) {
    // Orientation 1 uses the device offsets as they are; any other value swaps them, as
    // LabelLayout::Printer::of does.
    const int o = static_cast<int>(ctl.Orientation());
    const double offX = o == 1 ? ctl.OffsetX() : ctl.OffsetY();
    const double offY = o == 1 ? ctl.OffsetY() : ctl.OffsetX();
    const double dpiX = ctl.PrintQuality(), dpiY = ctl.YResolution();
    using L = LabelLayout;
    // Symbols are 15 mm high. At 600 dpi, 15 * 600 / 25.4 = 354.33, which R turns into 355.
    ctl.setBarheight(L::R(15 * dpiY / 25.4));
    // An empty text counts as printed without calling the control.
    auto text = [&](int px, int py, const QString& t) {
        ctl.setXpos(px);
        ctl.setYpos(py);
        return t.isEmpty() || ctl.TextPrt(t) > 0;
    };
    for (int g = 0; g < 6; ++g) {
        if (!chosen[g]) continue;
        if (ctl.StartPage() != 1) return false;
        if (!text(L::R((x + 136) * dpiX / 25.4 - offX), L::R((y - 12) * dpiY / 25.4 - offY),
                  pageTitle(g)))
            return false;
        const KinouCodeList& group = table[static_cast<size_t>(g)];
        // Draws at most 35 cells per page. Cells are 39.5 mm apart across and 40 mm apart down.
        for (int k = 0; k < group.count && k < 35; ++k) {
            const KinouCodeItem& item = group.items[k];
            const int px = L::R((x + 39.5 * (k % 7)) * dpiX / 25.4 - offX);
            const int py = L::R((y + 40 * (k / 7)) * dpiY / 25.4 - offY);
            ctl.setYpos(py);
            ctl.setXpos(px);
            // A blank cell skips the control and counts as success. Any other nonzero return ends
            // the print.
            const long rc = item.data.isEmpty() ? 0 : ctl.Labeljet(item.data);
            if (rc != 0) return false;
            const int cx = L::R(px);
            // left counts a surrogate pair as one character, so a size difference means the
            // caption was cut. A long caption then takes two lines, 10 mm and 5 mm above the
            // symbol; the second holds at most 30 more UTF-16 units.
            const QString first = L::left(item.caption, 15);
            if (first.size() < item.caption.size()) {
                if (!text(cx, L::R(py - 10 * dpiY / 25.4), first) ||
                    !text(cx, L::R(py - 5 * dpiY / 25.4), item.caption.mid(first.size(), 30)))
                    return false;
            } else if (!text(cx, L::R(py - 5 * dpiY / 25.4), item.caption)) {
                return false;
            }
        }
        if (ctl.EndPage() != 1) return false;
    }
    return true;
}

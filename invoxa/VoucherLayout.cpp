/*
 * Fills a voucher layout's labels from a screen snapshot and prints them. Labels are kept by name,
 * then by index, and a lookup of an element the layout lacks raises a subscript error.
 * SetStartData fills the header and mirrors it into the lower copy's labels. SetData writes one
 * page of item cells, SetEndData writes the totals, Print_Out draws the page and Data_Clear
 * empties the cells for the next page. Because closeLines moves and hides labels, a layout's state
 * changes during a run.
 */
#include "invoxa/VoucherLayout.h"

#include "common/Printer_Properties.h"
#include "platform/OrvError.h"

namespace {

const QString kRptLabel = QStringLiteral("RptLabel");
const QString kKotei = QStringLiteral("RptLabelKotei");

// Grid column of each item column group, and the item series of the two copies.
constexpr int kGroupColumn[8] = {1, 2, 4, 5, 3, 7, 8, 8};
// An item cell's index is series + 10 * group + row: row 3 of group 2 is 323 in the upper copy and
// 123 in the lower one.
constexpr int kUpperItems = 300;
constexpr int kLowerItems = 100;

// Every value prints within its box: smaller where it must, never below this size. Below it a
// number (quantity, unit price, amount, total) shows as the screen's （桁落ち） and a text keeps
// what fits of its beginning.
constexpr double kFloor = 6;
// Groups 2, 4 and 5 (grid columns 4, 3 and 7 by kGroupColumn) print through the number fit.
bool isNumberGroup(int c) { return c == 2 || c == 4 || c == 5; }
void printNumber(const LayoutLabel& label) {
    PrintLabelCaption(FitLabelCaption(label, kFloor, QStringLiteral("（桁落ち）")), true);
}
void printText(const LayoutLabel& label) { PrintLabelCaption(FitLabelText(label, kFloor), true); }
// A code (the item's, the customer's) and a unit are never cut: they shrink as far as they must.
void printWhole(const LayoutLabel& label) { PrintLabelCaption(FitLabelWhole(label), true); }
// Groups 0 and 3 (grid columns 1 and 5) are printed whole, never cut.
bool isWholeGroup(int c) { return c == 0 || c == 3; }

// mid() clamps to the text, so address lines past a short address come out empty, which closeLines
// relies on.
QString piece(const QString& text, int from, int count) { return text.mid(from, count); }

}  // namespace

VoucherLayout::VoucherLayout(Spec spec) : m_spec(std::move(spec)) {}
VoucherLayout::~VoucherLayout() = default;

// operator[] creates the name's table on first use; a second label at the same index replaces the
// first.
void VoucherLayout::addLabel(const QString& name, int index, const LayoutLabel& label) {
    m_labels[name][index] = label;
}

void VoucherLayout::addLine(int index, const LayoutLine& line) { m_lines[index] = line; }

// An unknown name or index leaves the tables as they are.
void VoucherLayout::removeLabel(const QString& name, int index) {
    const auto found = m_labels.find(name);
    if (found != m_labels.end()) found->second.erase(index);
}

void VoucherLayout::removeLine(int index) { m_lines.erase(index); }

bool VoucherLayout::hasLabel(const QString& name, int index) const {
    const auto found = m_labels.find(name);
    return found != m_labels.end() && found->second.count(index) > 0;
}

LayoutLabel& VoucherLayout::label(const QString& name, int index) {
    const auto found = m_labels.find(name);
    // The presence check comes before at(), so a missing name or index takes the subscript error
    // path.
    if (found == m_labels.end() || !found->second.count(index)) raiseSubscriptError();
    return found->second.at(index);
}

const LayoutLabel& VoucherLayout::label(const QString& name, int index) const {
    // Reuses the non-const lookup, which only reads.
    return const_cast<VoucherLayout*>(this)->label(name, index);
}

LayoutLine& VoucherLayout::RptLine(int index) {
    const auto found = m_lines.find(index);
    if (found == m_lines.end()) raiseSubscriptError();
    return found->second;
}

QList<int> VoucherLayout::indexes(const QString& name) const {
    QList<int> out;
    const auto found = m_labels.find(name);
    if (found == m_labels.end()) return out;
    // std::map iterates its keys in order, so the list comes out ascending; an unknown name gives
    // an empty list.
    for (const auto& [index, label] : found->second) out << index;
    return out;
}

void VoucherLayout::SetStartData(const VoucherSnapshot& s) {
    fillHeader(s);
    // Runs after fillHeader because the copy reads the finished (0) captions.
    if (m_spec.lowerCopy) copyToLowerCopy();
}

void VoucherLayout::fillHeader(const VoucherSnapshot& s) {
    // Titles take the width of their text, so a right-aligned title starts at its Left.
    const QString* titles = m_spec.nouhinTitles ? s.nouhinTitle : s.seikyuTitle;
    const int titleIndex[2] = {200, 0};
    for (int k = 0; k < 2; ++k) {
        if (!hasLabel(kRptLabel, titleIndex[k])) continue;
        LayoutLabel& title = label(kRptLabel, titleIndex[k]);
        title.caption = titles[k];
        // The width is characters × font size × 20 twips: a 3-character title at 10 pt is 600
        // twips wide.
        title.width = static_cast<int>(title.caption.size() * title.fontSize * 20);
    }

    label(QStringLiteral("lblMyCompany"), 0).caption = s.onesName;
    label(QStringLiteral("lblMyTan"), 0).caption = s.onesUsr;
    label(QStringLiteral("lblMyPos"), 0).caption = s.onesZip;
    // The address is cut in order by the spec's counts. With cuts {10, 10, 10}, a 24-character
    // address gives 10, 10 and 4 characters; an 8-character address gives 8 characters and two
    // empty lines.
    int from = 0;
    for (int k = 0; k < m_spec.myAddressCuts.size(); ++k) {
        label(QStringLiteral("lblMyAddress"), k).caption =
            piece(s.onesAddress, from, m_spec.myAddressCuts[k]);
        from += m_spec.myAddressCuts[k];
    }
    // The upper copy's sender block, with its small caption at index 3.
    if (m_spec.lineClosing)
        closeLines(QStringLiteral("lblMyCompany(0)"), 3, QStringLiteral("lblMyPos(0)"), 0);

    const QString fax = QStringLiteral("ＦＡＸ ： ");
    label(QStringLiteral("lblMyTel"), 0).caption = s.onesTel;
    // The FAX prefix shows only when there is a FAX number, on both copies; a layout without a
    // caption skips it.
    for (int k : {5, 5 + m_spec.koteiLower})
        if (hasLabel(kKotei, k)) label(kKotei, k).caption = s.onesFax.isEmpty() ? QString() : fax;
    label(QStringLiteral("lblMyFAX"), 0).caption = s.onesFax;

    // A caption of one blank means no caption; any other caption is wrapped in 【】. Each array
    // holds two entries, so bankLines must not go beyond 2.
    const QString captions[2] = {s.accountCaption1, s.accountCaption2};
    const QString accounts[2] = {s.account1, s.account2};
    for (int k = 0; k < m_spec.bankLines; ++k) {
        label(kKotei, 6 + k).caption =
            captions[k] == QLatin1String(" ")
                ? QString()
                : QStringLiteral("【") + captions[k] + QStringLiteral("】");
        label(QStringLiteral("lblMyFurisaki"), k).caption = accounts[k];
    }

    LayoutLabel& company = label(QStringLiteral("lblYouCompany"), 0);
    company.caption = s.kykName;
    // With a person in charge, the title follows the person; without one, it follows the company
    // after a full-width blank.
    if (!s.kykUsr.isEmpty())
        label(QStringLiteral("lblYouTan"), 0).caption = s.kykUsr + s.kykTitle;
    else
        company.caption = company.caption + QStringLiteral("　") + s.kykTitle;

    label(QStringLiteral("lblYouPos"), 0).caption = s.kykZip;
    from = 0;
    for (int k = 0; k < m_spec.youAddressCuts.size(); ++k) {
        label(QStringLiteral("lblYouAddress"), k).caption =
            piece(s.kykAddress, from, m_spec.youAddressCuts[k]);
        from += m_spec.youAddressCuts[k];
    }
    label(QStringLiteral("lblYouTel"), 0).caption = s.kykTel;
    for (int k : {2, 2 + m_spec.koteiLower})
        if (hasLabel(kKotei, k)) label(kKotei, k).caption = s.kykFax.isEmpty() ? QString() : fax;
    label(QStringLiteral("lblYouFAX"), 0).caption = s.kykFax;

    label(QStringLiteral("lblTekiyou"), 0).caption = s.remarks;
    if (m_spec.dateInParts) {
        label(QStringLiteral("lblDate"), 0).caption = s.yyyy;
        label(QStringLiteral("lblDate"), 1).caption = s.mm;
        label(QStringLiteral("lblDate"), 2).caption = s.dd;
    } else {
        label(QStringLiteral("lblDate"), 0).caption = s.yyyy + QStringLiteral("年") + s.mm +
                                                      QStringLiteral("月") + s.dd +
                                                      QStringLiteral("日");
    }
    bool numeric = false;
    // Leading and trailing blanks are dropped, and empty or non-numeric text throws a type
    // mismatch. The number is padded to four digits after the date: 12 gives 0012 and -7 gives
    // -0007.
    const qlonglong number = s.denpyouNum.trimmed().toLongLong(&numeric);
    if (!numeric) throw OrvError(OrvErr::TypeMismatch, QStringLiteral("Type mismatch"));
    label(QStringLiteral("lblDenpyou"), 0).caption =
        s.yyyy + s.mm + s.dd +
        (number < 0 ? QStringLiteral("-") + QString::number(-number).rightJustified(4, u'0')
                    : QString::number(number).rightJustified(4, u'0'));
    label(QStringLiteral("lblYouCode"), 0).caption = s.youCode;
}

void VoucherLayout::copyToLowerCopy() {
    auto copy = [this](const QString& name, int to, int from) {
        label(name, to).caption = label(name, from).caption;
    };
    const int myLines = static_cast<int>(m_spec.myAddressCuts.size());
    const int youLines = static_cast<int>(m_spec.youAddressCuts.size());
    copy(QStringLiteral("lblMyCompany"), 1, 0);
    copy(QStringLiteral("lblMyTan"), 1, 0);
    copy(QStringLiteral("lblMyPos"), 1, 0);
    for (int k = 0; k < myLines; ++k) copy(QStringLiteral("lblMyAddress"), myLines + k, k);
    // closeLines only changed tops and visibility, so the copied captions still show the lower
    // block's empty lines.
    if (m_spec.lineClosing)
        closeLines(QStringLiteral("lblMyCompany(1)"), 3 + m_spec.koteiLower,
                   QStringLiteral("lblMyPos(1)"), myLines);
    copy(QStringLiteral("lblMyTel"), 1, 0);
    copy(QStringLiteral("lblMyFAX"), 1, 0);
    for (int k = 0; k < m_spec.bankLines; ++k) {
        copy(kKotei, 6 + k + m_spec.koteiLower, 6 + k);
        copy(QStringLiteral("lblMyFurisaki"), m_spec.bankLines + k, k);
    }
    copy(QStringLiteral("lblYouCompany"), 1, 0);
    copy(QStringLiteral("lblYouTan"), 1, 0);
    copy(QStringLiteral("lblYouPos"), 1, 0);
    for (int k = 0; k < youLines; ++k) copy(QStringLiteral("lblYouAddress"), youLines + k, k);
    for (const char* name :
         {"lblYouTel", "lblYouFAX", "lblTekiyou", "lblDate", "lblDenpyou", "lblYouCode"})
        copy(QLatin1String(name), 1, 0);
}

// The sender block keeps its last line just above the telephone line: with fewer address
// lines it moves down by one or two line positions.
void VoucherLayout::closeLines(const QString& company, int kotei, const QString& pos,
                               int firstAddress) {
    // Reads a "name(index)" reference: "lblMyPos(1)" finds label("lblMyPos", 1).
    auto byRef = [this](const QString& ref) -> LayoutLabel& {
        const qsizetype open = ref.indexOf(u'(');
        return label(ref.left(open), ref.mid(open + 1, ref.size() - open - 2).toInt());
    };
    LayoutLabel& C = byRef(company);
    LayoutLabel& K = label(kKotei, kotei);
    LayoutLabel& P = byRef(pos);
    // Three address labels from firstAddress must exist, whatever the cuts.
    LayoutLabel& A0 = label(QStringLiteral("lblMyAddress"), firstAddress);
    LayoutLabel& A1 = label(QStringLiteral("lblMyAddress"), firstAddress + 1);
    LayoutLabel& A2 = label(QStringLiteral("lblMyAddress"), firstAddress + 2);
    // With all three address lines used, nothing moves.
    if (!A1.caption.isEmpty() && !A2.caption.isEmpty()) return;
    // Two lines: each label takes the position of the one below it, reading each top before it is
    // overwritten, and the third line is hidden.
    if (!A1.caption.isEmpty()) {
        C.top = P.top;
        K.top = A0.top;
        P.top = A0.top;
        A0.top = A1.top;
        A1.top = A2.top;
        A2.visible = false;
        return;
    }
    // One line, or an empty second line: everything moves down two positions and lines two and
    // three are hidden.
    C.top = A0.top;
    K.top = A1.top;
    P.top = A1.top;
    A0.top = A2.top;
    A1.visible = false;
    A2.visible = false;
}

bool VoucherLayout::SetData(const VoucherSnapshot& p_Spread, const long& P_Page) {
    const int rows = m_spec.rowsPerPage;
    for (int i = 1; i <= rows; ++i) {
        // Page 2 with 7 rows covers grid rows 8 to 14; the first row past the grid ends the page,
        // leaving later cells as Data_Clear left them.
        const int row = static_cast<int>((P_Page - 1) * rows + i);
        if (row > p_Spread.rows.size()) return true;
        for (int c = 0; c < 8; ++c) {
            QString text = p_Spread.cell(row, kGroupColumn[c]);
            // Groups 6 and 7 both read column 8 and split it: with the defaults, characters 0 to 5
            // and then the next 12.
            if (c == 6) text = text.mid(0, m_spec.remarksFirst);
            if (c == 7) text = text.mid(m_spec.remarksFirst, m_spec.remarksSecond);
            for (int series : {kUpperItems, kLowerItems}) {
                // The lower copy has only its first lowerGroups groups.
                if (series == kLowerItems && m_spec.lowerCopy && c >= m_spec.lowerGroups) continue;
                // The goods-receipt copy shows a quantity and unit only under a code.
                if (series == kLowerItems && m_spec.lowerQtyNeedsCode && (c == 2 || c == 3) &&
                    label(kRptLabel, kLowerItems + i).caption.isEmpty())
                    continue;
                const int index = series + 10 * c + i;
                // A layout without a cell skips it.
                if (hasLabel(kRptLabel, index)) label(kRptLabel, index).caption = text;
            }
        }
    }
    return true;
}

void VoucherLayout::SetEndData(const VoucherSnapshot& screen) {
    label(QStringLiteral("lblSouGaku"), 0).caption = screen.total;
    // Only layouts that have a second total fill it.
    if (hasLabel(QStringLiteral("lblSouGaku"), 1))
        label(QStringLiteral("lblSouGaku"), 1).caption = screen.total;
}

void VoucherLayout::Print_Out() {
    // The frame is drawn first, so the values print over it.
    if (g_LineOutFlg) Print_Line();
    Print_Head();
    for (int series : {kUpperItems, kLowerItems})
        for (int c = 0; c < 8; ++c)
            for (int i = 1; i <= m_spec.rowsPerPage; ++i) {
                if (!hasLabel(kRptLabel, series + 10 * c + i)) continue;
                const LayoutLabel& cell = label(kRptLabel, series + 10 * c + i);
                // Numbers can show （桁落ち）, whole groups only shrink, and other texts keep their
                // beginning.
                if (isNumberGroup(c))
                    printNumber(cell);
                else if (isWholeGroup(c))
                    printWhole(cell);
                else
                    printText(cell);
            }
    printValues(QStringLiteral("lblTekiyou"));
    for (int index : indexes(QStringLiteral("lblSouGaku")))
        printNumber(label(QStringLiteral("lblSouGaku"), index));
}

void VoucherLayout::printValues(const QString& name) {
    const bool code = name == QLatin1String("lblYouCode");
    // Only the customer code prints whole; other arrays print as cut text.
    for (int index : indexes(name)) (code ? printWhole : printText)(label(name, index));
}

void VoucherLayout::Print_Head() {
    // Every small caption from 0 to koteiCount - 1 must exist, or the lookup raises the subscript
    // error.
    for (int k = 0; k < m_spec.koteiCount; ++k) PrintLabelCaption(label(kKotei, k), true);
    for (const char* name :
         {"lblMyCompany", "lblMyTan", "lblMyPos", "lblMyAddress", "lblMyTel", "lblMyFAX",
          "lblMyFurisaki", "lblYouCompany", "lblYouTan", "lblYouPos", "lblYouAddress", "lblYouTel",
          "lblYouFAX", "lblYouCode", "lblDate", "lblDenpyou"})
        printValues(QLatin1String(name));
}

void VoucherLayout::Print_Line() {
    // Boxes, then rules, then frame captions, each in the spec's order.
    for (int index : m_spec.shadedBoxes) PrintLabelBox(label(kRptLabel, index));
    for (int index : m_spec.rules) PrintLine(RptLine(index));
    for (int index : m_spec.frameCaptions) PrintLabelCaption(label(kRptLabel, index), true);
}

void VoucherLayout::Data_Clear() {
    // Only the item cells and totals are cleared: the header and any positions moved by closeLines
    // carry over to the next page.
    for (int series : {kUpperItems, kLowerItems})
        for (int i = 1; i <= m_spec.rowsPerPage; ++i)
            for (int c = 0; c < 8; ++c)
                if (hasLabel(kRptLabel, series + 10 * c + i))
                    label(kRptLabel, series + 10 * c + i).caption.clear();
    for (int index : indexes(QStringLiteral("lblSouGaku")))
        label(QStringLiteral("lblSouGaku"), index).caption.clear();
}

/*
 * Builds the six date boxes of a period, lays them out as start ～ end, filters their keys and
 * reads them back as dates. The constructor creates the boxes and installs this object as their
 * event filter; block() arranges them and setDates() fills them from "YYYYMMDD" texts.
 * DateFromToChk() checks both dates and their order, and from()/to() then join the zero-padded
 * boxes. Enter steps through the boxes in successorOf's order, then to m_successor.
 */
#include "main/PeriodBoxes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "common/Check_Csv.h"
#include "common/KeyFilter.h"
#include "platform/MsgBox.h"

namespace {

QLineEdit* dateBox(const QString& name, int chars) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setMaxLength(chars);
    // A 4-character year box is 62 pixels wide and a 2-character box 38.
    box->setFixedWidth(chars * 12 + 14);
    return box;
}

QWidget* periodRow(QLineEdit* y, QLineEdit* m, QLineEdit* d) {
    auto* row = new QWidget;
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(y);
    lay->addWidget(new QLabel(QStringLiteral("年")));
    lay->addWidget(m);
    lay->addWidget(new QLabel(QStringLiteral("月")));
    lay->addWidget(d);
    lay->addWidget(new QLabel(QStringLiteral("日")));
    lay->addStretch();
    return row;
}

QString padded(const QLineEdit* box, int width) {
    // Padding with truncation turns "7" into "07" for width 2 and cuts a longer text down to the
    // width.
    return box->text().rightJustified(width, u'0', true);
}

}  // namespace

PeriodBoxes::PeriodBoxes(const QString& prefix, QObject* parent) : QObject(parent) {
    const QString t = QStringLiteral("txt") + prefix;
    yyyy_F = dateBox(t + QStringLiteral("yyyy_F"), 4);
    mm_F = dateBox(t + QStringLiteral("mm_F"), 2);
    dd_F = dateBox(t + QStringLiteral("dd_F"), 2);
    yyyy_T = dateBox(t + QStringLiteral("yyyy_T"), 4);
    mm_T = dateBox(t + QStringLiteral("mm_T"), 2);
    dd_T = dateBox(t + QStringLiteral("dd_T"), 2);
    for (QLineEdit* box : {yyyy_F, mm_F, dd_F, yyyy_T, mm_T, dd_T}) box->installEventFilter(this);
}

QWidget* PeriodBoxes::block() {
    auto* block = new QWidget;
    auto* lay = new QHBoxLayout(block);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(periodRow(yyyy_F, mm_F, dd_F));
    lay->addWidget(new QLabel(QStringLiteral("～")));
    lay->addWidget(periodRow(yyyy_T, mm_T, dd_T));
    lay->addStretch();
    return block;
}

void PeriodBoxes::setDates(const QString& from, const QString& to) {
    yyyy_F->setText(from.left(4));
    mm_F->setText(from.mid(4, 2));
    dd_F->setText(from.mid(6, 2));
    yyyy_T->setText(to.left(4));
    mm_T->setText(to.mid(4, 2));
    dd_T->setText(to.mid(6, 2));
}

QLineEdit* PeriodBoxes::successorOf(QLineEdit* box) const {
    QLineEdit* order[] = {yyyy_F, mm_F, dd_F, yyyy_T, mm_T, dd_T};
    // Only the first five boxes have a successor here; dd_T, or a box not in the list, gets null,
    // and eventFilter then falls back to m_successor.
    for (int i = 0; i < 5; ++i)
        if (order[i] == box) return order[i + 1];
    return nullptr;
}

bool PeriodBoxes::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return false;
    if (event->type() == QEvent::InputMethod) return KeyFilter::refusesInput(box, event, KeyChkNum);
    if (event->type() != QEvent::KeyPress) return false;
    short key = KeyAsciiOf(static_cast<QKeyEvent*>(event));
    // Returning false passes the event on to the box itself.
    if (key == 0) return false;  // arrows, Delete, Tab, Esc: the box and the window handle them
    KeyChkNum(key);
    if (key == 13) {
        QWidget* next = successorOf(box);
        if (!next) next = m_successor;
        if (next) next->setFocus();
        return true;
    }
    // A key that reads zero after KeyChkNum is swallowed.
    if (key == 0) return true;
    // Once the box holds maxLength characters, any further key except Backspace (8) is dropped,
    // unless selected text is there to be replaced.
    if (key != 8 && !box->hasSelectedText() && box->text().size() >= box->maxLength()) return true;
    return false;
}

QString PeriodBoxes::joined(const QLineEdit* y, const QLineEdit* m, const QLineEdit* d,
                            const QString& sep) {
    // An empty separator gives "YYYYMMDD" for from() and to(), and "/" gives the "YYYY/MM/DD" text
    // used by the check.
    return padded(y, 4) + sep + padded(m, 2) + sep + padded(d, 2);
}

QString PeriodBoxes::from() const { return joined(yyyy_F, mm_F, dd_F, QString()); }
QString PeriodBoxes::to() const { return joined(yyyy_T, mm_T, dd_T, QString()); }

bool PeriodBoxes::DateFromToChk(QWidget* form) {
    if (!DateChk(yyyy_F, mm_F, dd_F, form)) return false;
    if (!DateChk(yyyy_T, mm_T, dd_T, form)) return false;
    const QString slash = QStringLiteral("/");
    const QString start = joined(yyyy_F, mm_F, dd_F, slash);
    const QString end = joined(yyyy_T, mm_T, dd_T, slash);
    // Both texts are zero-padded to the same widths, so comparing them as strings orders them as
    // dates: "2024/01/31" <= "2024/02/01".
    if (start <= end) return true;
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(QStringLiteral("「開始年月日」 が 「終了年月日」 より未来日です。　　　") + crlf + crlf +
               QStringLiteral("　") + start + QStringLiteral("   >   ") + end + crlf + crlf + crlf +
               QStringLiteral("　　　 正しい 「日付」 を入力して下さい。"),
           vbCritical | vbOKOnly, QStringLiteral("日付エラー"));
    // Re-enables the form, focuses the start year and removes every override cursor. Pending
    // events are then processed before false is returned.
    if (form) form->setEnabled(true);
    yyyy_F->setFocus();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
    return false;
}

/*
 * Holds the page rules every print run shares: counting pages, repairing the first and last page
 * boxes before a run, and the box that reports a failed run with its cause.
 */
#include "common/PrintRun.h"

#include "platform/MsgBox.h"
#include "platform/OrvError.h"

namespace {

bool isWholeNumber(const QString& text) {
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

}  // namespace

int PrintRun::pageCount(int rows, int perPage) {
    if (rows <= 0 || perPage <= 0) return 0;
    // Example: 25 rows at 10 per page gives 2 + 1 = 3 pages.
    return rows / perPage + (rows % perPage ? 1 : 0);
}

void PrintRun::repairRange(QString& first, QString& last, int pageCount) {
    if (!isWholeNumber(first)) first = QStringLiteral("1");
    if (!isWholeNumber(last)) last = QString::number(pageCount);
    const long long f = first.trimmed().toLongLong();
    // The first page is repaired before the last is checked against it. Example with 5 pages:
    // first "7", last "x" gives "1" and "5"; first "4", last "2" gives "4" and "5".
    if (f > pageCount || f < 1) first = QStringLiteral("1");
    const long long f2 = first.trimmed().toLongLong();
    const long long l = last.trimmed().toLongLong();
    if (l < f2 || l > pageCount || l < 1) last = QString::number(pageCount);
}

QString PrintRun::failureCause(const std::exception& e) {
    // Only a printer error with a non-empty description gives its own line; any other error, or an
    // empty description, gives the general line.
    const auto* error = dynamic_cast<const OrvError*>(&e);
    if (error && error->number() == OrvErr::PrinterError && !error->description().isEmpty())
        return error->description();
    return QStringLiteral("印刷する 内容 を 用意できませんでした。");
}

void PrintRun::showPrintError(const QString& cause) {
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(QStringLiteral("印刷中に エラーが発生しました。　　　") + crlf + crlf +
               QStringLiteral("　　") + cause + crlf + crlf +
               QStringLiteral("　　印刷を中止します。"),
           vbOKOnly | vbCritical, QStringLiteral(" 印刷エラー"));
}

/*
 * Turns the MaxData setting into a row limit, decides whether a movement table's row count calls
 * for the save-history advice, and builds that advice's title and text for the receiving or the
 * shipping table.
 */
#include "main/RowCountCheck.h"

int RowCountCheck::limit(const QString& maxData) {
    bool ok = false;
    const int n = maxData.trimmed().toInt(&ok);
    return ok ? n : Ceiling;
}

bool RowCountCheck::tooMany(qint64 rows, const QString& maxData) {
    // The ceiling holds even above a larger MaxData: with MaxData "30000" and 26000 rows, the
    // first test is false but the second is true.
    return rows > limit(maxData) || rows > Ceiling;
}

QString RowCountCheck::title() { return QStringLiteral(" 履歴を保存して下さい"); }

QString RowCountCheck::text(Table table, qint64 rows) {
    const QString word =
        table == Table::Receiving ? QStringLiteral("入荷") : QStringLiteral("出荷");
    return word + QStringLiteral("の情報が多くなってきました。\r\n") + QStringLiteral("　（") +
           word + QStringLiteral("の履歴情報： ") + QString::number(rows) +
           QStringLiteral(" 件）\r\n\r\n") +
           QStringLiteral("履歴が多くなると 処理が遅くなります。　　　　\r\n\r\n") +
           QStringLiteral(" 　「履歴の保存」 を行ってください。");
}

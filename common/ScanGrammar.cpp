/*
 * Classifies a scan by its first character and, for the marked kinds, by a matching last
 * character. It also builds the box texts for a scan too long to be an item code.
 */
#include "common/ScanGrammar.h"

namespace {

// Drops the first and last characters; it is reached only after closedBy, so the scan has at least
// two.
QString inner(const QString& scan) { return scan.mid(1, scan.size() - 2); }

bool closedBy(const QString& scan, QChar mark) { return scan.size() >= 2 && scan.back() == mark; }

}  // namespace

ScanGrammar::Command ScanGrammar::parse(const QString& scan) {
    Command cmd;
    if (scan.isEmpty()) return cmd;
    const QChar first = scan.front();
    if (first == u'{') {
        // A lone "{" is its own last character but not a closed pair.
        if (closedBy(scan, u'}')) cmd = {Kind::Keys, scan};
    } else if (first == u'[') {
        if (closedBy(scan, u']')) {
            const QString in = inner(scan);
            // "[3]" gives Page 3; "[5]" and "[12]" become Letter with their inner text, and "[]"
            // becomes an empty Letter.
            if (in.size() == 1 && in[0] >= u'0' && in[0] <= u'4')
                cmd = {Kind::Page, in, in[0].unicode() - u'0'};
            else
                cmd = {Kind::Letter, in};
        }
    } else if (first == u'#') {
        if (closedBy(scan, u'#')) cmd = {Kind::Partner, inner(scan)};
    } else if (first == u'@') {
        if (closedBy(scan, u'@')) cmd = {Kind::Staff, inner(scan)};
    } else {
        // The length counts UTF-16 units: 16 gives Item, 17 gives NoCode.
        cmd = {scan.size() <= MaxItemLength ? Kind::Item : Kind::NoCode, scan};
    }
    return cmd;
}

QString ScanGrammar::NotACodeTitle(const QString& products) {
    return products + QStringLiteral(" 未登録エラー");
}

QString ScanGrammar::NotACodeText(const QString& products, const QString& scan, int maxLength) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("読み取られた 「 ") + Shown(scan) + QStringLiteral(" 」 （ ") +
           QString::number(scan.size()) + QStringLiteral(" 文字 ） は") + crlf +
           QStringLiteral("「") + products +
           QStringLiteral("」 の コード に なりません（ コード は ") + QString::number(maxLength) +
           QStringLiteral(" 文字 まで です ）。") + crlf + crlf +
           QStringLiteral("バーコード を 確かめて、再度、入力して下さい。　　");
}

QString ScanGrammar::Shown(const QString& scan) {
    if (scan.size() <= MaxShownLength) return scan;
    // Never cut between the two halves of a character outside the basic plane.
    qsizetype head = 60, tail = 20;
    if (scan.at(head - 1).isHighSurrogate()) --head;
    if (scan.at(scan.size() - tail).isLowSurrogate()) --tail;
    return scan.left(head) + QStringLiteral(" … ") + scan.right(tail);
}

#include "common/ScanGrammar.h"

namespace {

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
            if (in.size() == 1 && in[0] >= u'0' && in[0] <= u'4')
                cmd = {Kind::Page, in, in[0].unicode() - u'0'};
            else
                cmd = {Kind::Letter, in};
        }
    } else if (first == u'#') {
        if (closedBy(scan, u'#')) cmd = {Kind::Partner, inner(scan)};
    } else if (first == u'@') {
        if (closedBy(scan, u'@')) cmd = {Kind::Staff, inner(scan)};
    } else if (scan.size() <= MaxItemLength) {
        cmd = {Kind::Item, scan};
    }
    return cmd;
}

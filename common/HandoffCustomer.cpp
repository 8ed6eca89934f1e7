/*
 * Maps a customer block to and from its hand-off line: an empty first field, the mark, then the
 * seven customer fields in member order, nine fields in all.
 */
#include "common/HandoffCustomer.h"

namespace {
const QString& mark() {
    static const QString s = QStringLiteral("[得意先]");
    return s;
}
}  // namespace

QStringList HandoffCustomer::fields() const {
    return {QString(), mark(), code, company, zip, address, tel, fax, staff};
}

bool HandoffCustomer::isMarked(const QStringList& fields) {
    return fields.size() >= 2 && fields[0].isEmpty() && fields[1] == mark();
}

std::optional<HandoffCustomer> HandoffCustomer::fromFields(const QStringList& fields) {
    if (fields.size() < 9 || !isMarked(fields)) return std::nullopt;
    return HandoffCustomer{fields[2], fields[3], fields[4], fields[5],
                           fields[6], fields[7], fields[8]};
}

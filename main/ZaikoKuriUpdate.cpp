#include "main/ZaikoKuriUpdate.h"

#include <QHash>
#include <functional>
#include <optional>

#include "common/DecimalQty.h"
#include "main/ZaikoUpdate.h"
#include "storekeep/DBCtl.h"
#include "storekeep/HistoryTransfer.h"

namespace {

using Table = HistoryTransfer::Table;

struct Figures {
    QList<HistoryTransfer::StockRow> rows;
    QHash<qint64, int> index;  // rowid -> position in rows
    QList<DecimalQty> kuri;
    // The first text that is no number: its box comes once the write turn is given back.
    std::function<void()> refusal;
};

void refuse(Figures& f, const QString& code, const QString& what, const QString& value) {
    f.refusal = [=] { ZaikoUpdate::reportNotANumber(code, QString(), what, value); };
}

// What one movement of the group moved, as its posting did: the quantity less its returns
// (a receipt's returns go back, and so do its components'). Nullopt after the box when a
// text is no number.
std::optional<DecimalQty> netOf(Figures& f, const HistoryTransfer::Movements& m,
                                const QString& code, const QString& what) {
    const std::optional<DecimalQty> qty = DecimalQty::parse(m.qty);
    if (!qty) {
        refuse(f, code, what, m.qty);
        return std::nullopt;
    }
    const std::optional<DecimalQty> returned = DecimalQty::parseStored(m.returned);
    if (!returned) {
        refuse(f, code, QStringLiteral("返却数"), m.returned);
        return std::nullopt;
    }
    return *qty - *returned;
}

// Adds sign x count x net (x perUnit) to the row's figure; false after the box when a text
// is no number.
bool apply(Figures& f, const HistoryTransfer::Movements& m, int sign, const QString& what) {
    const auto at = f.index.constFind(m.rowid);
    if (at == f.index.constEnd()) return true;
    const HistoryTransfer::StockRow& row = f.rows[*at];
    const std::optional<DecimalQty> net = netOf(f, m, row.code, what);
    if (!net) return false;
    DecimalQty change = DecimalQty::fromInt(m.count) * *net;
    if (m.component) {
        const std::optional<DecimalQty> per = DecimalQty::parse(m.perUnit);
        if (!per) {
            refuse(f, row.code, QStringLiteral("構成数量"), m.perUnit);
            return false;
        }
        change = change * *per;
    }
    f.kuri[*at] = sign < 0 ? f.kuri[*at] - change : f.kuri[*at] + change;
    return true;
}

bool applyAll(Figures& f, const QList<HistoryTransfer::Movements>& groups, int sign,
              const QString& what) {
    for (const HistoryTransfer::Movements& m : groups)
        if (!apply(f, m, sign, what)) return false;
    return true;
}

}  // namespace

bool ZaikoKuriUpdate::Run(DBCtl& live, HistoryTransfer& transfer, const QString& stamp,
                          const std::function<void()>& advance) {
    const auto step = [&] {
        if (advance) advance();
    };
    Figures f;
    // The rollback first: no box waits for the user while this unit holds the write turn.
    const auto failed = [&](bool engine) {
        live.DBRollback();
        if (engine) transfer.reportToLive();
        if (f.refusal) f.refusal();
        return false;
    };

    if (!transfer.readStock(&f.rows)) return failed(true);
    f.index.reserve(f.rows.size());
    f.kuri.reserve(f.rows.size());
    for (int i = 0; i < f.rows.size(); ++i) {
        const std::optional<DecimalQty> stock = DecimalQty::parse(f.rows[i].zaikoSuu);
        if (!stock) {
            refuse(f, f.rows[i].code, QStringLiteral("在庫数"), f.rows[i].zaikoSuu);
            return failed(false);
        }
        f.index.insert(f.rows[i].rowid, i);
        f.kuri.append(*stock);
    }

    QList<HistoryTransfer::Movements> groups;
    if (!transfer.readMovements(Table::Inp, &groups)) return failed(true);
    if (!applyAll(f, groups, -1, QStringLiteral("入荷数"))) return failed(false);
    step();
    if (!transfer.readMovements(Table::Out, &groups)) return failed(true);
    if (!applyAll(f, groups, +1, QStringLiteral("出荷数"))) return failed(false);
    step();
    if (!transfer.readComponents(&groups)) return failed(true);
    if (!applyAll(f, groups, +1, QStringLiteral("入荷数"))) return failed(false);
    step();

    QList<std::pair<qint64, QString>> figures;
    figures.reserve(f.rows.size());
    for (int i = 0; i < f.rows.size(); ++i) figures.append({f.rows[i].rowid, f.kuri[i].toText()});
    if (!transfer.writeKuriSuu(figures, stamp)) return failed(true);
    step();
    return true;
}

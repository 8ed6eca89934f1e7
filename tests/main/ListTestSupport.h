/*
 * Seeds a test database with products, their stock rows, and receipt and shipment rows, passing
 * quantities and prices through DecimalQty so the tables get the text form toSevenDigits gives.
 * ListDb extends scantest::StockDb and writes every row through its raw() handle. Receipts and
 * shipments take successive InpDate stamps from one counter, so rows inserted in order also sort
 * in that order by stamp. invoxaReportsRead builds a shell line that writes the character R to the
 * descriptor named by ProgramLaunch's report variable, and only when that variable is set.
 */
#pragma once

// Seeding helpers of the stock, list and hand-off tests: products with stock rows and
// movements inserted through a second connection before DBCtl opens the file.

#include "platform/ProgramLaunch.h"
#include "tests/main/ScanRecorderTestSupport.h"

namespace listtest {

// Parses n and returns the result's seven-digit text, taking value() without a check, so n must be
// a decimal the parser accepts.
inline QString seven(const QString& n) { return DecimalQty::parse(n).value().toSevenDigits(); }

class ListDb : public scantest::StockDb {
protected:
    // Shared by receipt and shipment, so each inserted movement gets the next stamp whichever
    // table it goes to.
    int m_stamp = 0;

    // The counter is padded to four digits: the first call gives "20240101000000", the second
    // "20240101000001". The width is a minimum, so from 10000 on the stamp grows to 15 characters.
    QString nextStamp() { return QStringLiteral("2024010100%1").arg(m_stamp++, 4, 10, QChar('0')); }

    // Adds a Master row and a ZaikoTB row for code. Both prices pass through seven, but stock and
    // carried are stored as given. minimum goes to Master.Stock, and NyuSuu and SyuSuu are fixed
    // at "1".
    void product(const QString& code, const QString& name, const QString& nyuPrice,
                 const QString& syuPrice, const QString& stock, const QString& carried,
                 const QString& minimum = QStringLiteral("0")) {
        raw().insert("Master", {{"Code", code},
                                {"Name", name},
                                {"NyuSuu", "1"},
                                {"NyuPrice", seven(nyuPrice)},
                                {"SyuSuu", "1"},
                                {"SyuPrice", seven(syuPrice)},
                                {"Unit", "個"},
                                {"Stock", minimum},
                                {"InpDate", "20240101000000"},
                                {"UpdDate", "20240101000000"}});
        raw().insert("ZaikoTB", {{"Code", code},
                                 {"ZaikoSuu", stock},
                                 {"KuriSuu", carried},
                                 {"InpDate", "20240101000000"},
                                 {"UpdDate", "20240101000000"}});
    }

    // One movement as the tests write it: code, name, date, quantity and price must be set, and
    // the rest default to zero amounts, partner S01 and staff T01.
    struct Move {
        QString code, name, date, qty, price, discount = "0", ret = "0", bad = "0";
        QString partner = "S01", partnerName = "取引先A", staff = "T01", staffName = "担当一",
                unit = "個", remarks = "";
    };

    // Inserts an InpTB row at a fixed time of 100000. Quantity, price, discount and return pass
    // through seven.
    void receipt(const Move& m) {
        raw().insert("InpTB", {{"Code", m.code},
                               {"Name", m.name},
                               {"NyuSuu", seven(m.qty)},
                               {"NyuPrice", seven(m.price)},
                               {"NyuSakiCD", m.partner},
                               {"NysName", m.partnerName},
                               {"NyuDate", m.date},
                               {"NyuTime", "100000"},
                               {"Unit", m.unit},
                               {"NyuNebiki", seven(m.discount)},
                               {"Henkyaku", seven(m.ret)},
                               {"TanCD", m.staff},
                               {"TanName", m.staffName},
                               {"Bikou", m.remarks},
                               {"InpDate", nextStamp()},
                               {"UpdDate", "20240101000000"}});
    }

    void shipment(const Move& m) {
        // As in receipt, but ret goes to RHenkyaku and bad goes to FHenkyaku.
        raw().insert("OutTB", {{"Code", m.code},
                               {"Name", m.name},
                               {"SyuSuu", seven(m.qty)},
                               {"SyuPrice", seven(m.price)},
                               {"SyuSakiCD", m.partner},
                               {"SysName", m.partnerName},
                               {"SyuDate", m.date},
                               {"SyuTime", "100000"},
                               {"Unit", m.unit},
                               {"SyuNebiki", seven(m.discount)},
                               {"RHenkyaku", seven(m.ret)},
                               {"FHenkyaku", seven(m.bad)},
                               {"TanCD", m.staff},
                               {"TanName", m.staffName},
                               {"Bikou", m.remarks},
                               {"InpDate", nextStamp()},
                               {"UpdDate", "20240101000000"}});
    }
};

// An Invoxa stand-in's last line: tells the hand-off it has read the pair, as Invoxa does.
inline QString invoxaReportsRead() {
    // The test on the variable keeps the line harmless when run outside the hand-off, where the
    // variable is unset.
    return QStringLiteral("[ -n \"$%1\" ] && printf R > \"/proc/self/fd/$%1\"\n")
        .arg(ProgramLaunch::reportEnvironmentName());
}

}  // namespace listtest

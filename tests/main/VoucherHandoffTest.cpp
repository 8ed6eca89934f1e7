#include "main/VoucherHandoff.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <thread>
#include "main/MovementList.h"
#include "settings/printcfg/c_RptIniFileIO.h"

#include "common/HandoffCsv.h"
#include "common/HandoffCustomer.h"
#include "common/ProgramStart.h"
#include "main/HandoffPair.h"
#include "main/HandoffWatch.h"
#include "platform/Cp932Text.h"
#include "platform/FilePlace.h"
#include "platform/FolderLock.h"
#include "tests/FileBytes.h"
#include "tests/FileOwnership.h"
#include "tests/KilledAtRename.h"
#include "tests/SmallDisk.h"
#include "tests/main/ListTestSupport.h"

namespace {

const QStringList kOutTitles{"",         "出荷日",   "商品名", "出荷先", "単価",
                             "数量",     "値引き",   "合計",   "コード", "担当者",
                             "良品返品", "不良返品", "単位",   "備考",   ""};

class VoucherHandoffTest : public listtest::ListDb {
protected:
    std::vector<GridRowData> shippingDetail() {
        const MovementList list(true);
        const MovementList::Filter f{"20240101", "20241231", "（すべて）", {}, {}, {}};
        EXPECT_GE(list.loadDetail(db(), list.tail(f)), 0);
        auto rows = list.detailRows(db(), kOutTitles);
        list.clearBuffers(db());
        return rows;
    }
};

TEST_F(VoucherHandoffTest, LinesFollowTheListWithPlainNumbersAndNetQuantities) {
    shipment({"P1", "ボルト,M6", "20240401", "1200", "100", "3500", "0", "0", "C1", "客", "T1",
              "担当", "箱", "至急"});
    shipment({"P2", "ナット", "20240401", "5", "100", "0", "1", "2"});
    shipment({"P3", "線材", "20240401", "1.5", "10"});
    const auto rows = shippingDetail();
    const auto lines = VoucherHandoff::lines(rows, kOutTitles);
    ASSERT_EQ(lines.size(), 6);  // titles, three shipments, subtotal, total
    EXPECT_EQ(lines[0], (QStringList{"コード", "商品名", "単価", "数量", "単位", "値引き",
                                     "合計(税込)", "備考"}));
    EXPECT_EQ(lines[2],
              (QStringList{"P1", "ボルト,M6", "100", "1200", "箱", "3500", "116500", "至急"}));
    EXPECT_EQ(lines[1], (QStringList{"P2", "ナット", "100", "2", "個", "0", "200", ""}));
    EXPECT_EQ(lines[3][3], "1.5");
    EXPECT_EQ(lines[3][6], "15");
    EXPECT_TRUE(lines[4][0].isEmpty());
    EXPECT_TRUE(lines[5][0].isEmpty());
    EXPECT_EQ(lines[5][3], "1203.5");  // 1206.5 shipped less 3 returned
    EXPECT_EQ(lines[5][6], "116715");
}

TEST_F(VoucherHandoffTest, NegativeAmountsAreWrittenPlain) {
    shipment({"P1", "値引き品", "20240401", "1", "100", "3600"});
    const auto lines = VoucherHandoff::lines(shippingDetail(), kOutTitles);
    EXPECT_EQ(lines[1][6], "-3500");
}

TEST_F(VoucherHandoffTest, CustomerBlockNeverKeepsAnotherCustomersData) {
    raw().insert("KokyakuTB", {{"Code", "C1"},
                               {"Name", "甲商事"},
                               {"Zip", "100-0001"},
                               {"Address", "東京都"},
                               {"Tel", "03-1"},
                               {"Fax", "03-2"}});
    c_RptIniFileIO ini;
    ini.setPath(m_dir.path());
    VoucherHandoff::writeCustomer(db(), ini, "C1", "担当一");
    EXPECT_EQ(ini.YouCode(), "C1");
    EXPECT_EQ(ini.YouCompany(), "甲商事");
    EXPECT_EQ(ini.YouPos(), "100-0001");
    EXPECT_EQ(ini.YouAddress(), "東京都");
    EXPECT_EQ(ini.YouTel(), "03-1");
    EXPECT_EQ(ini.YouFax(), "03-2");
    EXPECT_EQ(ini.MyTan(), "担当一");
    EXPECT_EQ(db().TblKokyaku_w().Kensu(), 0);

    ini.setYouTan("佐藤様");
    VoucherHandoff::writeCustomer(db(), ini, "C1", "担当二");
    EXPECT_EQ(ini.YouTan(), "佐藤様");  // same customer: the contact person stays
    EXPECT_EQ(ini.MyTan(), "担当二");

    VoucherHandoff::writeCustomer(db(), ini, "C9", "担当一");  // removed since the search
    EXPECT_EQ(ini.YouCode(), "C9");
    for (const QString& v : {ini.YouCompany(), ini.YouPos(), ini.YouAddress(), ini.YouTel(),
                             ini.YouFax(), ini.YouTan()})
        EXPECT_TRUE(v.isEmpty()) << v.toStdString();
}

}  // namespace

namespace {

class VoucherHandOffRun : public VoucherHandoffTest {
protected:
    void SetUp() override {
        VoucherHandoffTest::SetUp();
        m_orv = m_dir.filePath("orv");
        QDir().mkpath(m_orv + "/exe");
        QDir().mkpath(m_orv + "/Ini");
        m_ini.setPath(m_dir.path());
        // The stand-in lies in the installation's exe/, not beside this test.
        ProgramStart::setProgramsFolder(m_orv + "/exe");
    }
    void TearDown() override {
        ProgramStart::setProgramsFolder(QString());
        VoucherHandoffTest::TearDown();
    }

    // An Invoxa stand-in that leaves a mark when it runs.
    void addInvoxa() {
        QFile f(m_orv + "/exe/Invoxa");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n%2")
                    .arg(mark(), listtest::invoxaReportsRead())
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    QString mark() const { return m_dir.filePath("started"); }

    // An earlier hand-off for C0 in <orv>/Ini, the print settings' folder.
    void writeEarlierPair() {
        m_ini.setPath(m_orv + "/Ini");
        ASSERT_TRUE(HandoffCsv::write(csv(), {{"コード", "商品名"}, {"P0", "前回の品"}}).ok());
        ASSERT_TRUE(writeFile(m_orv + "/Ini/OrvPrint.ini", "[Custom]\r\nYouCode=C0\r\n"));
    }
    // C1 with one shipment, the earlier hand-off in place; the shipping list's rows.
    std::vector<GridRowData> withEarlierPair() {
        raw().insert("KokyakuTB", {{"Code", "C1"}, {"Name", "甲商事"}});
        shipment({"P1", "ボルト", "20240401", "1", "100", "0", "0", "0", "C1", "客", "T1", "担当",
                  "個"});
        writeEarlierPair();
        return shippingDetail();
    }
    QByteArray pairNow() const {
        return bytesOf(csv()) + "|" + bytesOf(m_orv + "/Ini/OrvPrint.ini");
    }
    QString csv() const { return m_orv + "/Ini/FileCsv.csv"; }

    VoucherHandoff::Outcome run(const std::vector<GridRowData>& rows,
                                const QStringList& titles = kOutTitles) {
        return VoucherHandoff::handOff(db(), m_ini, m_orv, rows, titles, "C1", "担当一");
    }

    QString m_orv;
    c_RptIniFileIO m_ini;
};

TEST_F(VoucherHandOffRun, WritesTheFileAndTheCustomerThenStartsInvoxa) {
    shipment({"P1", "ボルト,M6", "20240401", "1200", "100", "0", "0", "0", "C1", "客", "T1", "担当",
              "個", "至急"});
    addInvoxa();
    const auto rows = shippingDetail();
    ASSERT_EQ(run(rows), VoucherHandoff::Outcome::Started);
    QFile f(csv());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray expected = QStringLiteral(
                                    "コード,商品名,単価,数量,単位,値引き,合計(税込),備考,\r\n"
                                    "P1,\"ボルト,M6\",100,1200,個,0,120000,至急,\r\n"
                                    ",　　（出荷日 計）,,1200,,0,120000,,\r\n"
                                    ",,,1200,,0,120000,,\r\n")
                                    .toUtf8();
    EXPECT_EQ(f.readAll(), Cp932Text::encode(QString::fromUtf8(expected)).value());
    EXPECT_EQ(m_ini.YouCode(), "C1");
    EXPECT_EQ(m_ini.MyTan(), "担当一");
    for (int i = 0; i < 500 && !QFile::exists(mark()); ++i) QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(mark()));
}

// The hand-off file goes first: when it cannot be written whole, the print ini keeps every
// byte and no voucher is started. A path that is no regular file is named as such, never
// written through (a FIFO would wait for a reader) nor replaced.
TEST_F(VoucherHandOffRun, AHandOffFileThatCannotBeWrittenChangesNoFile) {
    raw().insert("KokyakuTB", {{"Code", "C1"}, {"Name", "甲商事"}});
    shipment(
        {"P1", "ボルト", "20240401", "1", "100", "0", "0", "0", "C1", "客", "T1", "担当", "個"});
    addInvoxa();
    const QByteArray before = "[Custom]\r\nYouCode=C0\r\nYouCompany=前回商事\r\n";
    const struct {
        const char* what;
        std::function<bool(const QString&)> make;
    } kinds[] = {
        {"folder", [](const QString& p) { return QDir().mkpath(p); }},
        {"FIFO",
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; }},
        {"link to /dev/null", [](const QString& p) { return QFile::link("/dev/null", p); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        QFile ini(m_dir.filePath("OrvPrint.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(before);
        ini.close();
        QFile::remove(m_log);
        ASSERT_TRUE(kind.make(csv()));

        EXPECT_EQ(run(shippingDetail()), VoucherHandoff::Outcome::NotWritten);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll(), before);
        ini.close();
        EXPECT_FALSE(QFile::exists(mark()));
        EXPECT_EQ(FilePlace::kindOf(csv()), FilePlace::Kind::NotRegular);
        const auto b = boxes();
        ASSERT_EQ(b.size(), 1);
        EXPECT_EQ(b[0]["icon"].toString(), "critical");
        EXPECT_EQ(b[0]["text"].toString(), "「" + csv() + "」 を 書き込めませんでした。\r\n「" +
                                               csv() + "」 は 通常の ファイル では ありません。");
        if (QFileInfo(csv()).isDir() && !QFileInfo(csv()).isSymLink())
            QDir(csv()).removeRecursively();
        else
            QFile::remove(csv());
    }
}

// A disk that refuses the hand-off (full here) is named once, with the folder, and the box ends
// with what to do before printing again; the earlier pair stays whole and nothing is started.
TEST_F(VoucherHandOffRun, AFullDiskIsNamedOnceWithWhatToDo) {
    const auto rows = withEarlierPair();
    addInvoxa();
    const QString folder = m_orv + "/Ini";
    SmallDisk disk(folder, 256 * 1024);
    if (!disk.ok()) GTEST_SKIP() << "no small disk here: " << disk.why().toStdString();
    const QByteArray before = pairNow();
    disk.fill();
    QFile::remove(m_log);
    EXPECT_EQ(run(rows), VoucherHandoff::Outcome::NotWritten);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0]["icon"].toString(), "critical");
    EXPECT_EQ(b[0]["text"].toString(),
              "フォルダ 「" + folder + "」 の ディスクの空き容量が 不足しているため、\r\n「" +
                  csv() +
                  "」 を 書き込めませんでした。\r\n\r\n　空き容量を 増やしてから、"
                  "再度、印刷して下さい。");
    disk.empty();
    EXPECT_EQ(pairNow(), before);
    EXPECT_FALSE(QFile::exists(mark()));
}

// The box names the grid row the user sees (the file's first line holds the titles), or the
// titles themselves.
TEST_F(VoucherHandOffRun, TextWithoutACodePageFormRefusesWithItsRow) {
    shipment(
        {"P1", "ボルト", "20240401", "1", "100", "0", "0", "0", "C1", "客", "T1", "担当", "個"});
    shipment({"P2", "ボルト", "20240402", "1", "100", "0", "0", "0", "C1", "客", "T1", "担当", "個",
              "😀"});
    addInvoxa();
    QStringList titles = kOutTitles;
    titles[12] = "単位𠮷";
    // Rows: P1, its date's subtotal, P2.
    const struct {
        QStringList titles;
        const char* text;
    } cases[] = {
        {kOutTitles, "3 行目の 「 😀 」 は 伝票 に 渡せない 文字 です。"},
        {titles, "見出し の 「 𠮷 」 は 伝票 に 渡せない 文字 です。"},
    };
    qsizetype shown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(run(shippingDetail(), c.titles), VoucherHandoff::Outcome::NotWritten);
        EXPECT_FALSE(QFile::exists(csv()));
        EXPECT_TRUE(m_ini.YouCode().isEmpty());
        const auto b = boxes();
        ASSERT_EQ(b.size(), ++shown);
        EXPECT_EQ(b.back()["title"].toString(), " 「伝票」 印刷");
        EXPECT_EQ(b.back()["text"].toString(), QString::fromUtf8(c.text));
    }
}

// The voucher refuses a hand-off with a line shorter than it is written with, or a last line
// without its line end, as caught mid-write: no line Main writes may look so. Every kind is
// here: titles, items (a quoted name, empty remarks), subtotals and totals without a code,
// and the customer line carried when the print ini will not take the customer.
TEST_F(VoucherHandOffRun, EveryLineWrittenIsWholeToTheVouchersReader) {
    raw().insert("KokyakuTB", {{"Code", "C1"}, {"Name", "甲,商事"}, {"Address", "東京都"}});
    shipment({"P1", "ボルト,M6", "20240401", "1200", "100", "3500", "0", "0", "C1", "客", "T1",
              "担当", "箱", "至急"});
    shipment({"P2", "ナット", "20240402", "5", "100", "0", "1", "2"});
    const QString readOnly = m_dir.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    m_ini.setPath(readOnly);
    addInvoxa();
    const auto outcome = run(shippingDetail());
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(outcome, VoucherHandoff::Outcome::Started);

    const auto text = HandoffCsv::readText(csv());
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->lastLineEnded);
    EXPECT_EQ(text->undecodableLine, 0);
    int coded = 0, uncoded = 0, customers = 0;
    for (QString line : text->lines) {
        SCOPED_TRACE(line.toStdString());
        QStringList fields;
        bool unclosed = false;
        CsvSplit(line, fields, &unclosed);
        EXPECT_FALSE(unclosed);
        const int whole = HandoffCsv::wholeFieldCount(fields);
        EXPECT_EQ(fields.size(), whole ? whole : HandoffCsv::kLineFields + 1);
        if (HandoffCustomer::fromFields(fields))
            ++customers;
        else
            ++(fields[0].isEmpty() ? uncoded : coded);
    }
    EXPECT_EQ(coded, 3);    // titles and two items
    EXPECT_EQ(uncoded, 3);  // two subtotals and the total
    EXPECT_EQ(customers, 1);
}

// A hand-off killed at any of its steps never leaves one hand-off's lines beside another's
// customer for the voucher to print: the old pair whole, no lines at all, or the new pair. What
// the kills left beside the files goes with the next hand-off.
TEST_F(VoucherHandOffRun, AKillAtAnyStepLeavesNoLinesBesideAnotherCustomer) {
    raw().insert("KokyakuTB", {{"Code", "C0"}, {"Name", "前回商事"}});
    raw().insert("KokyakuTB", {{"Code", "C1"}, {"Name", "得意先一"}});
    shipment(
        {"P1", "単品C", "20240401", "1", "100", "0", "0", "0", "C1", "客", "T1", "担当", "個"});
    addInvoxa();
    const auto rows = shippingDetail();
    const QList<QStringList> oldLines = {
        {"コード", "商品名", "単価", "数量", "単位", "値引き", "合計(税込)", "備考"},
        {"P0", "前回の品", "50", "2", "個", "0", "100", ""}};
    const auto asRead = [](const QList<QStringList>& lines) {
        QStringList out;
        for (const QStringList& fields : lines) out << HandoffCsv::joinLine(fields);
        return out;
    };
    const auto pairLeft = [&]() -> std::string {
        const QStringList lines = HandoffCsv::readLines(csv()).value_or(QStringList());
        const QString code = m_ini.YouCode();
        if (lines.isEmpty()) return "no lines";
        if (lines == asRead(oldLines) && code == "C0") return "old pair";
        if (lines == asRead(VoucherHandoff::lines(rows, kOutTitles)) && code == "C1")
            return "new pair";
        return "mixed: " + lines.join(" / ").toStdString() + " for " + code.toStdString();
    };
    const auto hiddenLeft = [&] {
        QStringList left;
        for (const QString& folder : {m_orv + "/Ini", m_dir.path()})
            left << QDir(folder).entryList({".*.tmp"}, QDir::Files | QDir::Hidden);
        return left;
    };

    std::vector<std::string> seen;
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(HandoffCsv::write(csv(), oldLines).ok());
        ASSERT_TRUE(VoucherHandoff::writeCustomer(db(), m_ini, "C0", "担当一"));
        ASSERT_EQ(pairLeft(), "old pair");
        const qsizetype leftovers = hiddenLeft().size();
        ASSERT_TRUE(killedAtRename(step, [&] { run(rows); }));
        seen.push_back(pairLeft());
        EXPECT_TRUE(seen.back() == "old pair" || seen.back() == "no lines") << seen.back();
        EXPECT_GT(hiddenLeft().size(), leftovers) << "killed in the middle of a write";
    }
    // Every step of the hand-off was killed: the old lines go, then the customer is stored,
    // then the new lines come.
    EXPECT_EQ(seen, (std::vector<std::string>{"old pair", "no lines", "no lines"}));
    EXPECT_TRUE(boxes().isEmpty()) << "no kill let the hand-off reach the start of Invoxa";

    ASSERT_FALSE(hiddenLeft().isEmpty());
    ASSERT_EQ(run(rows), VoucherHandoff::Outcome::Started);
    EXPECT_EQ(pairLeft(), "new pair");
    EXPECT_EQ(hiddenLeft(), QStringList());
}

// Two stations' hand-offs never cross. The pair is written holding its folder's lock, which
// the started Invoxa inherits and keeps until it has read the pair: a second hand-off waits for
// that read, or is refused with a box, nothing written, when it does not come within the wait.
TEST_F(VoucherHandOffRun, TheLockGoesWithTheStartedInvoxaUntilItHasReadItsPair) {
    raw().insert("KokyakuTB", {{"Code", "C1"}, {"Name", "甲商事"}});
    raw().insert("KokyakuTB", {{"Code", "C2"}, {"Name", "乙商事"}});
    const QString ini = m_orv + "/Ini";
    m_ini.setPath(ini);
    shipment({"P1", "ボルト", "20240401", "1", "100", "0", "0", "0", "C1", "客", "T1", "担当"});
    shipment({"P2", "ナット", "20240402", "2", "50", "0", "0", "0", "C2", "客", "T1", "担当"});
    const auto first = shippingDetail();
    const std::vector<GridRowData> second(first.begin(), first.begin() + 1);

    // An Invoxa stand-in: tells what its inherited descriptor is, waits while told to hold,
    // then keeps a copy of the pair it reads (the n-th start's in read.<n>).
    const QString go = m_dir.filePath("go"), hold = m_dir.filePath("hold");
    ASSERT_EQ(::mkfifo(QFile::encodeName(go).constData(), 0600), 0);
    ASSERT_TRUE(writeFile(hold, ""));
    QFile f(m_orv + "/exe/Invoxa");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        QStringLiteral(
            "#!/bin/sh\ncd '%1' || exit 1\nn=$(ls -d fd.* 2>/dev/null | wc -l)\n"
            "readlink /proc/$$/fd/$%2 > fd.tmp && mv fd.tmp fd.$n\n"
            "[ -e hold ] && read x < go\n"
            "cat '%3/FileCsv.csv' '%3/OrvPrint.ini' > read.tmp && mv read.tmp read.$n\n%4")
            .arg(m_dir.path(), FolderLock::environmentName(), ini, listtest::invoxaReportsRead())
            .toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    const auto waitFor = [](const QString& path) {
        for (int i = 0; i < 1000 && !QFile::exists(path); ++i) QThread::msleep(10);
        return QFile::exists(path);
    };
    const auto handOff = [&](const std::vector<GridRowData>& rows, const QString& customer) {
        return VoucherHandoff::handOff(db(), m_ini, m_orv, rows, kOutTitles, customer, "担当");
    };

    ASSERT_EQ(handOff(first, "C1"), VoucherHandoff::Outcome::Started);
    const QByteArray firstPair = bytesOf(csv()) + bytesOf(ini + "/OrvPrint.ini");
    ASSERT_TRUE(waitFor(m_dir.filePath("fd.0")));
    // The started program holds the folder itself (Qt's detached start kept the descriptor).
    EXPECT_EQ(bytesOf(m_dir.filePath("fd.0")).trimmed(),
              QFile::encodeName(QFileInfo(ini).canonicalFilePath()));
    FolderLock probe;
    EXPECT_EQ(probe.take(ini, FolderLock::Mode::Shared, 0), FolderLock::Result::Busy);

    // Refused past the wait: the box names the cause and that the hand-off can be repeated.
    VoucherHandoff::setLockWaitMs(200);
    EXPECT_EQ(handOff(second, "C2"), VoucherHandoff::Outcome::InUse);
    auto b = boxes();
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0]["icon"].toString(), "exclamation");
    EXPECT_TRUE(b[0]["text"].toString().startsWith("この 端末 の 前回 の 「伝票」 の 受け渡し"));
    EXPECT_TRUE(b[0]["text"].toString().contains("再度、印刷して下さい。"));
    EXPECT_EQ(bytesOf(csv()) + bytesOf(ini + "/OrvPrint.ini"), firstPair);

    // Within the wait: the first Invoxa reads while the second hand-off waits, then the second
    // writes its pair for its own Invoxa.
    VoucherHandoff::setLockWaitMs(-1);
    std::thread firstReads([&] {  // not a timer: none runs inside the wait
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QFile::remove(hold);
        QFile fifo(go);
        if (fifo.open(QIODevice::WriteOnly)) fifo.write("go\n");
    });
    EXPECT_EQ(handOff(second, "C2"), VoucherHandoff::Outcome::Started);
    firstReads.join();
    ASSERT_TRUE(waitFor(m_dir.filePath("read.0")));
    EXPECT_EQ(bytesOf(m_dir.filePath("read.0")), firstPair);
    ASSERT_TRUE(waitFor(m_dir.filePath("read.1")));
    const QByteArray secondPair = bytesOf(csv()) + bytesOf(ini + "/OrvPrint.ini");
    EXPECT_NE(secondPair, firstPair);
    EXPECT_TRUE(secondPair.contains("YouCode=C2"));
    EXPECT_EQ(bytesOf(m_dir.filePath("read.1")), secondPair);

    // An Invoxa that fails to start (its interpreter is missing), or one that has ended, lets
    // the lock go.
    ASSERT_EQ(probe.take(ini, FolderLock::Mode::Exclusive, 10000), FolderLock::Result::Taken);
    probe.release();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/nonexistent/sh\n");
    f.close();
    EXPECT_EQ(handOff(first, "C1"), VoucherHandoff::Outcome::NotStarted);
    EXPECT_EQ(probe.take(ini, FolderLock::Mode::Exclusive, 0), FolderLock::Result::Taken);
}

// A customer row that cannot be read (another program holds the data file past the store's
// wait) stops the hand-off before anything is written: the earlier pair stays byte for byte,
// no voucher starts, and one box in the suite's words names the cause. Once the file is free the
// same hand-off goes through.
TEST_F(VoucherHandOffRun, ACustomerThatCannotBeReadChangesNothing) {
    raw().insert("KokyakuTB", {{"Code", "C1"}, {"Name", "甲商事"}, {"Tel", "03-1"}});
    shipment(
        {"P1", "ボルト", "20240401", "1", "100", "0", "0", "0", "C1", "客", "T1", "担当", "個"});
    addInvoxa();
    const auto rows = shippingDetail();
    const QString ini = m_orv + "/Ini";
    m_ini.setPath(ini);
    ASSERT_TRUE(HandoffCsv::write(csv(), {{"コード", "商品名"}, {"P0", "前回の品"}}).ok());
    ASSERT_TRUE(writeFile(ini + "/OrvPrint.ini",
                          "[Custom]\r\nYouCode=C0\r\nYouCompany=前回商事\r\nYouTel=03-0\r\n"));
    const QByteArray before = bytesOf(csv()) + "|" + bytesOf(ini + "/OrvPrint.ini");

    QCoreApplication::processEvents();  // the list's read lets go in the event loop
    raw().exec("BEGIN EXCLUSIVE");
    const auto outcome = run(rows);
    raw().exec("ROLLBACK");
    EXPECT_EQ(outcome, VoucherHandoff::Outcome::NotRead);
    EXPECT_EQ(bytesOf(csv()) + "|" + bytesOf(ini + "/OrvPrint.ini"), before);
    EXPECT_EQ(QDir(ini).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing staged";
    EXPECT_FALSE(QFile::exists(mark()));
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0]["title"].toString(), " 「伝票」 印刷");
    EXPECT_EQ(b[0]["icon"].toString(), "exclamation");
    EXPECT_EQ(b[0]["text"].toString(),
              "他のプログラムが データを使用中のため、\r\n"
              "得意先 「 C1 」 を 読めず、 伝票 に 何も 渡していません。　　　\r\n\r\n"
              "　しばらくしてから、 再度、印刷して下さい。");

    ASSERT_EQ(run(rows), VoucherHandoff::Outcome::Started);
    EXPECT_EQ(m_ini.YouCode(), "C1");
    EXPECT_EQ(m_ini.YouCompany(), "甲商事");
    EXPECT_EQ(m_ini.YouTel(), "03-1");
    EXPECT_EQ(boxes().size(), 1);
}

// An Invoxa that cannot start is found before anything is written: the earlier pair stays byte
// for byte and the box names the program's path and why it cannot start.
TEST_F(VoucherHandOffRun, AnInvoxaThatCannotStartChangesNothing) {
    const auto rows = withEarlierPair();
    const QString ini = m_orv + "/Ini";
    const QString invoxa = m_orv + "/exe/Invoxa";
    const QByteArray before = pairNow();
    struct Case {
        const char* what;
        std::function<void()> shape;
        const char* cause;
    };
    const Case cases[] = {
        {"missing", [] {}, "が ありません。"},
        {"not executable",
         [&] {
             addInvoxa();
             QFile::setPermissions(invoxa, QFile::ReadOwner | QFile::WriteOwner);
         },
         "を 実行 できません（権限がありません）。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(invoxa);
        c.shape();
        const qsizetype shown = boxes().size();
        EXPECT_EQ(run(rows), VoucherHandoff::Outcome::NotStarted);
        EXPECT_EQ(pairNow(), before);
        EXPECT_EQ(QDir(ini).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing staged";
        const auto b = boxes();
        ASSERT_EQ(b.size(), shown + 1);
        EXPECT_EQ(b.back()["title"].toString(), " 「伝票」 印刷");
        const QString text = b.back()["text"].toString();
        EXPECT_TRUE(text.startsWith("「" + invoxa + "」 を起動できませんでした。\r\n\r\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.cause))) << text.toStdString();
    }
    EXPECT_FALSE(QFile::exists(mark()));
    QFile::remove(invoxa);
    addInvoxa();
    EXPECT_EQ(run(rows), VoucherHandoff::Outcome::Started);
    // Watched to its end here, so that no box of it reaches the next test.
    for (int i = 0; i < 2000 && HandoffWatch::pending() > 0; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_EQ(HandoffWatch::pending(), 0);
}

// An earlier print ini that is there but cannot be read could never be put back (it would be
// taken as absent and removed): the hand-off writes nothing and names the file and the cause.
TEST_F(VoucherHandOffRun, AnEarlierPrintIniThatCannotBeReadRefusesTheHandOff) {
    const auto rows = withEarlierPair();
    addInvoxa();
    const QString iniFile = m_orv + "/Ini/OrvPrint.ini";
    ASSERT_TRUE(QFile::remove(iniFile));
    ASSERT_TRUE(QDir().mkdir(iniFile));  // opens, but every read fails (EISDIR)
    const QByteArray lines = bytesOf(csv());
    const qsizetype shown = boxes().size();
    EXPECT_EQ(run(rows), VoucherHandoff::Outcome::NotWritten);
    EXPECT_EQ(bytesOf(csv()), lines);
    EXPECT_TRUE(QFileInfo(iniFile).isDir());
    EXPECT_FALSE(QFile::exists(mark()));
    const auto b = boxes();
    ASSERT_EQ(b.size(), shown + 1);
    EXPECT_EQ(b.back()["text"].toString(),
              "「" + iniFile +
                  "」 を 読めません（フォルダです）。\r\n\r\n　前回 の 出荷情報 を 読めないため、 "
                  "伝票 に 何も 渡していません。");
}

// An earlier print ini another member keeps to themselves (0600): the reason names that file,
// its owner, group and mode and the right this user lacks; a file this user may read is read.
TEST(HandoffPairTest, AnEarlierFileAnotherMemberKeepsIsNamedWithItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
    constexpr uid_t m1 = 1236, m2 = 1237;
    QTemporaryDir dir;
    ASSERT_TRUE(FileOwnership::give(dir.path(), 0, 0, 0755));
    const QString lines = dir.filePath("FileCsv.csv"), ini = dir.filePath("OrvPrint.ini");
    ASSERT_TRUE(writeFile(lines, "a\r\n"));
    ASSERT_TRUE(writeFile(ini, "[You]\r\n"));
    ASSERT_TRUE(FileOwnership::give(lines, m1, m1, 0666));
    const struct {
        mode_t mode;
        QString why;
    } cases[] = {
        {0600, QStringLiteral("「%1」 を 読む 権利 が ユーザー 「1237」 に ありません（持ち主 "
                              "「1236」、 グループ 「1236」、 モード 0600）。")
                   .arg(ini)},
        {0644, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(FileOwnership::give(ini, m1, m1, c.mode));
        FileOwnership::AsUser user(m2, m2);
        ASSERT_TRUE(user.ok());
        QString why;
        const HandoffPair pair = HandoffPair::read(lines, ini, &why);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(pair.lines, QByteArray("a\r\n"));
        EXPECT_EQ(pair.customer.has_value(), c.why.isEmpty());
    }
}

// Whenever no Invoxa reads the new pair the earlier one stays, byte for byte: a program the
// kernel will not run (put back before the box), one that ends before it has read the pair
// (put back once it has ended, the window free meanwhile), one gone while the hand-off waited
// for the lock (nothing written). The box says why; a pair read before a crash stays.
TEST_F(VoucherHandOffRun, NoInvoxaReadingTheNewPairLeavesTheEarlierOne) {
    const auto rows = withEarlierPair();
    const QString ini = m_orv + "/Ini";
    const QString invoxa = m_orv + "/exe/Invoxa";
    const QByteArray before = pairNow();
    const auto settle = [] {
        for (int i = 0; i < 2000 && HandoffWatch::pending() > 0; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        return HandoffWatch::pending() == 0;
    };
    const QByteArray read = listtest::invoxaReportsRead().toUtf8();
    struct Case {
        const char* what;
        QByteArray program;
        VoucherHandoff::Outcome outcome;
        const char* cause;  // empty: no box, the new pair stays
    };
    using O = VoucherHandoff::Outcome;
    const Case cases[] = {
        {"interpreter missing", "#!/nonexistent/sh\n", O::NotStarted,
         "の 1行目 が 指す プログラム 「/nonexistent/sh」 が ありません。"},
        {"empty", "", O::NotStarted, "は 空 の ファイル で、 プログラム では ありません。"},
        {"text", "伝票の説明\n", O::NotStarted, "は プログラム では ありません"},
        {"crashes at once", "#!/bin/sh\nkill -SEGV $$\n", O::Started,
         "は 出荷情報 を 読む前に 異常終了 しました（シグナル 11、 不正な メモリ 参照）。"},
        {"ends without reading", "#!/bin/sh\nexit 0\n", O::Started,
         "は 出荷情報 を 読む前に 終了 しました（終了コード 0）。"},
        {"crashes after reading", "#!/bin/sh\n" + read + "kill -SEGV $$\n", O::Started, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(invoxa, c.program));
        QFile::setPermissions(invoxa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const qsizetype shown = boxes().size();
        EXPECT_EQ(run(rows), c.outcome);
        ASSERT_TRUE(settle());
        const auto b = boxes();
        if (!*c.cause) {
            EXPECT_EQ(b.size(), shown);
            EXPECT_NE(pairNow(), before);
            EXPECT_TRUE(pairNow().contains("YouCode=C1"));
            break;
        }
        EXPECT_EQ(pairNow(), before);
        EXPECT_EQ(QDir(ini).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing left";
        ASSERT_EQ(b.size(), shown + 1);
        EXPECT_EQ(b.back()["title"].toString(), " 「伝票」 印刷");
        EXPECT_EQ(b.back()["icon"].toString(), "critical");
        const QString text = b.back()["text"].toString();
        EXPECT_TRUE(text.contains("「" + invoxa + "」 " + QString::fromUtf8(c.cause)))
            << text.toStdString();
        if (c.outcome == O::Started) {
            EXPECT_TRUE(text.contains("出荷情報 は 前回 の まま です。")) << text.toStdString();
        }
    }

    // Gone while the hand-off waited for another's hold of the folder: nothing is written.
    writeEarlierPair();
    addInvoxa();
    FolderLock other;
    ASSERT_EQ(other.take(ini, FolderLock::Mode::Exclusive, 0), FolderLock::Result::Taken);
    std::thread goneMeanwhile([&] {  // not a timer: none runs inside the wait
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QFile::remove(invoxa);
        other.release();
    });
    const qsizetype shown = boxes().size();
    EXPECT_EQ(run(rows), VoucherHandoff::Outcome::NotStarted);
    goneMeanwhile.join();
    EXPECT_EQ(pairNow(), before);
    ASSERT_EQ(boxes().size(), shown + 1);
    EXPECT_TRUE(boxes().back()["text"].toString().endsWith("「" + invoxa + "」 が ありません。"));
    EXPECT_FALSE(QFile::exists(mark()));
}

TEST_F(VoucherHandOffRun, RefusalsOfAnEmptyListAndOfAllCustomers) {
    using O = VoucherHandoff::Outcome;
    EXPECT_EQ(VoucherHandoff::refusal(true, "C1", "出荷先"), O::EmptyList);
    EXPECT_EQ(VoucherHandoff::refusal(false, "", "出荷先"), O::NoCustomer);
    EXPECT_EQ(VoucherHandoff::refusal(false, "C1", "出荷先"), O::Started);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(b[0]["text"].toString(),
              "印刷する情報がありません。\r\n\r\n対象の情報を 検索（表示）した後に　　\r\n"
              "再度、印刷して下さい。");
    EXPECT_EQ(b[1]["text"].toString(),
              "「 出荷先 」 が 指定されていません。\r\n\r\n"
              "　「伝票」 印刷 の場合は、 \"（すべて）\" ではなく\r\n"
              "　特定の 「 出荷先 」 を 指定して下さい。\r\n\r\n"
              "　特定の 「 出荷先 」 を 指定して、検索（表示）した後に　　　\r\n"
              "　再度、印刷して下さい。");
    for (const auto& box : b) {
        EXPECT_EQ(box["title"].toString(), " 「伝票」 印刷");
        EXPECT_EQ(box["icon"].toString(), "critical");
    }
}

}  // namespace

/*
 * Exercises VoucherPrintRun, first through its pure rules (page counts, page-range repair, the
 * next voucher number) and then through whole runs against a RecordingPrintDevice that the fixture
 * installs as PrintDevice's factory product. SetUp writes a small print ini holding stored number
 * 41 and an old company value, queues new entry values, and builds a nine-row snapshot over two
 * pages. Each test then changes one thing (a device failure, a read-only file, a held folder lock,
 * a cancelled dialog, the offset flag) and checks three things: the recorded documents, the ini
 * keys read back from disk, and the error boxes the test environment collected. The number and the
 * queued values are checked separately, because a failed run can use up the number and still must
 * keep the old values.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <thread>

#include "common/Printer_Properties.h"
#include "invoxa/VoucherPrintRun.h"
#include "platform/FolderLock.h"
#include "platform/RecordingPrintDevice.h"
#include "settings/IniFile.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "tests/PrintErrorBox.h"
#include "tests/common/CommonTestSupport.h"

namespace {

using Outcome = VoucherPrintRun::Outcome;
using Item = RecordingPrintDevice::Item;
using FailAt = RecordingPrintDevice::FailAt;

// The boundaries tested are five rows with the flag true and seven with it false: one row more
// takes a second page, and zero rows give no page at all.
TEST(VoucherPrintRunRules, PageCounts) {
    EXPECT_EQ(VoucherPrintRun::pageCount(5, true), 1);
    EXPECT_EQ(VoucherPrintRun::pageCount(6, true), 2);
    EXPECT_EQ(VoucherPrintRun::pageCount(7, false), 1);
    EXPECT_EQ(VoucherPrintRun::pageCount(8, false), 2);
    EXPECT_EQ(VoucherPrintRun::pageCount(0, false), 0);
}

// Each case is a typed first..last pair repaired against three pages. A first that is below 1 or
// unreadable becomes 1. A last that is empty or below 1 becomes 3, and a last past 3 is clipped to
// 3. A reversed pair ends as one page: "3".."2" gives 3..3, but "4".."1" gives 1..1.
TEST(VoucherPrintRunRules, PageRangeRepair) {
    const struct {
        const char *first, *last;
        const char *wantFirst, *wantLast;
    } cases[] = {
        {"0", "3", "1", "3"}, {"x", "", "1", "3"},  {"2", "9", "2", "3"}, {"3", "2", "3", "3"},
        {"2", "2", "2", "2"}, {"4", "1", "1", "1"}, {"1", "0", "1", "3"}, {"-2", "-1", "1", "3"},
    };
    // The texts are copied into QStrings because repairRange rewrites both arguments in place, and
    // the streamed pair names the failing case.
    for (const auto& c : cases) {
        QString first = c.first, last = c.last;
        VoucherPrintRun::repairRange(first, last, 3);
        EXPECT_EQ(first, c.wantFirst) << c.first << ".." << c.last;
        EXPECT_EQ(last, c.wantLast) << c.first << ".." << c.last;
    }
}

// A stored number of 9999 or more wraps to "0000", while an empty or zero value gives an unpadded
// "1". A null next means nextVoucherNumber returns no value: fractions, exponents, signs,
// full-width digits, trailing text and anything above 2147483647 all fail, but blanks around
// digits are accepted.
TEST(VoucherPrintRunRules, VoucherNumbers) {
    const struct {
        const char *stored, *next;
    } cases[] = {
        {"", "1"},
        {"0000", "1"},
        {"12", "13"},
        {"9998", "9999"},
        {"9999", "0000"},
        {"12345", "0000"},
        {"2147483647", "0000"},
        {" 41 ", "42"},  // blanks around a hand-edited value
        // No whole number: the run fails rather than start again from 0001.
        {"abc", nullptr},
        {"12.5", nullptr},
        {"41 ;c", nullptr},
        {"1e3", nullptr},
        {"-5", nullptr},
        {"+5", nullptr},
        {"４１", nullptr},
        {"2147483648", nullptr},
        {"12345678901234567890", nullptr},
    };
    for (const auto& c : cases) {
        const auto next = VoucherPrintRun::nextVoucherNumber(c.stored);
        // Presence must match the table, and the texts are compared only when both exist, so a
        // wrong presence reports once rather than twice.
        EXPECT_EQ(next.has_value(), c.next != nullptr) << c.stored;
        if (next && c.next) {
            EXPECT_EQ(*next, c.next) << c.stored;
        }
    }
}

class VoucherPrintRunTest : public ::testing::Test {
protected:
    // The printer is reset and the factory set before dev() is first called, because its
    // dynamic_cast throws unless CurrentPrinter() is a RecordingPrintDevice.
    void SetUp() override {
        ResetPrinter();
        PrintDevice::setFactory([] { return std::make_unique<RecordingPrintDevice>(); });
        // The layout positions checked in the offset tests, such as 7110 - 675, are expected at
        // this resolution on both axes.
        dev().dpi[0] = dev().dpi[1] = 1440;
        ini = QDir(env.path()).filePath("OrvPrint.ini");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // OffSetFlg is empty here, so there is no origin correction unless a test sets it.
        // DenpyouNum 41 should become 42 after a run, and MyCompany reads "old" until the run
        // writes the queued values.
        f.write(
            "[FileName]\r\nOffSetFlg=\r\n[Rpt_Date]\r\nDenpyouNum=41\r\n[Company]\r\nMyCompany="
            "old\r\n");
        f.close();
        rpt.setPath(env.path());
        // One queued value overwrites an existing key and the other adds a section the file lacks,
        // so both kinds of write are seen.
        values.add("Company", "MyCompany", "new");
        values.add("Rpt_Tax", "ParTax", "8");
        choice.seikyuLayout = "frmRpt_Line_Seikyu_Small";
        choice.nouhinLayout = "frmRpt_Line_Nouhin_Small";
        choice.seikyu = true;
        choice.plain = true;
        // Each row is amount 108 and the nine rows total 972. pageCount(9, false) splits them over
        // two pages, and the range 1..2 below prints both.
        for (int r = 1; r <= 9; ++r)
            snapshot.rows << QStringList{
                QStringLiteral("P%1").arg(r), "品", "100", "1", "個", "", "108", "", ""};
        snapshot.total = "972";
        snapshot.yyyy = "2026";
        snapshot.mm = "12";
        snapshot.dd = "12";
        choice.pageCount = VoucherPrintRun::pageCount(9, false);
        choice.first = 1;
        choice.last = 2;
    }
    void TearDown() override {
        ResetPrinter();
        PrintDevice::setFactory({});
    }
    static RecordingPrintDevice& dev() {
        return dynamic_cast<RecordingPrintDevice&>(CurrentPrinter());
    }
    // A fresh IniFile is read on every call, so the check sees what the run left on disk, and an
    // absent key reads as an empty string.
    QString key(const char* section, const char* name) const {
        return IniFile(ini).getIniString(section, name, QString());
    }
    // This is an exact match on the whole item text, not a substring, so "9" finds only an item
    // reading exactly "9".
    static bool hasText(const QList<Item>& page, const QString& text) {
        for (const Item& i : page)
            if (i.text == text) return true;
        return false;
    }
    // No parent widget is passed, and every test shares the fixture's choice, snapshot, ini path
    // and queued values.
    Outcome run() { return VoucherPrintRun::run(nullptr, choice, snapshot, rpt, ini, values); }

    TestEnvironment env;
    QString ini;
    c_RptIniFileIO rpt;
    PrintIniBatch values;
    VoucherPrintRun::Choice choice;
    VoucherSnapshot snapshot;
};

// The header text "202612120042" joins the snapshot date 2026, 12, 12 with voucher number 41 + 1,
// padded to four digits.
TEST_F(VoucherPrintRunTest, CompletedRunPrintsPagesNumbersAndStoresValues) {
    ASSERT_EQ(run(), Outcome::Done);
    ASSERT_EQ(dev().documents.size(), 1);
    const auto& doc = dev().documents[0];
    EXPECT_TRUE(doc.ended);
    ASSERT_EQ(doc.pages.size(), 2) << "no blank page at the end";
    EXPECT_TRUE(hasText(doc.pages[0], "202612120042"));
    EXPECT_FALSE(hasText(doc.pages[0], "9")) << "the total only on the last page";
    EXPECT_TRUE(hasText(doc.pages[1], "P8"));
    EXPECT_TRUE(hasText(doc.pages[1], "9"));
    EXPECT_EQ(key("Rpt_Date", "DenpyouNum"), "42");
    EXPECT_EQ(key("Company", "MyCompany"), "new");
    EXPECT_EQ(key("Rpt_Tax", "ParTax"), "8");
    EXPECT_EQ(doc.copies, 1);
}

// Six copies of row P1 make fifteen rows over three pages. Printing only page 2 gives a single
// page whose header is still filled and which has no total.
TEST_F(VoucherPrintRunTest, RangeBeforeTheLastPagePrintsNoTotal) {
    for (int r = 10; r <= 15; ++r) snapshot.rows << snapshot.rows[0];
    choice.pageCount = 3;
    choice.first = choice.last = 2;
    ASSERT_EQ(run(), Outcome::Done);
    const auto& doc = dev().documents[0];
    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_TRUE(hasText(doc.pages[0], "202612120042")) << "the header is filled for page 2";
    EXPECT_FALSE(hasText(doc.pages[0], "9"));
}

// The device fails to start the second page: the document is aborted once and never ended, and the
// number is still consumed while the queued values are not written.
TEST_F(VoucherPrintRunTest, FailureOnTheSecondPageKeepsNothingButTheNumber) {
    dev().failAt = FailAt::StartPage;
    dev().failAfterPages = 1;
    ASSERT_EQ(run(), Outcome::Failed);
    EXPECT_EQ(dev().aborted, 1);
    for (const auto& doc : dev().documents) EXPECT_FALSE(doc.ended);
    EXPECT_EQ(key("Rpt_Date", "DenpyouNum"), "42") << "the number is used up";
    EXPECT_EQ(key("Company", "MyCompany"), "old");
    const auto boxes = env.boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]["title"].toString(), " 印刷エラー");
    EXPECT_EQ(boxes[0]["text"].toString(),
              printerror::boxText(PrintDevice::failureLine(PrintDevice::Failure::NoNewPage)));
}

// The ini's bytes are kept before it is made read-only. Each of two runs fails before beginning
// any document, leaves 41, and adds exactly one critical box naming the file, so a repeated
// failure neither prints nor writes anything.
TEST_F(VoucherPrintRunTest, NumberThatCannotBeStoredPrintsNothing) {
    const QByteArray before = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(this->run(), Outcome::Failed) << run;
        EXPECT_TRUE(dev().documents.isEmpty()) << "no document begun, run " << run;
        EXPECT_EQ(key("Rpt_Date", "DenpyouNum"), "41") << run;
        const auto boxes = env.boxes();
        ASSERT_EQ(boxes.size(), run);
        EXPECT_EQ(boxes.last()["title"].toString(), " 印刷エラー");
        EXPECT_EQ(boxes.last()["icon"].toString(), "critical");
        EXPECT_EQ(boxes.last()["text"].toString(),
                  printerror::boxText("伝票番号 を 保存できません。 「" + ini +
                                      "」 が 読み取り専用 です。"));
    }
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "neither the number nor the entry values";
    EXPECT_FALSE(QFileInfo(ini).permissions() & QFile::WriteOwner) << "still read-only";
}

// A stored number that is no whole number stops the run with the print-error box: nothing
// is printed and the number stays, so no voucher number is ever given twice.
TEST_F(VoucherPrintRunTest, StoredNumberThatIsNoWholeNumberPrintsNothing) {
    // Each case starts from no log file and no recorded documents, so the single box and the empty
    // document list belong to that case alone.
    for (const char* stored : {"41 ;c", "1e3", "12345678901234567890"}) {
        SCOPED_TRACE(stored);
        QFile::remove(env.logPath());
        dev().documents.clear();
        // The bad text is written into the ini through rpt, and it must still read the same after
        // the failed run.
        rpt.setDenpyouNum(stored);
        EXPECT_EQ(run(), Outcome::Failed);
        EXPECT_TRUE(dev().documents.isEmpty());
        EXPECT_EQ(key("Rpt_Date", "DenpyouNum"), stored);
        EXPECT_EQ(key("Company", "MyCompany"), "old");
        const auto boxes = env.boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]["title"].toString(), " 印刷エラー");
        EXPECT_EQ(boxes[0]["text"].toString(),
                  printerror::boxText(QStringLiteral("印刷設定 の 伝票番号 「") + stored +
                                      QStringLiteral("」 を 番号 として 読めません。")));
    }
}

// The number is taken in a turn of the print ini folder's lock, which a station's hand-off
// holds until its Invoxa has read the pair: a run waits for it, and past the wait prints
// nothing and keeps the number, so two stations printing at once never share one.
TEST_F(VoucherPrintRunTest, TheNumberWaitsForAnotherStationsHandOff) {
    // The exclusive lock is taken with no wait, standing in for another station's unfinished
    // hand-off on the same folder.
    FolderLock handOff;
    ASSERT_EQ(handOff.take(env.path(), FolderLock::Mode::Exclusive, 0), FolderLock::Result::Taken);
    VoucherPrintRun::setLockWaitMs(100);
    EXPECT_EQ(run(), Outcome::Failed);
    EXPECT_TRUE(dev().documents.isEmpty());
    EXPECT_EQ(key("Rpt_Date", "DenpyouNum"), "41");
    EXPECT_EQ(key("Company", "MyCompany"), "old");
    const auto boxes = env.boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]["title"].toString(), " 印刷エラー");
    EXPECT_TRUE(
        boxes[0]["text"].toString().contains("伝票番号 を 取れません。 この 端末 の 前回 の "
                                             "「伝票」 の 受け渡し が 終わっていないためです。"));

    // With -1, the run must outlast the other thread's 50 ms hold and still succeed, so it waits
    // until the release rather than giving up.
    VoucherPrintRun::setLockWaitMs(-1);
    // Let go by another thread, as another program would: no timer runs inside the wait.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        handOff.release();
    });
    EXPECT_EQ(run(), Outcome::Done);
    // The thread is joined only after run() returns, which shows the release happened while the
    // run was waiting.
    letGo.join();
    EXPECT_EQ(key("Rpt_Date", "DenpyouNum"), "42");
    EXPECT_EQ(key("Company", "MyCompany"), "new");
}

// Each failure on a run of its own, so no earlier run's documents or values are left over.
class VoucherPrintRunDeviceFailureTest : public VoucherPrintRunTest,
                                         public ::testing::WithParamInterface<printerror::Kind> {};

// Each Kind gives the device's failure point, how many pages succeed first, and the cause whose
// failureLine the box must show.
TEST_P(VoucherPrintRunDeviceFailureTest, EveryDeviceFailureIsAPrintErrorNamingItsCause) {
    dev().failAt = GetParam().at;
    dev().failAfterPages = GetParam().afterPages;
    EXPECT_EQ(run(), Outcome::Failed);
    EXPECT_EQ(key("Company", "MyCompany"), "old");
    for (const auto& doc : dev().documents) EXPECT_FALSE(doc.ended);
    const auto boxes = env.boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]["title"].toString(), " 印刷エラー");
    EXPECT_EQ(boxes[0]["text"].toString(),
              printerror::boxText(PrintDevice::failureLine(GetParam().cause)));
}

// The case name comes from each Kind's name, so a failure report names the device fault.
INSTANTIATE_TEST_SUITE_P(Device, VoucherPrintRunDeviceFailureTest,
                         ::testing::ValuesIn(printerror::kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// An unknown invoice layout stops the run before anything is stored, and the box reports that
// nothing could be prepared.
TEST_F(VoucherPrintRunTest, MissingLayoutIsAPrintError) {
    choice.nouhin = true;  // the delivery layouts come later
    choice.seikyuLayout = "frmRpt_Unknown";
    EXPECT_EQ(run(), Outcome::Failed);
    EXPECT_EQ(key("Company", "MyCompany"), "old");
    const auto boxes = env.boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]["text"].toString(),
              printerror::boxText(QStringLiteral("印刷する 内容 を 用意できませんでした。")));
}

// A dialog answer of 0 is the cancel path: no document, no number taken, no box.
TEST_F(VoucherPrintRunTest, CancelledDialogChangesNothing) {
    dev().dialogAnswer = 0;
    EXPECT_EQ(run(), Outcome::Cancelled);
    EXPECT_TRUE(dev().documents.isEmpty());
    EXPECT_EQ(key("Rpt_Date", "DenpyouNum"), "41");
    EXPECT_TRUE(env.boxes().isEmpty());
}

// Only "ZERO" in uppercase moves the origin. With "zero" the globals keep the device's own 100 and
// 200, and with "ZERO" the date heading drawn at 7110, 780 lands at 6435, 15.
TEST_F(VoucherPrintRunTest, OffsetCorrectionOnlyForZero) {
    dev().offsets[0] = 100;
    dev().offsets[1] = 200;
    IniFile(ini).putIniString("FileName", "OffSetFlg", "zero");
    ASSERT_EQ(run(), Outcome::Done);
    EXPECT_EQ(g_OffsetX, 100);
    EXPECT_EQ(g_OffsetY, 200);

    IniFile(ini).putIniString("FileName", "OffSetFlg", "ZERO");
    ASSERT_EQ(run(), Outcome::Done);
    // The customer address line's left (675) and the top rule (765) become the origin.
    EXPECT_EQ(g_OffsetX, 675);
    EXPECT_EQ(g_OffsetY, 765);
    bool found = false;
    for (const Item& i : dev().documents.last().pages[0])
        if (i.text == QStringLiteral("日　　　　付") && i.rect.top() < 1000) {
            found = true;
            EXPECT_EQ(i.rect.topLeft(), QPoint(7110 - 675, 780 - 765));
        }
    EXPECT_TRUE(found);
}

// With the range set to page 1, the run prints page 1 of each set. The date at 6990, 720 becomes
// 6270, -45 on the invoice, so a corrected position can fall above the origin. The date at 7050,
// 720 becomes 6330, 330 on the delivery page, and dateAt returns -1, -1 when the date is missing.
TEST_F(VoucherPrintRunTest, BothSetsCorrectedFromThePrintersOwnOffsets) {
    dev().offsets[0] = 100;
    dev().offsets[1] = 200;
    IniFile(ini).putIniString("FileName", "OffSetFlg", "ZERO");
    choice.nouhin = true;
    choice.plain = false;
    choice.seikyuLayout = "frmRpt_None_Seikyu_Small";
    choice.nouhinLayout = "frmRpt_None_Nouhin_Small";
    choice.last = 1;
    ASSERT_EQ(run(), Outcome::Done);
    const auto& pages = dev().documents.last().pages;
    ASSERT_EQ(pages.size(), 2) << "invoice page 1, then delivery page 1";
    auto dateAt = [](const QList<Item>& page) {
        for (const Item& i : page)
            if (i.text == QStringLiteral("2026年12月12日") && i.rect.top() < 2000)
                return i.rect.topLeft();
        return QPoint(-1, -1);
    };
    // Invoice anchors 720 / 765, delivery anchors 720 / 390, each from the printer's offsets.
    EXPECT_EQ(dateAt(pages[0]), QPoint(6990 - 720, 720 - 765));
    EXPECT_EQ(dateAt(pages[1]), QPoint(7050 - 720, 720 - 390));
}

}  // namespace

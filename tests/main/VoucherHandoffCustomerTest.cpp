// A customer block the print ini will not take is said at the hand-off, with the reason, and
// carried in the hand-off file, so the voucher shows the customer handed over.
#include <QDir>
#include <QFile>

#include "common/HandoffCsv.h"
#include "common/HandoffCustomer.h"
#include "common/ProgramStart.h"
#include "main/VoucherHandoff.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "tests/main/ListTestSupport.h"

namespace {

class VoucherHandoffCustomerTest : public listtest::ListDb {
protected:
    void SetUp() override {
        listtest::ListDb::SetUp();
        m_orv = m_dir.filePath("orv");
        QDir().mkpath(m_orv + "/exe");
        QDir().mkpath(m_orv + "/Ini");
        m_ini.setPath(m_orv + "/Ini");
        m_ini.setYouCode("C0");
        m_ini.setYouCompany("前回商事");
        raw().insert("KokyakuTB", {{"Code", "C1"}, {"Name", "甲商事"}, {"Zip", "100-0001"}});
        // An Invoxa stand-in that only says it has read: a refusal here is the customer's,
        // never the voucher's start.
        QFile invoxa(m_orv + "/exe/Invoxa");
        ASSERT_TRUE(invoxa.open(QIODevice::WriteOnly));
        invoxa.write(("#!/bin/sh\n" + listtest::invoxaReportsRead()).toUtf8());
        invoxa.close();
        invoxa.setPermissions(invoxa.permissions() | QFile::ExeOwner);
        ProgramStart::setProgramsFolder(m_orv + "/exe");
    }
    void TearDown() override {
        ProgramStart::setProgramsFolder(QString());
        listtest::ListDb::TearDown();
    }
    VoucherHandoff::Outcome run() {
        return VoucherHandoff::handOff(db(), m_ini, m_orv, {}, QStringList(15, "t"), "C1", "担当");
    }
    QStringList csvLines() const {
        return HandoffCsv::readLines(m_orv + "/Ini/FileCsv.csv").value_or(QStringList());
    }
    QString iniFile() const { return m_orv + "/Ini/OrvPrint.ini"; }

    QString m_orv;
    c_RptIniFileIO m_ini;
};

// A read-only print ini: the lines carry the customer. The hand-off file lives beside the ini,
// so a read-only folder refuses the whole hand-off, nothing stored.
TEST_F(VoucherHandoffCustomerTest, ReadOnlyIniOrFolderIsSaidAndTheCustomerCarried) {
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup;
    {
        const QString folder = m_orv + "/Ini";
        const auto before = QFile::permissions(folder);
        ASSERT_TRUE(QFile::setPermissions(folder, readOnly));
        EXPECT_EQ(run(), VoucherHandoff::Outcome::NotWritten);
        QFile::setPermissions(folder, before);
        EXPECT_EQ(m_ini.YouCode(), "C0") << "the ini kept the previous customer";
        EXPECT_TRUE(csvLines().isEmpty());
        const auto b = boxes();
        ASSERT_EQ(b.size(), 1);
        EXPECT_EQ(b[0]["icon"].toString(), "critical");
        EXPECT_TRUE(b[0]["text"].toString().startsWith("「" + m_orv +
                                                       "/Ini/FileCsv.csv」 を "
                                                       "書き込めませんでした。"));
        EXPECT_TRUE(b[0]["text"].toString().contains("「" + folder + "」 フォルダ"));
    }
    const struct {
        const char* name;
        bool fileReadOnly;
        QString reason;
    } cases[] = {
        {"read-only file", true, "「" + iniFile() + "」 が 読み取り専用 です。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_log);
        const QString locked = c.fileReadOnly ? iniFile() : m_orv + "/Ini";
        const auto before = QFile::permissions(locked);
        ASSERT_TRUE(QFile::setPermissions(locked, c.fileReadOnly ? QFile::ReadOwner : readOnly));
        EXPECT_EQ(run(), VoucherHandoff::Outcome::Started);
        QFile::setPermissions(locked, before);

        EXPECT_EQ(m_ini.YouCode(), "C0") << "the ini kept the previous customer";
        const auto b = boxes();
        ASSERT_GE(b.size(), 1);
        EXPECT_EQ(b[0]["title"].toString(), " 「伝票」 印刷");
        EXPECT_EQ(b[0]["icon"].toString(), "exclamation");
        EXPECT_EQ(b[0]["text"].toString(),
                  "得意先 「 C1 甲商事 」 を 印刷設定 に 保存できませんでした。　　　\r\n\r\n"
                  "　" +
                      c.reason +
                      "\r\n\r\n"
                      "　伝票 には この 得意先 を 表示しますが、\r\n"
                      "　書き込めるように なるまで 印刷 は できません。");
        const QStringList lines = csvLines();
        ASSERT_EQ(lines.size(), 2) << "the titles and the customer line";
        QString last = lines.last();
        QStringList fields;
        CsvSplit(last, fields);
        const auto carried = HandoffCustomer::fromFields(fields);
        ASSERT_TRUE(carried);
        EXPECT_EQ(carried->code, "C1");
        EXPECT_EQ(carried->company, "甲商事");
        EXPECT_EQ(carried->zip, "100-0001");
        EXPECT_EQ(carried->staff, "担当");
    }

    // A writable ini takes the customer; the file stays as it always was.
    QFile::remove(m_log);
    run();
    EXPECT_EQ(m_ini.YouCode(), "C1");
    EXPECT_EQ(m_ini.YouCompany(), "甲商事");
    EXPECT_EQ(csvLines().size(), 1);
    for (const auto& box : boxes())
        EXPECT_NE(box["icon"].toString(), "exclamation") << box["text"].toString().toStdString();
}

// A customer line that cannot be written is never ignored: a name neither the code-page ini
// nor the hand-off can hold, or a hand-off file that may not be written, refuses the hand-off
// with a box before anything is stored, and no voucher is started with another customer.
TEST_F(VoucherHandoffCustomerTest, CustomerLineThatCannotBeWrittenRefusesTheHandOff) {
    raw().insert("KokyakuTB", {{"Code", "C2"}, {"Name", "𠮷田商店"}, {"Zip", "200-0002"}});
    const QByteArray before = "[Custom]\r\nYouCode=C0\r\nYouCompany=\x91\x4F\x89\xF1\r\n";
    const QString csv = m_orv + "/Ini/FileCsv.csv";
    const struct {
        const char* name;
        QString customer;
        bool csvReadOnly;
        QStringList said;
    } cases[] = {
        {"a name neither can hold",
         "C2",
         false,
         {"得意先 「 C2 𠮷田商店 」 を 伝票 に 渡せませんでした。",
          "「 𠮷 」 は 「" + iniFile() + "」 に 書けない 文字 です。",
          "「 𠮷 」 は 出荷情報 の ファイル にも 書けない 文字 です。"}},
        {"a hand-off file that may not be written",
         "C1",
         true,
         {"「" + csv + "」 を 書き込めませんでした。", "「" + csv + "」 が 読み取り専用 です。"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_log);
        QFile::remove(csv);
        QFile ini(iniFile());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(before);
        ini.close();
        if (c.csvReadOnly) {
            QFile f(csv);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old\r\n");
            f.close();
            QFile::setPermissions(csv, QFile::ReadOwner);
        }
        EXPECT_EQ(VoucherHandoff::handOff(db(), m_ini, m_orv, {}, QStringList(15, "t"), c.customer,
                                          "担当"),
                  VoucherHandoff::Outcome::NotWritten);
        QFile::setPermissions(csv, QFile::ReadOwner | QFile::WriteOwner);
        const auto b = boxes();
        ASSERT_EQ(b.size(), 1);
        EXPECT_EQ(b[0]["icon"].toString(), "critical");
        for (const QString& part : c.said)
            EXPECT_TRUE(b[0]["text"].toString().contains(part))
                << b[0]["text"].toString().toStdString();
        QFile after(iniFile());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << "nothing of the customer is stored";
        if (c.csvReadOnly)
            EXPECT_EQ(csvLines(), QStringList{"old"});
        else
            EXPECT_FALSE(QFile::exists(csv));
    }
}

// A line break that another program stored in a customer's value fits no ini value: the hand-off
// is refused whole with a box naming the value, before anything is written; nothing is cut,
// joined or carried in the file instead.
TEST_F(VoucherHandoffCustomerTest, ALineBreakInACustomersValueRefusesTheHandOffNamingIt) {
    raw().insert("KokyakuTB",
                 {{"Code", "C3"}, {"Name", "乙商事"}, {"Address", "東京都\r\n千代田区"}});
    raw().insert("KokyakuTB", {{"Code", "C4"}, {"Name", "丙\n商事"}});
    raw().insert("KokyakuTB", {{"Code", "C5"}, {"Name", "丁商事"}, {"Tel", "03\r1234"}});
    const struct {
        const char* customer;
        const char* staff;
        QString named;
    } cases[] = {
        {"C3", "担当", "「住所」 （ YouAddress ） に 改行 が あります。"},
        {"C4", "担当", "「名称」 （ YouCompany ） に 改行 が あります。"},
        {"C5", "担当", "「電話番号」 （ YouTel ） に 改行 が あります。"},
        {"C1", "担\n当", "「担当者」 （ MyTan ） に 改行 が あります。"},
    };
    const QByteArray before = "[Custom]\r\nYouCode=C0\r\nYouCompany=前回商事\r\n";
    const QString csv = m_orv + "/Ini/FileCsv.csv";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.customer);
        QFile::remove(m_log);
        QFile::remove(csv);
        QFile ini(iniFile());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(before);
        ini.close();
        EXPECT_EQ(VoucherHandoff::handOff(db(), m_ini, m_orv, {}, QStringList(15, "t"), c.customer,
                                          QString::fromUtf8(c.staff)),
                  VoucherHandoff::Outcome::NotWritten);
        const auto b = boxes();
        ASSERT_EQ(b.size(), 1);
        EXPECT_EQ(b[0]["title"].toString(), " 「伝票」 印刷");
        EXPECT_EQ(b[0]["icon"].toString(), "critical");
        const QString text = b[0]["text"].toString();
        for (const QString& part :
             {QString("得意先 「 ") + c.customer, c.named,
              "印刷設定 「" + iniFile() + "」 の 値 には 改行 を 書けません。",
              QString("伝票 は 起動しません。")})
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        EXPECT_FALSE(text.contains("書き込めませんでした")) << text.toStdString();
        QFile after(iniFile());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << "nothing of the customer is stored";
        EXPECT_FALSE(QFile::exists(csv));
    }
}

}  // namespace

// The reader port chosen on page 4 when Orvsys.ini will not take it: the user is told that it
// was not stored and why, and the choice goes on showing the port that is stored.
#include <QComboBox>
#include <QFileInfo>

#include "master/PortChoice.h"
#include "master/PortPage.h"
#include "tests/master/MasterFixture.h"

namespace {

class PortChoiceTest : public MasterFixture {
protected:
    void TearDown() override {
        // Writable again, so that the installation can be removed.
        const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QFile::setPermissions(winFolder(), all);
        QFile::setPermissions(iniFile(), QFile::ReadOwner | QFile::WriteOwner);
        MasterFixture::TearDown();
    }
    QString winFolder() const { return m_tmp.filePath(QStringLiteral("win")); }
    QString iniFile() const { return m_tmp.filePath(QStringLiteral("win/Orvsys.ini")); }
    PortPage& port() { return *static_cast<PortPage*>(m_form->page(frmMaster::Port)); }
};

TEST_F(PortChoiceTest, AChoiceTheIniRefusesIsToldAndTheStoredPortStaysShown) {
    // Read-only means the owner's write bit, for root as well.
    const struct {
        const char* what;
        const char* stored;  // "" for no CommPortNo at all
        bool fileReadOnly, folderReadOnly;
        const char* why;
        const char* kept;
    } cases[] = {
        {"read-only file", "2", true, false, "Orvsys.ini」 が 読み取り専用 です。",
         "「ＣＯＭ２」 の まま"},
        {"read-only folder", "2", false, true, "」 フォルダ が 読み取り専用 です。",
         "「ＣＯＭ２」 の まま"},
        {"read-only file without a port", "", true, false, "読み取り専用",
         "ポート番号 は 保存されていません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_IniFileIO.reset();
        QFile::setPermissions(winFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(iniFile(), QFile::ReadOwner | QFile::WriteOwner);
        writeSystemIniWith(*c.stored ? QStringLiteral("[Comm]\r\nCommPortNo=%1\r\n").arg(c.stored)
                                     : QString());
        if (c.fileReadOnly) QFile::setPermissions(iniFile(), QFile::ReadOwner);
        if (c.folderReadOnly)
            QFile::setPermissions(winFolder(), QFile::ReadOwner | QFile::ExeOwner);
        const QString before = systemIni();
        QFile::remove(boxLog());
        showForm();
        m_form->SSTab_mas->setCurrentIndex(frmMaster::Port);
        EXPECT_EQ(boxTitles(), QStringList()) << "showing the stored port stores nothing new";

        port().ComboCom->setCurrentIndex(2);  // ＣＯＭ３
        ASSERT_EQ(boxTitles(), QStringList{QStringLiteral("ポート番号 の 保存エラー")});
        const QString text = boxes()[0]["text"].toString();
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("「ＣＯＭ３」 を ポート番号 として 保存できませんでした。")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.why))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.kept))) << text.toStdString();
        EXPECT_EQ(systemIni(), before);
        EXPECT_EQ(port().ComboCom->currentIndex(), *c.stored ? 1 : -1);
        // Shown again later, the page still shows what is stored.
        m_form->SSTab_mas->setCurrentIndex(0);
        m_form->SSTab_mas->setCurrentIndex(frmMaster::Port);
        EXPECT_EQ(port().ComboCom->currentIndex(), *c.stored ? 1 : -1);
        EXPECT_EQ(boxTitles().size(), 1);
        m_form.reset();
    }
}

TEST_F(PortChoiceTest, AWritableIniTakesTheChoiceWithoutABox) {
    writeSystemIni(QStringLiteral("2"));
    showForm();
    m_form->SSTab_mas->setCurrentIndex(frmMaster::Port);
    port().ComboCom->setCurrentIndex(3);
    EXPECT_EQ(boxTitles(), QStringList());
    EXPECT_TRUE(systemIni().contains(QStringLiteral("CommPortNo=4")));
    EXPECT_EQ(PortChoice::Stored(), QStringLiteral("4"));
    EXPECT_EQ(port().ComboCom->currentIndex(), 3);
}

TEST_F(PortChoiceTest, WhyNamesWhatStoodInTheWay) {
    EXPECT_TRUE(PortChoice::WhyNotWritten(m_tmp.filePath("nowhere/Orvsys.ini"))
                    .endsWith(QStringLiteral("nowhere」 フォルダ が ありません。")));
    // A folder standing where the file should be is named as no regular file.
    QDir(m_tmp.path()).mkpath(QStringLiteral("dir/Orvsys.ini"));
    EXPECT_TRUE(PortChoice::WhyNotWritten(m_tmp.filePath("dir/Orvsys.ini"))
                    .endsWith(QStringLiteral("Orvsys.ini」 は 通常の ファイル では ありません。")));
}

}  // namespace

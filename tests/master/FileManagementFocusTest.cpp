// Where the user stands after file management closed the database: whatever page was shown and
// in whatever order its boxes came, Master is back on the products page, enabled, the active
// window, with the focus in the product code box, so the next scan or typed key lands there.
#include <sqlite3.h>

#include <QDir>
#include <QTabWidget>
#include <deque>
#include <functional>

#include "FileManagement.h"
#include "MasterFixture.h"
#include "common/frm_DirFile.h"
#include "tests/common/DialogLeave.h"

namespace {

using Chooser = std::function<void(frm_DirFile&)>;

class FileManagementFocusTest : public MasterFixture {
protected:
    void SetUp() override {
        MasterFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_TEMPLATE_DB), orvPath() + "/DB/orvorg.mdb"));
        bk = orvPath() + "/bk";
        ASSERT_TRUE(QDir().mkpath(bk));
        frm_DirFile::setVolumeLister([] {
            return QList<frm_DirFile::Volume>{{QStringLiteral("/"), true}};
        });
        addProduct("A", "品A");
        // A backup in the write-ahead journal mode, and one that is no database at all.
        ASSERT_TRUE(QFile::copy(dbPath(), bk + "/wal.orv"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(bk + "/wal.orv").constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        QFile junk(bk + "/junk.orv");
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("this is no database\r\n");
    }
    void TearDown() override {
        frm_DirFile::setVolumeLister(nullptr);
        MasterFixture::TearDown();
    }

    Chooser saveAs(const QString& name) {
        return [this, name](frm_DirFile& c) {
            c.setDirPath(bk);
            c.txtFileName->setText(name);
            c.CmdOK->click();
        };
    }
    Chooser load(const QString& file, bool noNameFirst = false) {
        return [this, file, noNameFirst](frm_DirFile& c) {
            c.setDirPath(bk);
            if (noNameFirst) c.CmdOK->click();  // 「ファイル名 未指定エラー」: the chooser stays
            EXPECT_TRUE(c.clickFile(file));
            c.CmdOK->click();
        };
    }
    static Chooser leave(LeaveBy how) {
        return [how](frm_DirFile& c) { Leave(c, how); };
    }

    QString bk;
};

// One press of 決定 with `option` chosen, as a user does it.
void confirm(frmBackUp& d, QRadioButton* frmBackUp::*option) {
    (d.*option)->setChecked(true);
    d.CmdOK->setFocus();
    d.CmdOK->click();
}

TEST_F(FileManagementFocusTest, EveryReturnThatClosedTheDatabasePutsTheFocusInTheCodeBox) {
    const struct Case {
        const char* what;
        int page;  // shown when file management starts
        QStringList answers;
        std::vector<Chooser> choosers;  // one for each chooser shown, in order
        std::function<void(frmBackUp&)> dialog;
    } cases[] = {
        {"save",
         frmMaster::Products,
         {"yes", "ok"},
         {saveAs("data1")},
         [](frmBackUp& d) { confirm(d, &frmBackUp::optSave); }},
        {"reset",
         frmMaster::Port,
         {"no", "yes", "ok"},
         {},
         [](frmBackUp& d) { confirm(d, &frmBackUp::optInit); }},
        {"a damaged backup refused, no file name, a WAL backup loaded",
         frmMaster::Han,
         {"no", "yes", "ok", "no", "ok", "yes", "ok"},
         {load("junk.orv"), load("wal.orv", true)},
         [](frmBackUp& d) {
             confirm(d, &frmBackUp::optRead);
             confirm(d, &frmBackUp::optRead);
         }},
        {"save chooser left by Esc, a damaged backup refused, then back",
         frmMaster::Partners,
         {"no", "yes", "ok"},
         {leave(LeaveBy::Escape), load("junk.orv")},
         [](frmBackUp& d) {
             confirm(d, &frmBackUp::optSave);
             confirm(d, &frmBackUp::optRead);
             d.CmdEnd->click();
         }},
        {"saved first, the load's chooser closed by its close box, then back",
         frmMaster::Staff,
         {"yes", "yes", "ok"},
         {saveAs("first"), leave(LeaveBy::CloseBox)},
         [](frmBackUp& d) {
             confirm(d, &frmBackUp::optRead);
             Leave(d, LeaveBy::Escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(boxLog());
        showForm();
        QApplication::setActiveWindow(m_form.get());
        m_form->SSTab_mas->setCurrentIndex(c.page);
        QApplication::processEvents();
        m_form->CmdBkUp->setFocus();

        std::deque<Chooser> choosers(c.choosers.begin(), c.choosers.end());
        OnShown<frm_DirFile> chooser([&](frm_DirFile& d) {
            ASSERT_FALSE(choosers.empty()) << "a chooser more than expected";
            const Chooser next = choosers.front();
            choosers.pop_front();
            next(d);
        });
        OnShown<frmBackUp> user([&](frmBackUp& d) {
            c.dialog(d);
            EXPECT_FALSE(d.isVisible()) << "the dialog is still open";
        });
        answer(c.answers);
        m_form->CmdBkUp_Click();
        // No window manager gives the window back the keyboard here: it takes it itself.
        QApplication::processEvents();
        EXPECT_TRUE(choosers.empty());
        EXPECT_FALSE(frmBackUp::g_Cancel);
        ASSERT_TRUE(g_DBCtl && g_DBCtl->isOpen());
        EXPECT_FALSE(g_EndFlg);

        EXPECT_EQ(m_form->CurrentPage(), frmMaster::Products);
        EXPECT_TRUE(m_form->isEnabled());
        EXPECT_EQ(QApplication::activeWindow(), m_form.get());
        EXPECT_EQ(QApplication::focusWidget(), list(0).txtbar)
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : std::string("no control"));
        m_form.reset();
        QFile::remove(bk + "/data1.orv");
        QFile::remove(bk + "/first.orv");
    }
}

}  // namespace

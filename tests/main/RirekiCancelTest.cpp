// Leaving any dialog of the history save and load without confirming it does nothing.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "common/frm_DirFile.h"
#include "main/RirekiCommand.h"
#include "main/RirekiDB.h"
#include "main/frmRirekiFileExt.h"
#include "main/frmRirekiFromTo.h"
#include "tests/BoxWatch.h"
#include "tests/common/DialogLeave.h"
#include "tests/main/MainWindowFixture.h"
#include "tests/storekeep/HistoryTestSupport.h"

namespace {

// Acts on each dialog of the given class as it is shown.
class DialogDriver : public QObject {
public:
    // Run on each matching dialog once it is showing; when empty, the dialog is only counted and
    // left open, so the guard timer in SetUp eventually closes it.
    std::function<void(QDialog&)> act;
    QString className;
    // Counts Show events of the named class, so each test checks how many times each dialog
    // actually opened.
    int shown = 0;

protected:
    // Installed on the application, so it sees every object's events. The class name must match
    // exactly: subclasses are ignored. The action is deferred with a zero timer so it runs once
    // the dialog is shown and its event loop is running, and the timer is tied to the dialog so it
    // is dropped if the dialog is destroyed first. Returning false lets the Show event proceed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && event->type() == QEvent::Show &&
            className == dialog->metaObject()->className()) {
            ++shown;
            QTimer::singleShot(0, dialog, [this, dialog] {
                // Makes the dialog the active window before the action runs on it.
                QApplication::setActiveWindow(dialog);
                if (act) act(*dialog);
            });
        }
        return false;
    }
};

class RirekiCancelTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // If the base fixture failed fatally, the rest of the setup would act on a half-built
        // window, so it stops here.
        if (HasFatalFailure()) return;
        hist = orvPath() + QStringLiteral("/hist");
        ASSERT_TRUE(QDir().mkpath(hist));
        // Replaced with a single root volume so the folder chooser lists a known set; TearDown
        // restores the default with nullptr.
        frm_DirFile::setVolumeLister([] {
            return QList<frm_DirFile::Volume>{{QStringLiteral("/"), true}};
        });
        openDatabase();
        g_ListIniFileIO->setRirekiPath(hist);
        qApp->installEventFilter(&chooser);
        qApp->installEventFilter(&other);
        // The chooser's class is fixed for every test; each test sets the other driver's class
        // itself.
        chooser.className = QStringLiteral("frm_DirFile");
        guard.setSingleShot(true);
        // If any dialog is still open after 20 s, the test fails and every visible dialog is
        // closed with done(0), so the run ends instead of hanging.
        QObject::connect(&guard, &QTimer::timeout, [] {
            ADD_FAILURE() << "a dialog stayed open";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(0);
        });
        guard.start(20000);
    }
    void TearDown() override {
        qApp->removeEventFilter(&chooser);
        qApp->removeEventFilter(&other);
        frm_DirFile::setVolumeLister(nullptr);
        MainWindowFixture::TearDown();
    }

    // An unreadable or missing file gives an empty array, so "no file before and after" still
    // compares equal.
    QByteArray listIniBytes() const {
        QFile f(iniPath(QStringLiteral("OrvList.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList rows(const QString& sql) const { return HistoryRows::dump(*g_DBCtl, sql); }
    // The extension of the settings row as another program reads it: only what is committed.
    QString otherProgramsExtension() const {
        // A second connection to the same data file sees only committed rows. Its error boxes are
        // turned off so a failed open shows nothing and returns the marker text. Several matching
        // rows are joined with commas, and no row gives an empty string.
        DBCtl otherProgram;
        otherProgram.setDBErrorMsgFlg(false);
        if (otherProgram.DBInit(dbPath()) != 0) return QStringLiteral("<not opened>");
        const QStringList found =
            HistoryRows::dump(otherProgram, "SELECT KakuTyo FROM RirekiTB WHERE DateFrom = 'Orv'");
        return found.join(u',');
    }

    QString hist;
    DialogDriver chooser, other;
    QTimer guard;
};

TEST_F(RirekiCancelTest, LeavingTheChooserOfASaveOrALoadChangesNothing) {
    HistoryRows::receipt(*g_DBCtl, "20050301090000", "P001", "20050301", "1");
    g_DBCtl->SQLData(
        "INSERT INTO RirekiTB VALUES ('Orv', 'Sys', 'rrk', '00000000', '00000000000000')");
    g_DBCtl->SQLData(
        "INSERT INTO RirekiTB VALUES ('20050101', '20050131', 'rrk', '4096', '20050201120000')");
    // Committed here so that the rollback before the final checks discards only what the jobs left
    // pending.
    g_DBCtl->DBCommite();
    // An empty file named after the registered January period, which gives the load's chooser a
    // file to select.
    QFile saved(hist + "/RRK20050101-20050131.rrk");
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.close();
    // The extension matches the register's "rrk", and no driver handles the extension dialog in
    // this test.
    g_RrkKakuTyo = QStringLiteral("rrk");
    const QByteArray iniBefore = listIniBytes();
    const QStringList receipts = rows("SELECT * FROM InpTB");
    const QStringList register_ = rows("SELECT * FROM RirekiTB ORDER BY DateFrom");

    // The save's period dialog confirms a period that holds the receipt.
    other.className = QStringLiteral("frmRirekiFromTo");
    // Confirms a March period that holds the 20050301 receipt, so the save moves on to the
    // chooser.
    other.act = [](QDialog& d) {
        auto& period = static_cast<frmRirekiFromTo&>(d);
        period.Period->setDates(QStringLiteral("20050301"), QStringLiteral("20050331"));
        period.CmdOK->click();
    };
    for (bool load : {false, true}) {
        for (LeaveBy how : kAllLeaves) {
            SCOPED_TRACE(std::string(load ? "load / " : "save / ") + LeaveByName(how));
            // Captures load and how by reference for this pass. On a load it selects the file
            // first, so leaving discards a real choice.
            chooser.act = [&](QDialog& d) {
                auto& c = static_cast<frm_DirFile&>(d);
                EXPECT_EQ(c.DirPath(), hist);
                if (load) {
                    EXPECT_TRUE(c.clickFile(QStringLiteral("RRK20050101-20050131.rrk")));
                }
                Leave(d, how);
            };
            const int result =
                load ? RirekiCommand::RirekiLoad(nullptr) : RirekiCommand::RirekiSave(nullptr);
            EXPECT_EQ(result, RirekiDB::NothingDone);
        }
    }
    // Two jobs with three ways of leaving give 6 chooser dialogs. The period dialog opens only on
    // the 3 saves.
    EXPECT_EQ(chooser.shown, 6);
    EXPECT_EQ(other.shown, 3);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(QDir(hist).entryList(QDir::Files),
              QStringList{QStringLiteral("RRK20050101-20050131.rrk")});
    EXPECT_EQ(listIniBytes(), iniBefore);
    // Discards anything left uncommitted, so the comparisons below read only committed rows.
    g_DBCtl->DBRollback();
    EXPECT_EQ(rows("SELECT * FROM InpTB"), receipts);
    EXPECT_EQ(rows("SELECT * FROM RirekiTB ORDER BY DateFrom"), register_);
}

TEST_F(RirekiCancelTest, LeavingTheExtensionDialogWritesNoSettingsRow) {
    addBaseData();
    frmMain& form = loadForm();
    showForm();
    other.className = QStringLiteral("frmRirekiFileExt");
    for (LeaveBy how : kAllLeaves) {
        SCOPED_TRACE(LeaveByName(how));
        other.act = [&](QDialog& d) {
            static_cast<frmRirekiFileExt&>(d).txtFileExt->setText(QStringLiteral("abc"));
            Leave(d, how);
        };
        // Text is typed before each way of leaving, so the test checks that leaving discards typed
        // input. The folder chooser must never open afterwards, and the form must be enabled
        // again.
        RirekiCommand::cmdRirekiOut_Click(form);
        EXPECT_EQ(g_RrkKakuTyo, QString());
        EXPECT_EQ(g_DBCtl->TblRrk_w().GetNum(QString()), 0);
        EXPECT_TRUE(form.isEnabled());
    }
    EXPECT_EQ(other.shown, 3);
    EXPECT_EQ(chooser.shown, 0);
    EXPECT_EQ(boxTitles(), QStringList{});
}

// The first save stores the extension at once: no lock is held while the period dialog is
// open, going back there leaves nothing pending, and the extension is never asked again.
TEST_F(RirekiCancelTest, TheFirstSaveStoresItsExtensionAtOnceAndHoldsNoLockInItsDialogs) {
    addBaseData();
    frmMain& form = loadForm();
    showForm();
    other.className = QStringLiteral("frmRirekiFileExt");
    other.act = [](QDialog& d) {
        auto& ext = static_cast<frmRirekiFileExt&>(d);
        ext.txtFileExt->setText(QStringLiteral("abc"));
        ext.CmdOK->click();
    };
    // A third driver, installed only for this test and removed after the loop.
    DialogDriver period;
    period.className = QStringLiteral("frmRirekiFromTo");
    QList<bool> othersCouldWrite;
    QStringList storedMeanwhile;
    // Inside the open period dialog, records whether another program could write and what it reads
    // as committed, then backs out.
    period.act = [&](QDialog& d) {
        othersCouldWrite << BoxWatch::othersCanWrite(dbPath());
        storedMeanwhile << otherProgramsExtension();
        Leave(d, LeaveBy::BackButton);
    };
    qApp->installEventFilter(&period);
    // The first click asks for the extension and stores it. The second click finds it stored, so
    // the extension dialog opens once and the period dialog twice.
    for (int i = 0; i < 2; ++i) {
        RirekiCommand::cmdRirekiOut_Click(form);
        // Lets deferred work run before the lock and the committed extension are checked.
        QCoreApplication::processEvents();  // back in the loop, idle
        EXPECT_EQ(otherProgramsExtension(), QStringLiteral("abc")) << "committed";
        EXPECT_FALSE(g_DBCtl->holdsWriteLock());
    }
    qApp->removeEventFilter(&period);
    EXPECT_EQ(other.shown, 1);
    EXPECT_EQ(period.shown, 2);
    EXPECT_EQ(othersCouldWrite, (QList<bool>{true, true}));
    EXPECT_EQ(storedMeanwhile, (QStringList{"abc", "abc"}));
    EXPECT_EQ(g_DBCtl->TblRrk_w().GetNum(QString()), 1);
    EXPECT_EQ(boxTitles(), QStringList{});
}

}  // namespace

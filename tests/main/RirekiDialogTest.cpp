/*
 * Tests the two history dialogs: the period dialog, which lists saved periods, proposes the next
 * one and checks the period on confirm, and the extension dialog, which validates and stores the
 * history file extension. The proposal rule is checked directly on a table of cases. The fixture
 * opens a live database, sets the extension to "rrk" and fixes the clock at 2025-01-31 09:00, so
 * proposals made from today are predictable. Message boxes are recorded through boxes(), and
 * scripted answers are set through an environment variable before the boxes appear. Layout tests
 * map label positions into dialog coordinates and compare them.
 */
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdlib>

#include "main/PeriodBoxes.h"
#include "main/RirekiDB.h"
#include "main/frmRirekiFileExt.h"
#include "main/frmRirekiFromTo.h"
#include "platform/Clock.h"
#include "tests/common/FormFontCheck.h"
#include "tests/storekeep/HistoryTestSupport.h"

namespace {

using namespace HistoryRows;

TEST(frmRirekiFromToProposal, FollowsTheNewestSavedPeriodOrStartsToday) {
    struct Case {
        const char* newestTo;
        QDate today;
        const char* from;
        const char* to;
    };
    // The cases fix the rule. With no saved period, the proposal runs from today to one month
    // later minus a day: 2025-01-31 gives 2025-02-27, and in a leap year 2024-01-31 gives
    // 2024-02-28. Otherwise it runs from the day after the newest end to that end plus one month,
    // clamped to the month's length: 20030228 gives 20030301 to 20030328, and 20040131 gives
    // 20040201 to 20040229. An end that is not a full date (7 digits) falls back to today.
    for (const Case& c : {Case{"", {2025, 1, 31}, "20250131", "20250227"},
                          Case{"", {2024, 1, 31}, "20240131", "20240228"},
                          Case{"", {2025, 3, 10}, "20250310", "20250409"},
                          Case{"20030131", {2025, 3, 10}, "20030201", "20030228"},
                          Case{"20040131", {2025, 3, 10}, "20040201", "20040229"},
                          Case{"20030228", {2025, 3, 10}, "20030301", "20030328"},
                          Case{"20031231", {2025, 3, 10}, "20040101", "20040131"},
                          Case{"2003130", {2025, 3, 10}, "20250310", "20250409"}}) {
        const auto [from, to] = frmRirekiFromTo::ProposedPeriod(c.newestTo, c.today);
        EXPECT_EQ(from.toStdString(), c.from) << c.newestTo;
        EXPECT_EQ(to.toStdString(), c.to) << c.newestTo;
    }
}

class RirekiDialogTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        live = openDb();
        g_RrkKakuTyo = QStringLiteral("rrk");
        Clock::setFixed(QDateTime(QDate(2025, 1, 31), QTime(9, 0)));
    }
    void TearDown() override {
        Clock::reset();
        StoreFixture::TearDown();
    }
    // The saved time is the from date plus 12:00:00. Asserting the status stops a test whose setup
    // row failed.
    void registerPeriod(const QString& from, const QString& to, const QString& ext = "rrk") {
        live->SQLData("INSERT INTO RirekiTB VALUES (" +
                      values({from, to, ext, "4096", from + "120000"}) + ")");
        ASSERT_EQ(live->Status(), 0);
    }
    // This row holds the extension rather than a period, and the period list leaves it out: with
    // it and two periods, the list has 2 items.
    void settingsRow() {
        live->SQLData(
            "INSERT INTO RirekiTB VALUES ('Orv', 'Sys', 'rrk', '00000000', "
            "'00000000000000')");
    }
    static void setPeriod(frmRirekiFromTo& d, const QString& from, const QString& to) {
        d.Period->setDates(from, to);
    }
    // The answers are read from the environment, and the reset makes the following boxes take them
    // in order.
    void answers(const char* words) {
        qputenv("ORV_MSGBOX_ANSWERS", words);
        MsgBoxResetAnswers();
    }
    QString lastTitle() const {
        return boxes().isEmpty() ? QString() : boxes().last().value("title").toString();
    }

    std::unique_ptr<DBCtl> live;
};

TEST_F(RirekiDialogTest, FileNameHintsStandUnderWhatTheyShow) {
    frmRirekiFromTo period(*live);
    frmRirekiFileExt extension;
    const struct {
        QDialog* form;
        QLabel* const* parts;
        QLabel* ext;
    } cases[] = {{&period, period.lblFileName.data(), period.lblFileNameExt},
                 {&extension, extension.lblFileName.data(), extension.lblFileNameExt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form->objectName().toStdString());
        const QLabel* name = c.parts[1];
        const QFontMetrics fm(name->font());
        // Measures the label text before the caption, adds half the caption's width, and maps that
        // point to dialog coordinates. This gives the caption's centre x, which the hint's centre
        // must match within 2 pixels.
        const auto captionCentre = [&](const QString& caption) {
            const int before =
                fm.horizontalAdvance(name->text().left(name->text().indexOf(caption)));
            return name->mapTo(c.form, QPoint(before + fm.horizontalAdvance(caption) / 2, 0)).x();
        };
        const auto hintCentre = [&](const QLabel* hint) {
            return hint->mapTo(c.form, hint->rect().center()).x();
        };
        EXPECT_LE(std::abs(hintCentre(c.parts[2]) - captionCentre("開始年月日")), 2);
        EXPECT_LE(std::abs(hintCentre(c.parts[3]) - captionCentre("終了年月日")), 2);
        // The start hint must end left of where the end hint begins, and both hints sit lower than
        // the name line.
        EXPECT_LT(c.parts[2]->mapTo(c.form, c.parts[2]->rect().topRight()).x(),
                  c.parts[3]->mapTo(c.form, c.parts[3]->rect().topLeft()).x());
        EXPECT_GT(c.parts[2]->mapTo(c.form, QPoint()).y(), name->mapTo(c.form, QPoint()).y());
    }
    // The extension's hint under the extension.
    EXPECT_EQ(period.lblFileName[4]->mapTo(&period, QPoint()).x(),
              period.lblFileNameExt->mapTo(&period, QPoint()).x());
    EXPECT_FALSE(period.lblFileName[4]->isHidden());
}

TEST_F(RirekiDialogTest, ListsSavedPeriodsNewestFirstAndProposesTheNext) {
    settingsRow();
    registerPeriod("20030101", "20030131");
    registerPeriod("20030201", "20030228");
    live->DBCommite();
    // Set beforehand to show that building the dialog clears it.
    frmRirekiFromTo::g_DateFrom = "x";
    frmRirekiFromTo d(*live);
    EXPECT_EQ(frmRirekiFromTo::g_DateFrom, QString());
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" 履歴の保存期間"));
    EXPECT_EQ(d.lblFileNameExt->text(), QStringLiteral("rrk"));
    ASSERT_EQ(d.lstRirekiList->count(), 2);
    EXPECT_EQ(d.lstRirekiList->item(0)->text(), QStringLiteral("2003年02月01日 ～ 2003年02月28日"));
    EXPECT_EQ(d.lstRirekiList->item(1)->text(), QStringLiteral("2003年01月01日 ～ 2003年01月31日"));
    // The proposal follows the newest saved end, 20030228: from the next day to the same day a
    // month later.
    EXPECT_EQ(d.Period->from(), QStringLiteral("20030301"));
    EXPECT_EQ(d.Period->to(), QStringLiteral("20030328"));
    EXPECT_EQ(d.Period->yyyy_F->objectName(), QStringLiteral("txtyyyy_F"));
}

TEST_F(RirekiDialogTest, AnEmptyRegisterShowsNoneAndProposesFromToday) {
    settingsRow();
    live->DBCommite();
    frmRirekiFromTo d(*live);
    ASSERT_EQ(d.lstRirekiList->count(), 1);
    EXPECT_EQ(d.lstRirekiList->item(0)->text(), QStringLiteral("（なし）"));
    EXPECT_EQ(d.Period->from(), QStringLiteral("20250131"));
    EXPECT_EQ(d.Period->to(), QStringLiteral("20250227"));
}

TEST_F(RirekiDialogTest, ConfirmRefusesWhatCannotBeSavedAndAsksAboutOverlaps) {
    settingsRow();
    registerPeriod("20030101", "20030131", "old");
    receipt(*live, "1", "A", "20030115", "0000001");
    // The chosen period's only activity is this shipment, which is enough for the period to be
    // accepted.
    shipment(*live, "2", "A", "20030205", "0000001");  // February: shipments only
    live->DBCommite();
    frmRirekiFromTo d(*live);
    const QString crlf = "\r\n";

    // The checks run in order: reversed dates, then a period with no activity, then a period
    // already saved with another extension, and finally an overlap that asks for confirmation.
    setPeriod(d, "20030210", "20030201");
    d.CmdOK->click();
    EXPECT_EQ(lastTitle(), QStringLiteral("日付エラー"));
    EXPECT_TRUE(boxes().last().value("text").toString().contains("2003/02/10   >   2003/02/01"));

    setPeriod(d, "20030301", "20030331");
    d.CmdOK->click();
    EXPECT_EQ(lastTitle(), QStringLiteral(" 保存情報なし"));
    EXPECT_EQ(boxes().last().value("text").toString(),
              "入荷／出荷の情報が ありません。" + crlf + crlf + "　　指定された 「期間」 に" +
                  crlf + "　　入荷／出荷の実績が ありません。　　　　　" + crlf + crlf +
                  "　　( 2003/03/01 ～ 2003/03/31 )" + crlf + crlf +
                  "　　「期間」 を 確認 ・ 変更した後に" + crlf + "　 　再度、決定して下さい。");

    setPeriod(d, "20030101", "20030131");  // saved already, with another extension
    d.CmdOK->click();
    EXPECT_EQ(lastTitle(), QStringLiteral(" 履歴の保存済"));

    setPeriod(d, "20030131", "20030228");  // touches the saved period on its first day
    // The first "no" keeps the dialog open and scanning with no dates taken. The "[P]" code then
    // confirms again and the "yes" takes the dates. That makes five boxes in all.
    answers("no,yes");
    d.CmdOK->click();
    EXPECT_EQ(lastTitle(), QStringLiteral(" 保存の確認"));
    EXPECT_EQ(boxes().last().value("buttons").toString(), QStringLiteral("yesno"));
    EXPECT_EQ(boxes().last().value("icon").toString(), QStringLiteral("exclamation"));
    EXPECT_TRUE(boxes().last().value("text").toString().endsWith("「履歴の保存」 を 行いますか？"));
    EXPECT_EQ(frmRirekiFromTo::g_DateFrom, QString());
    EXPECT_TRUE(d.isEnabled());
    EXPECT_TRUE(d.isScanning());
    d.BarCodeChk("[P]");
    EXPECT_EQ(frmRirekiFromTo::g_DateFrom, QStringLiteral("20030131"));
    EXPECT_EQ(frmRirekiFromTo::g_DateTo, QStringLiteral("20030228"));
    EXPECT_EQ(boxes().size(), 5);

    // A fresh dialog starts with the dates cleared, and these two codes leave them empty.
    frmRirekiFromTo back(*live);
    back.BarCodeChk("[X]");
    back.BarCodeChk("[T]");
    EXPECT_EQ(frmRirekiFromTo::g_DateFrom, QString());
    EXPECT_EQ(frmRirekiFromTo::g_DateTo, QString());
}

TEST_F(RirekiDialogTest, TheExtensionIsCheckedBeforeItIsTaken) {
    frmRirekiFileExt d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" 履歴ファイルの拡張子"));
    EXPECT_EQ(d.txtFileExt->text(), QStringLiteral("履歴"));
    EXPECT_EQ(d.txtFileExt->maxLength(), 5);
    // Empty although SetUp set "rrk", so constructing the dialog clears it.
    EXPECT_EQ(g_RrkKakuTyo, QString());
    struct Case {
        const char* text;
        const char* title;
    };
    for (const Case& c : {Case{"   ", "拡張子 未指定エラー"}, Case{"a*b", "拡張子 使用文字エラー"},
                          Case{"r?k", "拡張子 使用文字エラー"}}) {
        d.txtFileExt->setText(QString::fromUtf8(c.text));
        d.CmdOK->click();
        EXPECT_EQ(lastTitle(), QString::fromUtf8(c.title)) << c.text;
        EXPECT_EQ(g_RrkKakuTyo, QString());
    }
    // The second box recorded is the one for "a*b", which lists the characters that may not be
    // used.
    EXPECT_EQ(boxes()[1].value("text").toString(),
              QStringLiteral("「拡張子」 には次の半角文字は使えません。\r\n\r\n"
                             "　　　　　　 \\ / : , ; * ? \" < > |\r\n\r\n"
                             "拡張子を修正した後に、再度、決定して下さい。　　　"));
    // Surrounding spaces are trimmed when the extension is taken, giving "r.k".
    d.txtFileExt->setText(" r.k ");  // a full stop is fine
    d.BarCodeChk("[P]");
    EXPECT_EQ(g_RrkKakuTyo, QStringLiteral("r.k"));

    frmRirekiFileExt back;
    back.BarCodeChk("[T]");
    EXPECT_EQ(g_RrkKakuTyo, QString());
}

TEST_F(RirekiDialogTest, EveryControlOfTheExtensionDialogDrawsInTheFormsFont) {
    frmRirekiFileExt dialog;
    dialog.show();
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             dialog.lblTitle, dialog.lblSetumei[0], dialog.lblRirekiSetumei[2],
             dialog.lblFileName[1], dialog.lblFileNameExt, dialog.txtFileExt, dialog.CmdOK,
             dialog.CmdEnd})
        ExpectDrawnIn(w, kFormDefaultFont);
}

}  // namespace

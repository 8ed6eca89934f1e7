// Main's forms draw in the fonts they name, and in ＭＳ Ｐゴシック 9 pt where they name none,
// whatever the desktop's own default: what fontconfig actually gives each control.
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "main/RirekiDB.h"
#include "main/frmPriCheck_List.h"
#include "main/frmRirekiFromTo.h"
#include "platform/SpreadGrid.h"
#include "tests/main/MainWindowFixture.h"

namespace {

// The two font families a row of the table can expect.
enum Family { PGothic, PMincho };

// One row of expectations: a control's object name and the family, point size and weight it must
// be drawn in.
struct Expected {
    const char* control;
    Family family;
    double points;
    bool bold;
};

// The installed fonts the aliases lead to, by their English or Japanese names.
bool isFamily(const QString& family, Family expected) {
    if (expected == PGothic)
        return family == QStringLiteral("IPAPGothic") || family == QStringLiteral("IPA Pゴシック");
    return family == QStringLiteral("IPAPMincho") || family == QStringLiteral("IPA P明朝");
}

// Checks each row against the font the system actually matched. QFontInfo reports the matched
// font, not the requested one, so a fallback to the desktop default shows up here.
void expectFonts(const QWidget& form, std::initializer_list<Expected> table) {
    for (const Expected& e : table) {
        SCOPED_TRACE(form.objectName().toStdString() + " " + e.control);
        const QString name = QString::fromLatin1(e.control);
        // A row that names the form itself checks the form, not a child of it.
        const QWidget* w = name == form.objectName() ? &form : form.findChild<QWidget*>(name);
        // When a control is missing, the assertion returns from expectFonts, so the rows after it
        // in the same table go unchecked.
        ASSERT_NE(w, nullptr);
        const QFontInfo shown(w->font());
        EXPECT_TRUE(isFamily(shown.family(), e.family)) << shown.family().toStdString();
        // The half-point allowance takes up the sizes the font system rounds to; for example,
        // 14.25 passes for anything from 13.75 to 14.75.
        EXPECT_NEAR(shown.pointSizeF(), e.points, 0.5);
        EXPECT_EQ(shown.bold(), e.bold);
    }
}

class MainFormFonts : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // A desktop default far from the forms' own: nothing may fall back to it.
        m_appFont = QApplication::font();
        QFont odd(QStringLiteral("DejaVu Serif"));
        odd.setPointSize(15);
        odd.setItalic(true);
        QApplication::setFont(odd);
        // The odd font is already in place before any form of the test is made, so every control
        // is created under it.
        openDatabase();
        addBaseData();
    }
    void TearDown() override {
        QApplication::setFont(m_appFont);
        MainWindowFixture::TearDown();
    }
    QFont m_appFont;
};

TEST_F(MainFormFonts, MainWindowAndItsPages) {
    frmMain& form = loadForm();
    showForm();
    expectFonts(form,
                {
                    {"frmMain", PGothic, 9, false},       {"SSTab", PGothic, 9, false},
                    {"lblTitle", PGothic, 16, true},      {"fraNSaki", PGothic, 9, false},
                    {"cmbNSaki", PGothic, 9, false},      {"txtNBarCode", PGothic, 9, false},
                    {"txtNyyyy_F", PGothic, 9, false},    {"lblNToday", PGothic, 9, false},
                    {"cmdNKensaku", PGothic, 9, false},   {"optNPrint1", PGothic, 9, false},
                    {"Sprd_Inp", PGothic, 9, false},      {"Sprd_Out", PGothic, 9, false},
                    {"chkStock_Low", PGothic, 11, false}, {"chkStock_Zero", PGothic, 11, false},
                    {"Sprd_Zai", PGothic, 9, false},      {"lblNLSyouhin", PGothic, 9, false},
                    {"cmbSLTantou", PGothic, 9, false},   {"chkSLSum", PGothic, 11, false},
                    {"Sprd_OutHyou", PGothic, 9, false},  {"lblTantou", PGothic, 9, false},
                    {"CmdEnd", PGothic, 9, false},
                });
    // What the grid draws its cells and headers in, and the page tabs.
    for (SpreadGrid* grid : {form.Nyu->Sprd, form.Zai->Sprd_Zai, form.SL->Sprd}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        // Cells and header captions are drawn by separate widgets with their own fonts, so each
        // one is checked. Only family and size are checked here, not weight.
        for (const QWidget* part : {static_cast<const QWidget*>(grid->viewport()),
                                    static_cast<const QWidget*>(grid->horizontalHeader())}) {
            const QFontInfo shown(part->font());
            EXPECT_TRUE(isFamily(shown.family(), PGothic)) << shown.family().toStdString();
            EXPECT_NEAR(shown.pointSizeF(), 9, 0.5);
        }
    }
    // The tab bar has its own font, apart from the tab widget's.
    const QFontInfo tabs(form.SSTab->tabBar()->font());
    EXPECT_TRUE(isFamily(tabs.family(), PGothic));
    EXPECT_NEAR(tabs.pointSizeF(), 9, 0.5);
}

TEST_F(MainFormFonts, ListPrintAndHistoryPeriodDialogs) {
    // The dialogs are only constructed here, not shown, and each one lives in its own block so it
    // is destroyed before the next one is made.
    frmMain& form = loadForm();
    {
        frmPriCheck_List d(form);
        expectFonts(d, {
                           {"frmPriCheck_List", PGothic, 9, false},
                           {"lblTitle", PGothic, 14.25, true},
                           {"lblSyori", PGothic, 14.25, true},
                           {"lblListName", PMincho, 11.25, false},
                           {"fraPage", PGothic, 9, false},
                           {"txtPage_0", PGothic, 12, true},
                           {"lblpage_2", PGothic, 12, true},
                           {"lblPrinter_1", PGothic, 12, true},
                           {"CmdOK", PGothic, 14.25, true},
                           {"CmdEnd", PGothic, 14.25, true},
                       });
    }
    {
        // This dialog needs the DBCtl that SetUp opened.
        frmRirekiFromTo d(*g_DBCtl, &form);
        expectFonts(d, {
                           {"frmRirekiFromTo", PGothic, 9, false},
                           {"lblTitle", PGothic, 12, true},
                           {"lblRirekiSetumei_0", PGothic, 9, false},
                           {"lstRirekiList", PGothic, 9, false},
                           {"txtyyyy_F", PGothic, 9, false},
                           {"lblFileName_0", PGothic, 9, false},
                           {"CmdOK", PGothic, 9, false},
                       });
    }
}

}  // namespace

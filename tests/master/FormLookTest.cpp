// How Master's window and the dialogs it shares look: the fonts their forms name (through the
// installation's font aliases), the focus colours, the places of the bill-of-materials boxes
// and of the staff page's frames, the function-barcode dialog's colours, the version shown.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

#include "MasterFixture.h"
#include "common/frmPriCheck_Kinou.h"
#include "common/frm_End.h"
#include "common/frm_PriCheck.h"
#include "common/frm_ShortWait.h"
#include "master/HanPage.h"
#include "master/PortPage.h"
#include "master/frmVer.h"
#include "tests/common/KeyTestSupport.h"

namespace {

// The fonts resolve as in the programs only with the installation's aliases, which must be
// in place before the first font is made.
const bool kFontAliases = [] {
    // Sets the alias file only when the environment names none, so a FONTCONFIG_FILE given from
    // outside wins; this runs during static initialisation, before any test makes the application
    // or a font.
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", ORV_SOURCE_DIR "/install/fonts.conf");
    // The value is always true; returning it gives SetUp something to assert, which ties the
    // fixture to this initialiser.
    return true;
}();

// The families QFontInfo must report once the aliases have resolved what each form asks for.
const char* const PGothic = "IPAPGothic";
const char* const Gothic = "IPAGothic";
const char* const PMincho = "IPAPMincho";
const char* const Mincho = "IPAMincho";

// One row for expectFonts: `what` labels the failure messages, and `points` is the size the form
// sets.
struct Expected {
    const char* what;
    const QWidget* widget;
    const char* family;
    double points;
    bool bold;
};

// Checks each row twice: the font the widget asks for, and the font actually matched. The family
// and bold are compared exactly, the asked size exactly, and the matched size within 0.3 points,
// because a point size is drawn at a whole number of pixels.
void expectFonts(const std::vector<Expected>& table) {
    for (const Expected& e : table) {
        // A missing widget, such as a findChild that found nothing, ends the check of this table,
        // because the ASSERT returns from expectFonts; the rows after it go unchecked.
        ASSERT_NE(e.widget, nullptr) << e.what;
        const QFontInfo shown(e.widget->font());
        EXPECT_EQ(shown.family().toStdString(), e.family) << e.what;
        EXPECT_DOUBLE_EQ(e.widget->font().pointSizeF(), e.points) << e.what;
        EXPECT_NEAR(shown.pointSizeF(), e.points, 0.3) << e.what;  // as the pixels round
        EXPECT_EQ(e.widget->font().bold(), e.bold) << e.what;
    }
}

template <class W>
W* child(const QWidget* parent, const char* name) {
    // Searches all descendants by object name, so names such as "fraKinouCode(0)" must match
    // exactly, brackets included; nullptr when none matches.
    return parent->findChild<W*>(QString::fromLatin1(name));
}

const QColor Cyan(0, 255, 255);
const QColor Yellow(255, 255, 0);
const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

// The colour a control shows behind itself: the face of a button, the fill of a check box
// or option, the field of a text box.
bool showsColour(const QWidget* w, const QColor& c) {
    // The palette role compared depends on the control: Base for a text box, Button for a push
    // button, and for check boxes and options either Button or, if it fills its own background,
    // Window.
    const QPalette& p = w->palette();
    if (qobject_cast<const QLineEdit*>(w)) return p.color(QPalette::Base) == c;
    if (qobject_cast<const QPushButton*>(w)) return p.color(QPalette::Button) == c;
    return p.color(QPalette::Button) == c ||
           (w->autoFillBackground() && p.color(QPalette::Window) == c);
}

// Lists the object names of visible buttons of any kind and text boxes showing cyan, in
// findChildren order. Widgets for which SpreadGrid::of gives a result are left out. The tests
// compare with a one-name list, so exactly one control may be cyan.
QStringList cyanControls(const QWidget* window) {
    QStringList out;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // const_cast only because SpreadGrid::of takes a non-const widget.
        if (!w->isVisible() || SpreadGrid::of(const_cast<QWidget*>(w))) continue;
        if ((qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)) &&
            showsColour(w, Cyan))
            out << w->objectName();
    }
    return out;
}

class FormLookTest : public MasterFixture {
protected:
    void SetUp() override {
        // Asserting here keeps the alias initialiser in use and stops the test before
        // MasterFixture builds any font.
        ASSERT_TRUE(kFontAliases);
        MasterFixture::SetUp();
    }
    frmMaster& shown() {
        showForm();
        QApplication::setActiveWindow(m_form.get());
        // EXPECT rather than ASSERT: the form is still returned if activation times out. hasFocus
        // only holds in the active window, so the focus tests need this.
        EXPECT_TRUE(
            keytest::pumpUntil([&] { return QApplication::activeWindow() == m_form.get(); }));
        return *m_form;
    }
    // Assumes the Han page is a HanPage; the static_cast checks nothing.
    HanPage& han() { return *static_cast<HanPage*>(m_form->page(frmMaster::Han)); }
    void toPage(int page) {
        m_form->SSTab_mas->setCurrentIndex(page);
        // Lets the page-change handlers run before the caller looks at the page.
        QApplication::processEvents();
    }
    // The focus moves to `w` as a click or Tab moves it.
    void focus(QWidget* w) {
        // MouseFocusReason gives the focus-in handlers the same reason a click gives. A failing
        // ASSERT returns only from this helper, so the test goes on.
        w->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
    }
    QRect placeOf(const QWidget* w) const {
        // Window coordinates, so boxes inside different frames can be compared, and a move of any
        // frame in between shows up.
        return QRect(w->mapTo(m_form.get(), QPoint(0, 0)), w->size());
    }
};

TEST_F(FormLookTest, MasterWindowAndPagesUseTheFontsTheirFormsName) {
    frmMaster& f = shown();
    const ListPage& products = list(frmMaster::Products);
    const ListPage& staff = list(frmMaster::Staff);
    expectFonts({
        {"page title", f.lblTitle[0], PMincho, 14.25, true},
        {"page comment", f.lblTabComment, Gothic, 9, false},
        {"version button", f.CmdVer, PGothic, 12, true},
        {"exit button", f.CmdEnd, PGothic, 14.25, true},
        {"hand-over button", f.cmdMirk, PGothic, 14.25, true},
        {"message beside file management", f.lblBkUp_Msg, PGothic, 9, true},
        {"product code box", products.txtbar, Mincho, 18, true},
        {"staff code box", staff.txtbar, Mincho, 18, true},
        {"bill-of-materials code box", han().txtbarhan, Mincho, 18, true},
        {"list frame", products.Frame_title, PGothic, 9, true},
        {"product grid", products.Sprd, PGothic, 9, false},
        {"update button", products.cmdUpdate, PGothic, 9, true},
        {"source name box", han().lblInp, PGothic, 9, true},
        {"port choice", static_cast<PortPage*>(f.page(frmMaster::Port))->ComboCom, PGothic, 9,
         true},
    });
}

TEST_F(FormLookTest, SharedDialogsUseTheFontsTheirFormsName) {
    frm_End end;
    // Show hands back the shared wait dialog, which must be closed by the Unload at the end. A
    // failed ASSERT in expectFonts returns only from that helper, so Unload still runs.
    const frm_ShortWait* wait = frm_ShortWait::Show();
    frmVer ver;
    frmPriCheck_Kinou kinou(nullptr, &g_ListIniFileIO.get());
    expectFonts({
        {"quit question", end.lblMsg[1], PGothic, 12, true},
        {"quit button", end.CmdOK, PGothic, 9, false},
        {"wait title", child<QLabel>(wait, "lblTitle"), PGothic, 14, true},
        {"version notice", ver.findChildren<QLabel*>().last(), PGothic, 11.25, true},
        {"version back button", ver.CmdEnd, PGothic, 9, false},
        {"function sheet title", child<QLabel>(&kinou, "lblTitle"), PGothic, 14.25, true},
        {"function group frame", child<QGroupBox>(&kinou, "fraKinouCode(0)"), PGothic, 12, true},
        {"function group box", kinou.chkKinouCode[3], PGothic, 12, true},
        {"key note", child<QLabel>(&kinou, "lblSetumei(0)"), PMincho, 9.75, false},
        {"start point box", kinou.txtXYpoint[0], PGothic, 12, false},
        {"module width", kinou.cmbBarPich, PGothic, 12, false},
        {"print button", kinou.CmdOK, PGothic, 14.25, true},
    });
    frm_ShortWait::Unload();
}

TEST_F(FormLookTest, LabelDialogUsesTheDesktopDefaultFontNotMastersBold) {
    addProduct("A", "name A");
    shown();
    enter(frmMaster::Products, "A");
    bool opened = false;
    // Queued before the click: the print button's dialog must run its own event loop, so the timer
    // fires inside it while frm_PriCheck::current() is set. Clicking CmdEnd closes it so the click
    // returns. If no dialog is current, `opened` stays false and the check after the click fails.
    QTimer::singleShot(0, m_form.get(), [&] {
        frm_PriCheck* d = frm_PriCheck::current();
        if (!d) return;
        opened = true;
        expectFonts({{"label dialog", d, PGothic, 9, false},
                     {"its print button", d->CmdOK, PGothic, 9, false},
                     {"its paper choice", d->findChild<QRadioButton*>(), PGothic, 9, false}});
        d->CmdEnd->click();
    });
    list(frmMaster::Products).cmdPrint->click();
    EXPECT_TRUE(opened);
}

TEST_F(FormLookTest, FunctionSheetDialogShowsItsBandAndCaptionColours) {
    frmPriCheck_Kinou kinou(nullptr, &g_ListIniFileIO.get());
    const auto* band = child<QLabel>(&kinou, "lblTitle_Back");
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->autoFillBackground());
    EXPECT_EQ(band->palette().color(QPalette::Window), QColor(255, 255, 128));
    const auto* title = child<QLabel>(&kinou, "lblTitle");
    EXPECT_TRUE(band->geometry().contains(title->geometry()));
    // The band lies behind the title.
    EXPECT_LT(kinou.children().indexOf(const_cast<QLabel*>(band)),
              kinou.children().indexOf(const_cast<QLabel*>(title)));

    const auto* groups = child<QGroupBox>(&kinou, "fraKinouCode(0)");
    const auto* printer = child<QGroupBox>(&kinou, "fraPrinter");
    // Frame captions carry their own text colours, blue for the function groups and magenta for
    // the printer frame.
    EXPECT_EQ(groups->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(printer->palette().color(QPalette::WindowText), QColor(255, 0, 255));
    // What the frames hold keeps its own colours.
    EXPECT_EQ(kinou.chkKinouCode[0]->palette().color(QPalette::WindowText), Black);
    EXPECT_EQ(child<QLabel>(&kinou, "lblSetumei(1)")->palette().color(QPalette::WindowText), Black);
    EXPECT_EQ(child<QLabel>(&kinou, "lblKinouCode")->palette().color(QPalette::WindowText), Red);
}

// The number the build gives the suite, read from the build file itself.
static QString projectVersion() {
    QFile file(QStringLiteral(ORV_SOURCE_DIR "/CMakeLists.txt"));
    // An empty result, when the file cannot be read or no line matches, makes the version test
    // stop at its ASSERT.
    if (!file.open(QIODevice::ReadOnly)) return QString();
    // Needs exactly three dot-separated numbers right after "project(OrvSys VERSION "; a fourth
    // part is left out of the capture.
    const QRegularExpression project(
        QStringLiteral("project\\(OrvSys VERSION (\\d+\\.\\d+\\.\\d+)"));
    return project.match(QString::fromUtf8(file.readAll())).captured(1);
}

TEST_F(FormLookTest, VersionDialogShowsTheVersionNumber) {
    frmVer ver;
    const QString version = projectVersion();
    ASSERT_FALSE(version.isEmpty());
    EXPECT_EQ(ver.lblVersion->text(), QStringLiteral("Version ") + version);
}

TEST_F(FormLookTest, OnlyTheFocusedControlIsCyanAndEachShowsItsColoursOnLeaving) {
    frmMaster& f = shown();
    toPage(frmMaster::Han);
    HanPage& h = han();
    const QColor reference = f.ReferenceColour();

    // A button: cyan, then the reference colour.
    focus(h.cmdHanUpdate);
    EXPECT_EQ(cyanControls(&f), QStringList{"cmdHanUpdate"});
    focus(h.txtbarhan);
    // After leaving, the button's Button role returns to the form's reference colour, not to the
    // style default.
    EXPECT_EQ(h.cmdHanUpdate->palette().color(QPalette::Button), reference);
    EXPECT_EQ(cyanControls(&f), QStringList{"txtbarhan"});

    // An option clicked: it is chosen (12 pt, red), the code box takes the focus, and the
    // chosen option shows yellow, the other the reference colour.
    focus(h.OptMode[1]);
    // The name is "OptMode" although the option is OptMode[1], so both options share one object
    // name.
    EXPECT_EQ(cyanControls(&f), QStringList{"OptMode"});
    // Clicking the option moves the focus to the code box; processEvents lets that handler run
    // before the checks.
    h.OptMode[1]->click();
    QApplication::processEvents();
    EXPECT_TRUE(h.txtbarhan->hasFocus());
    EXPECT_EQ(cyanControls(&f), QStringList{"txtbarhan"});
    EXPECT_TRUE(showsColour(h.OptMode[1], Yellow));
    EXPECT_TRUE(showsColour(h.OptMode[0], reference));
    EXPECT_EQ(h.OptMode[1]->font().pointSizeF(), 12);
    EXPECT_EQ(h.OptMode[1]->palette().color(QPalette::WindowText), Red);
    EXPECT_EQ(h.OptMode[0]->font().pointSizeF(), 11);
    EXPECT_EQ(h.OptMode[0]->palette().color(QPalette::WindowText), Black);

    // The link toggle clicked on and off.
    for (bool on : {true, false}) {
        // The focus must be set again on each pass, because each click sent it to the code box.
        focus(h.chkKanren);
        EXPECT_EQ(cyanControls(&f), QStringList{"chkKanren"});
        h.chkKanren->click();
        QApplication::processEvents();
        ASSERT_EQ(h.chkKanren->isChecked(), on);
        EXPECT_EQ(cyanControls(&f), QStringList{"txtbarhan"});
        EXPECT_TRUE(showsColour(h.chkKanren, on ? Yellow : reference)) << on;
        EXPECT_EQ(h.chkKanren->palette().color(QPalette::WindowText), on ? Red : Black);
        EXPECT_EQ(h.chkKanren->font().pointSizeF(), on ? 12 : 11);
    }

    // The text box turns white on leaving.
    focus(h.cmdHanDelete);
    EXPECT_EQ(h.txtbarhan->palette().color(QPalette::Base), White);
    EXPECT_EQ(cyanControls(&f), QStringList{"cmdHanDelete"});
}

TEST_F(FormLookTest, SourceBoxesKeepTheirPlacesWithALongNameAndTheLinkToggle) {
    // Sixty characters, long enough that a label sized to its text would grow and push its
    // neighbours.
    addProduct("LONG", QString(60, QChar(u'長')));
    shown();
    toPage(frmMaster::Han);
    HanPage& h = han();
    const std::vector<const QWidget*> boxes{h.lblInp,        h.lblCode,   h.lblUnit,
                                            h.cmdHanKensaku, h.txtbarhan, h.chkKanren};
    auto places = [&] {
        std::vector<QRect> out;
        for (const QWidget* w : boxes) out.push_back(placeOf(w));
        return out;
    };
    const std::vector<QRect> before = places();
    h.txtbarhan->setText("LONG");
    short key = 13;
    // With key 13 the page looks the code up; the ASSERT that follows makes sure the long name
    // arrived before the places are compared.
    h.CodeBoxKeyPress(key);
    QApplication::processEvents();
    ASSERT_EQ(h.lblInp->text(), QString(60, QChar(u'長')));
    const std::vector<QRect> chosen = places();
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(chosen[i], before[i]) << boxes[i]->objectName().toStdString();

    focus(h.chkKanren);
    h.chkKanren->click();
    QApplication::processEvents();
    // Confirms the ticked toggle took its larger 12-point font, so the comparison below covers the
    // enlarged state.
    ASSERT_EQ(h.chkKanren->font().pointSizeF(), 12);
    const std::vector<QRect> ticked = places();
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(ticked[i], before[i]) << boxes[i]->objectName().toStdString();
}

TEST_F(FormLookTest, StaffPageKeepsTheMarginsOfTheOtherListPages) {
    shown();
    auto framesOf = [&](int page) {
        // Switches to the page first, so its frames have the geometry they have when shown.
        toPage(page);
        const ListPage& p = list(page);
        // The parents of the update button and of the code box stand for the function frame and
        // the code frame.
        return std::vector<QRect>{placeOf(p.Frame_title), placeOf(p.Sprd),
                                  placeOf(p.cmdUpdate->parentWidget()),
                                  placeOf(p.txtbar->parentWidget())};
    };
    const std::vector<QRect> partners = framesOf(frmMaster::Partners);
    const std::vector<QRect> staff = framesOf(frmMaster::Staff);
    const char* names[] = {"list frame", "grid", "function frame", "code frame"};
    for (size_t i = 0; i < partners.size(); ++i) {
        // Only the left and right edges are compared, so the two pages may differ in tops and
        // heights.
        EXPECT_EQ(staff[i].left(), partners[i].left()) << names[i];
        EXPECT_EQ(staff[i].right(), partners[i].right()) << names[i];
    }
}

}  // namespace

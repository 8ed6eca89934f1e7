// The stock page's filter boxes clicked with the mouse: only the control with the focus is
// cyan, a filter that loses the focus shows its state, and its larger ticked look moves
// nothing.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "MainWindowFixture.h"
#include "common/FocusColours.h"
#include "main/StockPage.h"
#include "tests/common/KeyTestSupport.h"

namespace {

const QColor Cyan(0, 255, 255);
const QColor Yellow(255, 255, 0);

// Whether a control shows `c` behind itself: a push button's face, a box's field, or the
// area a check box or option fills.
bool shows(const QWidget* w, const QColor& c) {
    const QPalette& p = w->palette();
    if (qobject_cast<const QLineEdit*>(w)) return p.color(QPalette::Base) == c;
    if (qobject_cast<const QPushButton*>(w)) return p.color(QPalette::Button) == c;
    return p.color(QPalette::Button) == c ||
           (w->autoFillBackground() && p.color(QPalette::Window) == c);
}

}  // namespace

class StockFilterFocusTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
        loadForm();
        showForm();
        QApplication::setActiveWindow(m_form.get());
        ASSERT_TRUE(
            keytest::pumpUntil([&] { return QApplication::activeWindow() == m_form.get(); }));
        m_form->SSTab->setCurrentIndex(2);
        QApplication::processEvents();
    }
    StockPage& zai() { return *m_form->Zai; }
    QStringList cyan() const {
        QStringList out;
        for (const QWidget* w : m_form->findChildren<QWidget*>())
            if (w->isVisible() &&
                (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)) &&
                shows(w, Cyan))
                out << w->objectName();
        return out;
    }
    // A click with the mouse: the box takes the focus on the press, then the click runs.
    void click(QCheckBox* box) {
        box->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(cyan(), QStringList{box->objectName()});
        box->click();
        QApplication::processEvents();
    }
};

TEST_F(StockFilterFocusTest, ClickedFiltersShowTheirStateAndOnlyTheFocusIsCyan) {
    const QColor reference = m_form->ReferenceColour();
    const QSize window = m_form->size();
    const QRect zeroPlace = zai().chkStock_Zero->geometry();
    const QRect searchPlace = zai().cmdZKensaku->geometry();

    click(zai().chkStock_Low);  // ticks both filters
    ASSERT_TRUE(zai().chkStock_Low->isChecked());
    ASSERT_TRUE(zai().chkStock_Zero->isChecked());
    EXPECT_TRUE(zai().cmdZKensaku->hasFocus());
    EXPECT_EQ(cyan(), QStringList{"cmdZKensaku"});
    for (QCheckBox* box : {zai().chkStock_Low, zai().chkStock_Zero}) {
        EXPECT_TRUE(shows(box, Yellow)) << box->objectName().toStdString();
        EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(box->font().pointSizeF(), 12);
    }

    click(zai().chkStock_Zero);  // clears the zero filter only
    ASSERT_FALSE(zai().chkStock_Zero->isChecked());
    EXPECT_EQ(cyan(), QStringList{"cmdZKensaku"});
    EXPECT_TRUE(shows(zai().chkStock_Zero, reference));
    EXPECT_EQ(zai().chkStock_Zero->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(zai().chkStock_Zero->font().pointSizeF(), 11);

    // The larger look of a ticked filter has its room already.
    EXPECT_EQ(zai().chkStock_Zero->geometry(), zeroPlace);
    EXPECT_EQ(zai().cmdZKensaku->geometry(), searchPlace);
    EXPECT_EQ(m_form->size(), window);
}

// Master's main window as its form table draws it: its own buttons and the tab control at
// their places and sizes, their captions whole, and each code box's ruler digit under the
// character position it numbers.
#include <QFontMetrics>
#include <QInputMethodQueryEvent>
#include <QPushButton>
#include <QTabWidget>

#include "master/CodeRuler.h"
#include "master/HanPage.h"
#include "tests/master/MasterFixture.h"

namespace {

class MasterWindowPlaceTest : public MasterFixture {};

TEST_F(MasterWindowPlaceTest, ButtonsAndTabsStandWhereTheFormTablePutsThem) {
    showForm();
    frmMaster& f = *m_form;
    // Left, top, width, height in twips, 15 to a pixel.
    const struct {
        const char* name;
        QWidget* control;
        int left, top, width, height;
    } table[] = {
        {"CmdVer", f.CmdVer, 9390, 105, 2235, 465},
        {"SSTab_mas", f.SSTab_mas, 120, 660, 11550, 6975},
        {"cmdMirk", f.cmdMirk, 690, 7680, 3750, 555},
        {"CmdBkUp", f.CmdBkUp, 5235, 7680, 1920, 555},
        {"CmdEnd", f.CmdEnd, 9930, 7680, 1755, 555},
        {"lblTitle(0)", f.lblTitle[0], 900, 180, 3495, 315},
        {"lblTabComment", f.lblTabComment, 4995, 240, 4275, 390},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->geometry(),
                  QRect(c.left / 15, c.top / 15, c.width / 15, c.height / 15));
        EXPECT_EQ(c.control->parentWidget(), &f);
    }
    EXPECT_EQ(f.size(), QSize(785, 552));
    for (QPushButton* b : {f.CmdVer, f.cmdMirk, f.CmdBkUp, f.CmdEnd}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width() - 4);
    }
    // The note stands beside the file-management button, whole and clear of the exit button.
    const QRect note = f.lblBkUp_Msg->geometry();
    EXPECT_GT(note.left(), f.CmdBkUp->geometry().right());
    EXPECT_LT(note.right(), f.CmdEnd->geometry().left());
    EXPECT_GE(note.width(),
              QFontMetrics(f.lblBkUp_Msg->font()).horizontalAdvance(f.lblBkUp_Msg->text()));
}

TEST_F(MasterWindowPlaceTest, EveryRulerDigitStandsUnderItsCharacterPosition) {
    showForm();
    const QString code = QStringLiteral("8888888888888");
    for (int page : {0, 1, 2, 3}) {
        SCOPED_TRACE(page);
        m_form->SSTab_mas->setCurrentIndex(page);
        QApplication::processEvents();
        QLineEdit* box = m_form->page(page)->CodeBox();
        auto* ruler = m_form->page(page)->findChild<CodeRuler*>();
        ASSERT_TRUE(box && ruler);
        box->setText(code);
        // Where the box itself draws each character, as it tells an input method.
        auto caretX = [box](int position) {
            box->setCursorPosition(position);
            QInputMethodQueryEvent q(Qt::ImCursorRectangle);
            QApplication::sendEvent(box, &q);
            return q.value(Qt::ImCursorRectangle).toRectF().center().x();
        };
        for (int n = 1; n <= CodeRuler::Positions; ++n) {
            const double centre = (caretX(n - 1) + caretX(n)) / 2 +
                                  box->mapTo(m_form.get(), QPoint()).x() -
                                  ruler->mapTo(m_form.get(), QPoint()).x();
            EXPECT_NEAR(ruler->PositionCentre(n), centre, 1.0) << "position " << n;
        }
        // The last digit is drawn inside the ruler.
        EXPECT_LT(ruler->PositionCentre(CodeRuler::Positions), ruler->width());
        box->clear();
    }
}

}  // namespace

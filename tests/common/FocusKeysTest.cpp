// The key filters of the shared boxes judge typed characters only: Tab and Shift+Tab move the
// focus and Esc closes the dialog whatever filter guards the box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <functional>

#include "common/Check_Csv.h"
#include "common/KeyFilter.h"
#include "common/LabelFields.h"
#include "tests/common/KeyTestSupport.h"

namespace {

using keytest::focusOn;
using keytest::pressKey;

// Keys that LabelFields refuses never reach the box, as in the label dialogs.
class LabelBoxFilter : public QObject {
public:
    LabelBoxFilter(QLineEdit* box, bool mmBox, int limit)
        : QObject(box), m_mmBox(mmBox), m_limit(limit) {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        return LabelFields::refuses(static_cast<QLineEdit*>(watched),
                                    static_cast<QKeyEvent*>(event), m_mmBox, m_limit);
    }

private:
    bool m_mmBox;
    int m_limit;
};

// A dialog of three boxes, the middle one guarded by the filter under test.
struct Dialog {
    QDialog dialog;
    QLineEdit* before = new QLineEdit(&dialog);
    QLineEdit* box = new QLineEdit(&dialog);
    QLineEdit* after = new QLineEdit(&dialog);
    Dialog() {
        auto* lay = new QVBoxLayout(&dialog);
        for (QLineEdit* b : {before, box, after}) lay->addWidget(b);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }
};

}  // namespace

TEST(FocusKeysTest, TabAndEscPassEveryFilterWhileTypedCharactersAreStillJudged) {
    const struct {
        const char* name;
        std::function<void(QLineEdit*)> guard;
    } filters[] = {
        {"KeyChkNum", [](QLineEdit* b) { KeyFilter::install(b, KeyChkNum); }},
        {"KeyChkCode", [](QLineEdit* b) { KeyFilter::install(b, KeyChkCode); }},
        {"KeyChkBarCode", [](QLineEdit* b) { KeyFilter::install(b, KeyChkBarCode); }},
        {"label number box", [](QLineEdit* b) { new LabelBoxFilter(b, false, 3); }},
        {"label millimetre box", [](QLineEdit* b) { new LabelBoxFilter(b, true, 6); }},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.name);
        Dialog d;
        f.guard(d.box);
        ASSERT_TRUE(focusOn(d.box));
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
        EXPECT_TRUE(d.before->hasFocus()) << "Shift+Tab moves back";
        ASSERT_TRUE(focusOn(d.box));
        pressKey(0, Qt::NoModifier, QStringLiteral("!"));  // no filter takes it
        pressKey(0, Qt::NoModifier, QStringLiteral("7"));  // every filter takes it
        EXPECT_EQ(d.box->text(), QStringLiteral("7"));
        d.box->clear();
        keytest::expectTabAndEscLeave(d.dialog, d.box, QStringLiteral("123"), d.after);
    }
}

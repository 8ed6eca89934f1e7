#include "common/FocusColours.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "common/FormFonts.h"
#include "common/FormStyle.h"

namespace FocusColours {

namespace {

constexpr double BigPoints = 12;
constexpr double SmallPoints = 11;

bool isTextBox(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

void fixAtLargest(QAbstractButton* box) {
    const bool own = box->testAttribute(Qt::WA_SetFont);
    const QFont shown = box->font();
    FormFonts::SetSize(box, BigPoints);
    const QSize most = box->sizeHint();
    box->setFont(own ? shown : QFont());  // an inherited font stays inherited
    box->setFixedSize(most);
}

// Fixes a box's size when it is first polished, before any layout places it.
class SizeKeeper : public QObject {
public:
    explicit SizeKeeper(QAbstractButton* box) : QObject(box), m_box(box) {
        box->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && event->type() == QEvent::Polish) {
            m_box->removeEventFilter(this);
            fixAtLargest(m_box);
            deleteLater();
        }
        return false;
    }

private:
    QAbstractButton* m_box;
};

}  // namespace

const QColor& Cyan() { return FormStyle::FocusColour(); }

const QColor& Yellow() {
    static const QColor colour(255, 255, 0);
    return colour;
}

void PaintBack(QWidget* control, const QColor& colour) {
    if (isTextBox(control)) {
        FormStyle::Paint(control, QPalette::Base, colour);
        return;
    }
    // A push button shows its face; a check box or option shows the area it fills.
    FormStyle::Paint(control, QPalette::Button, colour);
    if (qobject_cast<QAbstractButton*>(control) && control->inherits("QPushButton")) return;
    control->setAutoFillBackground(true);
    FormStyle::Paint(control, QPalette::Window, colour);
}

void PaintText(QWidget* control, const QColor& colour) {
    FormStyle::Paint(control, QPalette::WindowText, colour);
    FormStyle::Paint(control, QPalette::ButtonText, colour);
}

void Enter(QWidget* control) {
    if (isTextBox(control) || qobject_cast<QAbstractButton*>(control)) PaintBack(control, Cyan());
}

void Leave(QWidget* control, const QColor& reference) {
    if (isTextBox(control))
        PaintBack(control, QColor(255, 255, 255));
    else if (auto* box = qobject_cast<QCheckBox*>(control))
        ShowCheckState(box, reference);
    else if (qobject_cast<QAbstractButton*>(control))
        PaintBack(control, reference);
}

void ShowCheckState(QAbstractButton* box, const QColor& reference) {
    const bool on = box->isChecked();
    PaintBack(box, on ? Yellow() : reference);
    PaintText(box, on ? QColor(255, 0, 0) : QColor(0, 0, 0));
    FormFonts::SetSize(box, on ? BigPoints : SmallPoints);
}

void ShowChoice(QAbstractButton* option, bool chosen) {
    PaintText(option, chosen ? QColor(255, 0, 0) : QColor(0, 0, 0));
    FormFonts::SetSize(option, chosen ? BigPoints : SmallPoints);
}

void KeepSize(QAbstractButton* box) {
    if (box->testAttribute(Qt::WA_WState_Polished))
        fixAtLargest(box);
    else
        new SizeKeeper(box);  // measured once the box has the fonts of the form it is in
}

}  // namespace FocusColours

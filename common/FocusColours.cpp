#include "common/FocusColours.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include "common/FocusFrame.h"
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

// Coming back from a popup or another window is no move of the focus.
bool staysFocused(const QFocusEvent* event) {
    return event->reason() == Qt::PopupFocusReason ||
           event->reason() == Qt::ActiveWindowFocusReason;
}

// The focus look of one form's controls (Follow).
class Follower : public QObject {
public:
    Follower(QWidget* form, bool selectText) : QObject(form), m_select(selectText) {}

    void add(QWidget* control) {
        if (isTextBox(control)) PaintBack(control, QColor(255, 255, 255));
        if (qobject_cast<QComboBox*>(control) || qobject_cast<QListView*>(control))
            m_frames.insert(control, new FocusFrame(control));
        else
            m_looks.insert(control, lookOf(control));
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::FocusOut) return false;
        auto* control = qobject_cast<QWidget*>(watched);
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (type == QEvent::FocusIn) {
            // A focus moved while the form was inactive reaches only the new control.
            if (m_lit && m_lit != control) show(m_lit, false);
            show(control, true);
            m_lit = control;
            if (!staysFocused(focus)) selectText(control, focus->reason());
        } else if (!staysFocused(focus)) {
            show(control, false);
            if (m_lit == control) m_lit = nullptr;
        }
        return false;
    }

private:
    // What a control shows where it has not the focus: the form's background (or the frame's
    // it stands in) around a button, option or check box, white in a text box.
    struct Look {
        bool filled;
        QColor button, window;
    };
    static Look lookOf(const QWidget* control) {
        return {control->autoFillBackground(), control->palette().color(QPalette::Button),
                control->palette().color(QPalette::Window)};
    }

    void show(QWidget* control, bool focused) {
        if (FocusFrame* frame = m_frames.value(control)) {
            frame->Follow(focused);
            return;
        }
        if (focused || isTextBox(control)) {
            PaintBack(control, focused ? Cyan() : QColor(255, 255, 255));
            return;
        }
        const Look look = m_looks.value(control);
        FormStyle::Paint(control, QPalette::Button, look.button);
        FormStyle::Paint(control, QPalette::Window, look.window);
        control->setAutoFillBackground(look.filled);
    }

    // At once, so keys already on their way replace the text; again after a click, whose
    // press would drop the selection.
    void selectText(QWidget* control, Qt::FocusReason reason) {
        auto* box = qobject_cast<QLineEdit*>(control);
        if (!m_select || !box) return;
        box->selectAll();
        if (reason == Qt::MouseFocusReason) QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }

    bool m_select;
    QPointer<QWidget> m_lit;
    QHash<QWidget*, FocusFrame*> m_frames;
    QHash<QWidget*, Look> m_looks;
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

void Follow(QWidget* form, const QList<QWidget*>& controls, bool selectText) {
    auto* follower = new Follower(form, selectText);
    for (QWidget* control : controls) follower->add(control);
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

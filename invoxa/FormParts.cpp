#include "invoxa/FormParts.h"

#include <QFrame>
#include <QLineEdit>

#include "invoxa/MojiCheck.h"

void FormParts::KeepFullWidth(QLineEdit* box) {
    const QString text = box->text();
    const QString kept = MojiCheck_Zenkaku(text);
    if (kept == text) return;
    const int caret = box->cursorPosition();
    box->setText(kept);
    box->setCursorPosition(qMin(caret, static_cast<int>(kept.size())));
}

void FormParts::ShowFocusFrame(QWidget* control, bool shown) {
    QWidget* parent = control->parentWidget();
    if (!parent) return;
    const QString name = control->objectName() + QStringLiteral("_focusFrame");
    auto* frame = parent->findChild<QFrame*>(name, Qt::FindDirectChildrenOnly);
    if (!frame) {
        if (!shown) return;
        frame = new QFrame(parent);
        frame->setObjectName(name);
        frame->setFrameShape(QFrame::Box);
        frame->setLineWidth(2);
        frame->setFocusPolicy(Qt::NoFocus);
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette p = frame->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 0));
        frame->setPalette(p);
    }
    frame->setGeometry(control->geometry().adjusted(-3, -3, 3, 3));
    frame->setVisible(shown);
    if (shown) frame->raise();
}

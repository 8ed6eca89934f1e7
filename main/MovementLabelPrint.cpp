/*
 * Drives a movement page's label button. A click disables the whole window, runs the barcode label
 * print-out over the page's grid, then enables the window again and gives the focus back to the
 * button. An event filter paints the button and both options in the focus colour while they hold
 * the focus.
 */
#include "main/MovementLabelPrint.h"

#include <QEvent>
#include <QPushButton>
#include <QRadioButton>

#include "common/FormStyle.h"
#include "common/frm_PriCheck.h"
#include "main/MovementPage.h"
#include "main/frmMain.h"

namespace {
constexpr short kPrintCol = 8;
constexpr short kQuantityCol = 4;
}  // namespace

MovementLabelPrint::MovementLabelPrint(frmMain& form, MovementPage& page)
    : QObject(&page), m_form(form), m_page(page) {
    connect(page.cmdPrint, &QPushButton::clicked, this, &MovementLabelPrint::cmdPrint_Click);
    for (QWidget* w : {static_cast<QWidget*>(page.cmdPrint), static_cast<QWidget*>(page.optPrint1),
                       static_cast<QWidget*>(page.optPrintS)})
        w->installEventFilter(this);
}

void MovementLabelPrint::cmdPrint_Click() {
    // A quantity column of 0 is what the one-label option passes; otherwise column 4 supplies each
    // row's label count.
    const short quantityCol = m_page.optPrint1->isChecked() ? 0 : kQuantityCol;
    // The button looks normal again before the dialog takes the focus.
    FormStyle::Paint(m_page.cmdPrint, QPalette::Button, m_form.ReferenceColour());
    m_form.setEnabled(false);
    frm_PriCheck::g_PrtCode = QString();
    frm_PriCheck::MainBarCodePrintOut(m_page.Shipping() ? 4 : 3, m_page.Sprd, kPrintCol,
                                      quantityCol);
    m_form.setEnabled(true);
    m_page.cmdPrint->setFocus();
}

bool MovementLabelPrint::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool in = event->type() == QEvent::FocusIn;
        const QColor colour = in ? FormStyle::FocusColour() : m_form.ReferenceColour();
        const bool isButton = qobject_cast<QPushButton*>(w) != nullptr;
        // Radio buttons paint their Window role only with auto-fill on.
        if (!isButton) w->setAutoFillBackground(true);
        FormStyle::Paint(w, isButton ? QPalette::Button : QPalette::Window, colour);
    }
    // The base result is returned, so focus events still reach the widgets.
    return QObject::eventFilter(watched, event);
}

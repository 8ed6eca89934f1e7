/*
 * Carries out the end of a main window: hand-over and unload. HandOverClick sets the HandingOver
 * flag and unloads; Form_Unload then asks about the current page's unsaved edits and, when not
 * handing over, shows the quit dialog before EndProgram.
 */
#include "common/MainWindowShell.h"

#include <QBoxLayout>
#include <QFrame>
#include <QTabWidget>

#include "common/FocusColours.h"
#include "common/FormLock.h"
#include "common/frm_End.h"
#include "platform/MsgBox.h"

void MainWindowShell::HandOverClick(QWidget* button) {
    FocusColours::Leave(button, ReferenceColour());
    // The window stays disabled while UpdateChk asks and is enabled again only on Cancel;
    // otherwise the flag is set before Unload, so Form_Unload skips the quit dialog.
    setEnabled(false);
    if (UpdateChk(CurrentTab()) == vbCancel) {
        setEnabled(true);
        FocusAfterCancel(CurrentTab(), false);
        return;
    }
    HandingOver() = true;
    Unload();
}

void MainWindowShell::Form_Unload(bool& Cancel) {
    // Each of the three ways out of Form_Unload ends with FormUnlock.
    FormLock();
    FocusColours::Leave(EndButton(), ReferenceColour());
    const int page = CurrentTab();
    const short r = UpdateChk(page);
    if (r == vbCancel) {
        Cancel = true;
        setEnabled(true);
        // Clearing the flag means a hand-over cancelled at the question does not start the other
        // program after the loop.
        HandingOver() = false;
        FocusAfterCancel(page, true);
        FormUnlock();
        return;
    }
    if (!HandingOver() && !frm_End::ShowModal(this)) {
        // The page already shows its stored rows after No: it stays as the user left it, its
        // current row and label marks included.
        Cancel = true;
        setEnabled(true);
        EndButton()->setFocus();
        FormUnlock();
        return;
    }
    repaint();
    EndProgram();
    FormUnlock();
}

void MainWindowShell::EndWithoutQuestions() {
    HandingOver() = false;
    EndProgram();
}

QFrame* MainWindowShell::AddPageTab(QTabWidget* tabs, QWidget* page, int index,
                                    const QString& caption, int margin) {
    auto* holder = new QWidget;
    auto* lay = new QVBoxLayout(holder);
    lay->setContentsMargins(margin, margin, margin, margin);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("tabfram"));
    // Only the frame of index 0 starts enabled.
    frame->setProperty("Index", index);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(page);
    frame->setEnabled(index == 0);
    lay->addWidget(frame);
    tabs->addTab(holder, caption);
    return frame;
}

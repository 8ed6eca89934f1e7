#pragma once

#include <QColor>
#include <QString>

#include "common/UnloadableForm.h"

// What the main windows of Main and Master share at their end: the hand-over to the other
// program and the unload. Both ask about unsaved edits of the current page first; the unload
// then shows the quit dialog, unless the window hands over.
class QFrame;
class QTabWidget;

class MainWindowShell : public UnloadableForm {
public:
    using UnloadableForm::UnloadableForm;

    // Asks, then ends the polling loop; Cancel when the user kept the program running.
    void Form_Unload(bool& Cancel) final;

    // The end on a signal: as the quit, without the question about unsaved edits (they are not
    // stored; the database is rolled back after the loop) nor the quit dialog, and no other
    // program is started.
    void EndWithoutQuestions();

    // Unsaved edits of `page`: 2 Cancel, 7 discarded, 6 saved, 0 nothing asked.
    virtual short UpdateChk(int page) = 0;
    // The normal button face, which buttons get back on leaving.
    virtual QColor ReferenceColour() const = 0;

protected:
    // The hand-over button's click: unless the question is answered Cancel, the window
    // unloads and the other program starts after the loop.
    void HandOverClick(QWidget* button);
    // Puts `page` in a tab of its own, inside a frame "tabfram" that carries the page's index;
    // only the first page's frame takes input until the window shows another tab.
    static QFrame* AddPageTab(QTabWidget* tabs, QWidget* page, int index, const QString& caption,
                              int margin);

    virtual int CurrentTab() const = 0;
    virtual QWidget* EndButton() const = 0;
    // The flag by which the start module starts the other program after the loop.
    virtual bool& HandingOver() = 0;
    // Where the focus goes after Cancel at the question, on the way out or over.
    virtual void FocusAfterCancel(int page, bool exiting) = 0;
    // Closes the reader and ends the polling loop (after what the program keeps at its end).
    virtual void EndProgram() = 0;
};

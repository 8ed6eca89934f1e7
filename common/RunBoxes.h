#pragma once

#include <QString>
#include <vector>

#include "platform/MsgBox.h"

// The boxes of one run that holds the data file's write lock: a scan, an update, a
// cancellation, a registration, a link, a history save or load. No box may wait for the user while
// the lock is held, or every other program's write fails after its wait; so while a RunBoxes lives
// every box with only an OK button is kept instead of shown. Once the run has committed,
// committed() shows them all in their order; after its rollback, rolledBack() shows the boxes that
// say why it failed and drops its warnings, which are about stock that was never changed.
class RunBoxes {
public:
    RunBoxes();
    // A run that ended without saying how counts as rolled back.
    ~RunBoxes();
    RunBoxes(const RunBoxes&) = delete;
    RunBoxes& operator=(const RunBoxes&) = delete;

    // A warning that does not stop the run (stock below its minimum or below zero): kept by
    // the innermost live RunBoxes, shown at once when there is none.
    static void warn(const QString& prompt, int buttons, const QString& title);

    void committed();
    void rolledBack();
    // After a rollback whose cause the caller tells in its own words (another program held the
    // data file, a file-size limit): what the data store said of it goes unshown too.
    void rolledBackUntold();

private:
    struct Box {
        QString prompt;
        int buttons;
        QString title;
        bool warning;
    };
    void keep(const QString& prompt, int buttons, const QString& title, bool warning);
    void end(bool showWarnings);

    std::vector<Box> m_boxes;
    MsgBoxKeeper m_outer;
    RunBoxes* m_outerRun;
    bool m_ended = false;
};

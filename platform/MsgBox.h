#pragma once

#include <QSet>
#include <QString>
#include <functional>

// Button, icon and default-button flags and answers, with their classic values, so callers
// combine them as they always did: MsgBox(text, vbYesNo | vbQuestion | vbDefaultButton2, title).
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// Every box of the suite goes through here. When $ORV_MSGBOX_LOG names a file no box is
// shown: the box is appended there as one JSON line and answered from $ORV_MSGBOX_ANSWERS
// (a comma list of ok, cancel, yes, no, retry), or with its default button once that list
// is used up. Once the program ends on a signal (QuitSignals) no box is shown: it answers
// Cancel, else No, else Abort, else OK, so nothing goes on as if the user had agreed, and goes
// to the log with that answer (to the error output without a log); a box open at the signal
// closes with it.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

// The question whether to store a page's unsaved edits (Yes stores them, No discards them,
// Cancel stays with them), asked as MsgBox asks. On the way out on a signal it answers No: the
// end discards such edits all the same, and what the reader sent meanwhile goes on past it.
int MsgBoxStoreQuestion(const QString& prompt, int buttons, const QString& title);

// The text as a box shows it: CR LF and a lone CR each break the line. The log above keeps
// the prompt exactly as given.
QString MsgBoxDisplayText(const QString& prompt);

// While a keeper is set, every box is offered to it first. A box the keeper takes is not shown
// now: MsgBox answers it with its default button and the keeper shows it later. A unit of work
// that holds the data file's write lock keeps its boxes so, as no box may wait for the user
// meanwhile. The keeper returns whether it took the box.
using MsgBoxKeeper = std::function<bool(const QString& prompt, int buttons, const QString& title)>;
// Sets `keeper` (an empty one lets every box show again) and returns the one it replaces.
MsgBoxKeeper MsgBoxSetKeeper(MsgBoxKeeper keeper);

// Windows that stay on top of the others (the wait boxes) would cover a box. While one is set,
// `aside` runs before a box shows, moves them out of the way and returns what brings them back
// once the box has closed.
using MsgBoxAside = std::function<std::function<void()>()>;
// Sets `aside` (an empty one leaves every window where it is) and returns the one it replaces.
MsgBoxAside MsgBoxSetAside(MsgBoxAside aside);

// A program's start-up tells each of its faults once, however many of its steps come upon it:
// while a MsgBoxOnce lives, a box with only OK whose title and text have already shown in its
// lifetime is not shown (nor logged) again and answers OK.
class MsgBoxOnce {
public:
    MsgBoxOnce();
    ~MsgBoxOnce();
    MsgBoxOnce(const MsgBoxOnce&) = delete;
    MsgBoxOnce& operator=(const MsgBoxOnce&) = delete;

private:
    friend bool MsgBoxShownOnce(const QString& prompt, int buttons, const QString& title);
    QSet<QString> m_shown;
    MsgBoxOnce* m_outer;
};

// Restart reading $ORV_MSGBOX_ANSWERS from its first word (in-process tests).
void MsgBoxResetAnswers();

#include "common/ProgramLoop.h"

#include <QApplication>
#include <QThread>

#include "common/Barcode.h"
#include "common/FormLock.h"
#include "common/MainWindowShell.h"
#include "common/frm_ShortWait.h"
#include "common/frm_Wait.h"
#include "platform/MsgBox.h"
#include "platform/QuitSignals.h"
#include "platform/ScanDispatcher.h"
#include "platform/WindowCaptionLock.h"
#include "storekeep/DBCtl.h"

namespace ProgramLoop {

void Pump() { QCoreApplication::processEvents(); }

bool OtherWindowOpen(const QString& caption, const QString& text, const QString& title) {
    if (!WindowCaptionLock::WindowExists(caption)) return false;
    MsgBox(text, vbCritical | vbOKOnly, title);
    return true;
}

void EndLoop(bool& endFlag) {
    endFlag = true;
    // Qt's exit with no loop running would end every loop started later at once, the boxes'
    // too: a hand-over decided before the loop still tells why nothing started.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

// The signal may come inside any handler (a box of the reader's own start among them): only
// the loops are ended there, and the window's end runs once they have all been left. What the
// reader sent before it is handled first, as the quit scans would find it behind them.
void EndOnSignals(bool& endFlag) {
    QuitSignals::onSignal([&endFlag] { EndLoop(endFlag); });
    QuitSignals::settleFirst([] { ScanDispatcher::instance().finishThen(QuitSignals::end); });
}

void Run(const bool& endFlag) {
    if (!endFlag && !QuitSignals::received()) QApplication::exec();
    if (!QuitSignals::received()) return;
    auto* shell = dynamic_cast<MainWindowShell*>(MainForm());
    if (shell && shell->isVisible()) shell->EndWithoutQuestions();
}

void RegisterWaitWords(const std::unique_ptr<DBCtl>& db, std::vector<WaitCount> words) {
    frm_Wait::setMaxResolver(
        [&db, words = std::move(words)](const QString& word) -> std::optional<int> {
            if (!db) return std::nullopt;
            for (const WaitCount& w : words)
                if (w.first == word) return w.second(*db);
            return std::nullopt;
        });
}

void ReleaseWaitForms() {
    frm_ShortWait::Unload();
    frm_Wait::Unload();
}

void CloseDown(std::unique_ptr<DBCtl>& db, AutoNew<Barcode>& reader) {
    if (db) {
        db->Class_Terminate();
        db.reset();
    }
    ScanDispatcher::instance().setMainWindow(nullptr, nullptr);
    reader.reset();
}

}  // namespace ProgramLoop

#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "common/WaitBox.h"

class QLabel;
class QProgressBar;

// The operation word that chooses the progress maximum of frm_Wait; emptied when it unloads.
extern QString g_WaitSyori;

// The progress wait box: modeless, on top, no buttons; its bar's maximum is chosen by
// g_WaitSyori when it loads. Closes itself within 300 ms after GWaiteEndFlg is set.
class frm_Wait : public WaitBox {
    Q_OBJECT
public:
    // The program tells how many rows an operation word stands for (the row count of the
    // object the word names), or nullopt for a word it does not know. Words with a fixed
    // maximum ("履歴保存" 14, "履歴読込" 11) are known here.
    using MaxResolver = std::function<std::optional<int>(const QString& word)>;
    static void setMaxResolver(MaxResolver resolver);

    static frm_Wait* Show();
    static frm_Wait* Loaded();
    static void Unload();
    static void SetWaiteEnd();

    QLabel* lblWait = nullptr;
    QLabel* lblMsg = nullptr;
    QProgressBar* PrgBar = nullptr;

protected:
    frm_Wait();
    void whileWaiting() override;  // blinks lblWait
    void onUnload() override;      // empties g_WaitSyori
};

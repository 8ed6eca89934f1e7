#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;

// The operation word that chooses the progress maximum of frm_Wait; emptied when it unloads.
extern QString g_WaitSyori;

// The progress wait box: modeless, on top, no buttons; its bar's maximum is chosen by
// g_WaitSyori when it loads. Closes itself within 300 ms after GWaiteEndFlg is set.
class frm_Wait : public QDialog {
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

    bool GWaiteEndFlg = false;

    QLabel* lblTitle = nullptr;
    QLabel* lblWait = nullptr;
    QLabel* lblMsg = nullptr;
    QProgressBar* PrgBar = nullptr;
    QLabel* ImgBar = nullptr;
    QTimer* Timer1 = nullptr;

    void reject() override {}

protected:
    explicit frm_Wait(QWidget* parent = nullptr);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onTick();
    void unloadBox();

    bool m_unloading = false;
};

#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QTimer;

// What the two wait boxes share: caption, two-line title, decoration bar, on top without a
// close button, the hourglass over the box, centred on the screen. Modeless, shown without
// taking the focus; the user cannot close one. One box of each kind per program: it closes itself
// at the first tick of its 300 ms timer after GWaiteEndFlg is set.
class WaitBox : public QDialog {
    Q_OBJECT
public:
    bool GWaiteEndFlg = false;

    QLabel* lblTitle = nullptr;
    QLabel* ImgBar = nullptr;
    QTimer* Timer1 = nullptr;

    void reject() override {}  // the user cannot close it

protected:
    // `loaded` is the program's slot for boxes of this kind; the box leaves it on unloading.
    WaitBox(const QString& name, int height, QPointer<WaitBox>& loaded);

    // The kind's static helpers: show the loaded box (made by `make` when none is), unload
    // it, set its flag. Nothing happens when no box is loaded.
    template <class Box, class Make>
    static Box* showLoaded(QPointer<WaitBox>& loaded, Make make) {
        if (!loaded) loaded = make();
        loaded->show();
        loaded->raise();
        return static_cast<Box*>(loaded.data());
    }
    static void unloadLoaded(QPointer<WaitBox>& loaded);
    static void setWaiteEndOf(QPointer<WaitBox>& loaded);

    // Each tick while the box stays.
    virtual void whileWaiting() {}
    // The last step of unloading.
    virtual void onUnload() {}

    void closeEvent(QCloseEvent* event) override;

private:
    // A box must open whole and on top, and a wait box stays on top of everything: the shown
    // wait boxes hide while a box is open and show again after it, unless unloaded meanwhile.
    static std::function<void()> stepAside();
    bool stillWaiting() const;

    void onTick();
    void unloadBox();

    QPointer<WaitBox>& m_loaded;
    bool m_unloading = false;
};

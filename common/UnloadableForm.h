#pragma once

#include <QWidget>

class QCloseEvent;

// A main window that unloads once: its Form_Unload may cancel (unsaved edits, the quit
// dialog); once unloaded it hides, and closing it from the window manager takes the same road.
class UnloadableForm : public QWidget {
public:
    using QWidget::QWidget;

    // Runs Form_Unload unless done already; false when it was cancelled.
    bool Unload();
    virtual void Form_Unload(bool& Cancel) = 0;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_unloaded = false;
};

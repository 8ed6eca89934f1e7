#pragma once

#include <QPointer>
#include <QWidget>

// A frame drawn around a control while it has the focus, for the controls whose form gives
// them no focus colour (the lists): a line just outside the control, above its neighbours,
// that lets every click through. It follows the control when it moves, and goes when the
// control is hidden.
class FocusFrame : public QWidget {
    Q_OBJECT
public:
    explicit FocusFrame(QWidget* control);

    static constexpr int Line = 2;  // pixels
    static constexpr int Gap = 1;   // between the control and the line
    static const QColor& Colour();

    void Follow(bool focused);
    // Shows or hides the frame of `control`, made on its first showing.
    static void Show(QWidget* control, bool focused);
    QWidget* control() const { return m_control; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_control;
    bool m_focused = false;
};

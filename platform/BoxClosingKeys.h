#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// A box closed with a quick double press, or with a key held down, takes only the first press:
// the presses after it reach whatever has the focus once the box has gone. After a scan's stock
// warning that is the grid, whose Enter moves on to the code box, still holding the code, whose
// next Enter stores the code once more. Such presses belong to the closing of the box: after a
// box that a typed key closed, further presses of that key are dropped for as long as each
// follows the one before within the desktop's interval that tells two separate presses apart
// (keyboardInputInterval). The times are those of the key events, so a key that waited in the
// queue while the program was busy counts by when it was typed. Another key, a click, or a press
// after a pause ends this and is handled as usual; keys the program sends itself carry no time
// and are never dropped.
class BoxClosingKeys : public QObject {
public:
    // Watches one box for as long as it is open, typically around its exec().
    class Open {
    public:
        explicit Open(QWidget& box);
        ~Open();
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;

    private:
        QPointer<QWidget> m_box;
        QPointer<QWidget> m_outer;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        int key = 0;
        ulong time = 0;  // 0: none
    };

    explicit BoxClosingKeys(QObject* parent);
    static BoxClosingKeys& instance();
    void watch(QWidget* box);
    void closed();
    void listen(bool on);
    bool continuesRun(const Press& press) const;
    bool inBox(QObject* watched) const;

    QPointer<QWidget> m_box;  // the box open now, whose closing key is noted
    Press m_closing;          // the last key typed in m_box
    Press m_run;              // the key of the closed box and its latest press; key 0: none
    bool m_listening = false;
};

#pragma once

#include <QObject>

// Installs a key filter (KeyChkNum and the like) on a box: keys the filter refuses never reach
// the box. The filter object is a child of the box.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    using Check = short (*)(short&);

    static KeyFilter* install(QWidget* box, Check check);

    // Text committed by an input method comes whole instead of key by key: true (the event
    // swallowed, the box's composition ended) when `check` refuses any character of it.
    static bool refusesInput(QObject* box, QEvent* event, Check check);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyFilter(QWidget* box, Check check);
    Check m_check;
};

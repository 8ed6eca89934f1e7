#pragma once

#include <QObject>

// Installs a key filter (KeyChkNum and the like) on a box: keys the filter refuses never reach
// the box. The filter object is a child of the box.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    using Check = short (*)(short&);

    static KeyFilter* install(QWidget* box, Check check);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyFilter(QWidget* box, Check check);
    Check m_check;
};

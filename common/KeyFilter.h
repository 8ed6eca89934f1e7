#pragma once

#include <QObject>
#include <optional>

class QKeyEvent;

// Installs a key filter (KeyChkNum and the like) on a box: keys the filter refuses never reach
// the box. Ctrl+A, Ctrl+C and Ctrl+X always work; a paste that the filter refuses as a key is
// taken when every pasted character passes. The filter object is a child of the box.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    using Check = short (*)(short&);

    static KeyFilter* install(QWidget* box, Check check);

    // Text committed by an input method comes whole instead of key by key: true (the event
    // swallowed, the box's composition ended) when `check` refuses any character of it.
    static bool refusesInput(QObject* box, QEvent* event, Check check);

    // Whether `check` refuses any character of `text`.
    static bool refusesText(const QString& text, Check check);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyFilter(QWidget* box, Check check);
    // Whether an editing shortcut is refused; nothing for every other key.
    std::optional<bool> refusesEditKey(const QKeyEvent* key) const;
    Check m_check;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

// Test seam: when $ORV_UI_SCRIPT names a file, its lines are carried out once the event loop
// runs, on the top modal dialog, else the active window, as a user would with the mouse:
//   click NAME | set NAME TEXT | check NAME 0|1 | choose NAME ITEM | keys {KEY}... | wait MS
// NAME is a control's objectName; "name(i)" finds a control array's member ("name(i)" or
// "name_i"). A line waits up to 10 s for its control to exist and be enabled; the wait is
// woken by window events, never by polling. The line after `keys` waits until those keys
// have gone out. A line that cannot be carried out goes to standard error and ends the script.
class UiScript : public QObject {
    Q_OBJECT
public:
    // Starts the script named by $ORV_UI_SCRIPT, if any; the runner lives as long as the
    // application. False when the variable is set but the file cannot be read.
    static bool startFromEnvironment();

    explicit UiScript(const QStringList& lines, QObject* parent = nullptr);
    void start();

    // How long a line waits for its control (tests shorten it).
    void setLineTimeout(int ms) { m_timeoutMs = ms; }
    bool finished() const { return m_finished; }
    bool failed() const { return m_failed; }
    QString failure() const { return m_failure; }

    // The window the lines act on and a control found in it.
    static QWidget* targetWindow();
    static QWidget* findControl(QWidget* window, const QString& name);

signals:
    void done(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Outcome { Done, NotYet, Failed };
    void step();
    void scheduleRetry();
    void timedOut();
    Outcome tryLine(const QString& line, QString* why);
    void act(const std::function<void()>& action);
    bool busy() const;
    void fail(const QString& why, int index);
    void finish();

    QStringList m_lines;
    QList<int> m_lineNumbers;  // in the file, for the failure message
    int m_next = 0;
    bool m_waiting = false;
    bool m_retryQueued = false;
    bool m_finished = false;
    bool m_failed = false;
    QString m_failure;
    int m_timeoutMs = 10000;
    QTimer m_deadline;
    QList<QPointer<QWidget>> m_acting;  // modal dialog on top when each running action began
};

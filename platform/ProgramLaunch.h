#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ChildEndSignal;

// Starting one of the suite's programs as a child of this one, in a session of its own (it
// outlives this program), and learning what became of it: the kernel's reason when it cannot be
// executed at all, its end with status or signal, and the marks it reports back on a pipe named
// in its environment (up once its application exists, the hand-off read). A child that ends is
// reaped whenever it ends, also long after this object is gone.
class ProgramLaunch {
public:
    // Marks a started program reports.
    static constexpr char kUp = 'U';        // its application exists: it has started
    static constexpr char kRead = 'R';      // it has read the hand-off it was started for
    static constexpr char kDeclined = 'D';  // it ends at once: a copy of it is open already

    using Environment = QList<QPair<QByteArray, QByteArray>>;

    ~ProgramLaunch();
    ProgramLaunch(const ProgramLaunch&) = delete;
    ProgramLaunch& operator=(const ProgramLaunch&) = delete;

    // Starts `path` with no arguments (its name as argv[0]), the environment this program's
    // with `extra`, and the descriptors that carry no close-on-exec inherited. nullptr, with the
    // system error in `error`, when it cannot be executed.
    static std::unique_ptr<ProgramLaunch> start(const QString& path, const Environment& extra,
                                                int* error);

    pid_t pid() const { return m_pid; }

    // What became of the child so far: the first of `marks` it reported, or its end.
    struct Outcome {
        char mark = 0;              // 0: none of the marks
        std::optional<int> status;  // waitpid's status once it has ended
        bool settled() const { return mark != 0 || status.has_value(); }
    };
    // Waits up to `waitMs` for one of `marks` or the end; the event loop runs without user
    // input meanwhile.
    Outcome waitFor(const QByteArray& marks, int waitMs);
    // Calls `done` once the child reports one of `marks` or ends (at once where it has). The
    // object must live until then.
    void watch(const QByteArray& marks, std::function<void(const Outcome&)> done);

    // Why `path` could not be executed (posix_spawn's `error`), as the box's line: missing, the
    // interpreter its first line names missing, no program (empty, text), being written.
    static QString whyNotExecuted(const QString& path, int error);
    // How a child ended, as the box's words: its exit status, or the signal that ended it.
    static QString endedText(int status);

    // In the started program: takes the report pipe out of the environment, before anything
    // starts a program of its own. Call first thing in main().
    static void takeReportChannel();
    // Reports `mark` to the program that started this one, if any.
    static void report(char mark);
    // The environment variable naming the report pipe's descriptor.
    static const char* reportEnvironmentName();

private:
    ProgramLaunch() = default;
    void readReports();
    void checkEnd();
    void settle();
    void keepReaping();

    pid_t m_pid = -1;
    int m_pidFd = -1;
    ChildEndSignal* m_childEnds = nullptr;  // where no pidfd tells the end
    int m_reportFd = -1;
    QByteArray m_marks;
    Outcome m_outcome;
    std::function<void(const Outcome&)> m_done;
    struct Notifiers;
    std::unique_ptr<Notifiers> m_notifiers;
};

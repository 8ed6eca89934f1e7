#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The mark a history save keeps beside the live data file from before it creates anything
// until it is over, so that the next run can clear what a kill cut off: the hidden work file
// (with the engine's journal of it) and a history file that got its name but was never
// registered. It names both files and
// records their identity (device, inode; size and time once written), and only a file that
// still matches is ever removed: a file the user put there is never touched.
//
// The mark grows by whole lines, so a kill while it is written leaves the lines before intact.
// The running save holds it locked; a mark another running save holds is left alone. Each mark is
// a file made new under a name of its own, and stays its maker's: only a mark of this user, or
// of root, is ever believed, so that nobody can name another user's files in a mark of theirs.
class HistorySaveMark {
public:
    explicit HistorySaveMark(const QString& liveDb);
    ~HistorySaveMark();  // the save is over: the mark goes
    HistorySaveMark(const HistorySaveMark&) = delete;
    HistorySaveMark& operator=(const HistorySaveMark&) = delete;

    // Before the work file `temp` is created: names it and the history file `final`, and
    // holds the mark for the save's run. An errno, or 0.
    int begin(const QString& final, const QString& temp);
    // The work file exists (`fd` open on it); it is complete and on disk.
    void created(int fd);
    void written(const QString& temp);

    // Whether the history file `fileName` of `size` bytes is registered in the live data.
    using Registered = std::function<bool(const QString& fileName, qint64 size)>;
    // Clears what an interrupted save of the data file `liveDb` left: its work file, and its
    // history file unless `registered` says the save was committed; then the mark.
    static void clearLeft(const QString& liveDb, const Registered& registered);

    // The marks beside the file the data file's link names: hidden, each `stem` followed by
    // random letters or digits and ".history".
    static QString stem(const QString& liveDb);
    // The names of the marks there now (full paths), whoever made them.
    static QStringList marks(const QString& liveDb);
    // This save's mark, once begun.
    QString path() const { return m_path; }

private:
    void append(const QByteArray& line);

    QString m_liveDb;
    QString m_path;
    int m_fd = -1;
};

// An ini that is no regular file (a FIFO, a device, a folder, a link to one) reads as a missing
// one at once, never opened, and is never written through or replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <functional>
#include <future>

#include "settings/IniFile.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "tests/settings/IniTestSupport.h"

namespace {

using namespace std::chrono_literals;

// Runs `f` on a thread of its own. When it has not returned in a while it is stuck in the open
// of `fifo`: the test fails, and the FIFO's other end is opened until it goes on.
template <class F>
auto bounded(const QString& fifo, F f) {
    auto result = std::async(std::launch::async, f);
    if (result.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "stuck in the open of " << fifo.toStdString();
        const QByteArray name = QFile::encodeName(fifo);
        while (result.wait_for(50ms) != std::future_status::ready) {
            for (const int mode : {O_WRONLY, O_RDONLY}) {
                const int fd = ::open(name.constData(), mode | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        }
    }
    return result.get();
}

// What stands at an ini's path; `spare` is a free path beside it for a link's target.
struct Kind {
    const char* what;
    std::function<bool(const QString& path, const QString& spare)> make;
    bool writable;  // a write makes the file (at the end of a dangling link)
};

bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

const Kind kKinds[] = {
    {"FIFO", [](const QString& p, const QString&) { return makeFifo(p); }, false},
    {"folder", [](const QString& p, const QString&) { return QDir().mkdir(p); }, false},
    {"link to a FIFO",
     [](const QString& p, const QString& s) { return makeFifo(s) && QFile::link(s, p); }, false},
    {"link to /dev/null (reads empty, still no file)",
     [](const QString& p, const QString&) { return QFile::link(QStringLiteral("/dev/null"), p); },
     false},
    {"link to a folder",
     [](const QString& p, const QString& s) { return QDir().mkdir(s) && QFile::link(s, p); },
     false},
    {"dangling link", [](const QString& p, const QString& s) { return QFile::link(s, p); }, true},
};

// One ini of one program, through its settings class: a value read and one written.
struct Ini {
    const char* file;
    bool inWindowsFolder;  // else in the installation's Ini folder
    std::function<QString(const QString& iniFolder)> get;
    std::function<void(const QString& iniFolder, const QString& value)> set;
};

const Ini kInis[] = {
    {"Orvsys.ini", true, [](const QString&) { return c_IniFileIO().LastBusiDt(); },
     [](const QString&, const QString& v) { c_IniFileIO().setLastBusiDt(v); }},
    {"OrvList.ini", false,
     [](const QString& folder) {
         c_ListIniFileIO ini;
         ini.setPath(folder);
         return ini.MasLabel(0);
     },
     [](const QString& folder, const QString& v) {
         c_ListIniFileIO ini;
         ini.setPath(folder);
         ini.setMasLabel(0, v);
     }},
    {"OrvPrint.ini", false,
     [](const QString& folder) {
         c_RptIniFileIO ini;
         ini.setPath(folder);
         return ini.MyCompany() + ini.unstorableChar({QStringLiteral("☃")});
     },
     [](const QString& folder, const QString& v) {
         c_RptIniFileIO ini;
         ini.setPath(folder);
         ini.setMyCompany(v);
     }},
};

// The path's own entry and what it leads to, to see that nothing was replaced or written.
QString shape(const QString& path) {
    struct stat own {};
    if (::lstat(QFile::encodeName(path).constData(), &own) != 0) return QStringLiteral("none");
    QString text = QString::number(own.st_mode & S_IFMT, 8);
    if (S_ISLNK(own.st_mode)) text += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
    struct stat end {};
    if (::stat(QFile::encodeName(path).constData(), &end) == 0)
        text += QStringLiteral(" ") + QString::number(end.st_mode & S_IFMT, 8) +
                QStringLiteral(" ") + QString::number(end.st_size);
    return text;
}

TEST(IniNotRegular, EachIniOfEachProgramReadsAsMissingAndIsNeverWrittenThrough) {
    for (const Ini& ini : kInis) {
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(std::string(ini.file) + ": " + kind.what);
            TempWinDir win;
            const QString folder = win.file(QStringLiteral("orv/Ini"));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString home = ini.inWindowsFolder ? win.path() : folder;
            const QString path = home + u'/' + QLatin1String(ini.file);
            const QString spare = win.file(QStringLiteral("spare"));
            ASSERT_TRUE(kind.make(path, spare));
            const QString before = shape(path);

            EXPECT_EQ(bounded(path, [&] { return ini.get(folder); }), QString());
            EXPECT_FALSE(IniFile(path).content().has_value());
            bounded(path, [&] { ini.set(folder, QStringLiteral("20260401")); });

            if (kind.writable) {
                EXPECT_TRUE(QFileInfo(path).isSymLink());
                EXPECT_EQ(bounded(path, [&] { return ini.get(folder); }),
                          QStringLiteral("20260401"));
            } else {
                EXPECT_EQ(shape(path), before);
                EXPECT_EQ(bounded(path, [&] { return ini.get(folder); }), QString());
            }
            if (QFileInfo(spare).isDir()) {
                EXPECT_TRUE(QDir(spare).isEmpty());
            }
        }
    }
}

// The read that other programs' own keys take (read directly, not through a settings class),
// and the several values that a hand-over writes in one go.
TEST(IniNotRegular, ADirectReadAndAWriteOfSeveralValuesAreRefusedToo) {
    TempWinDir win;
    const QString path = win.file(QStringLiteral("OrvPrint.ini"));
    ASSERT_TRUE(makeFifo(path));
    const IniFile ini(path);
    EXPECT_EQ(bounded(path,
                      [&] {
                          return ini.getIniString(QStringLiteral("FileName"),
                                                  QStringLiteral("OffSetFlg"),
                                                  QStringLiteral("def"));
                      }),
              QStringLiteral("def"));
    EXPECT_FALSE(bounded(path, [&] {
        return ini.putAll(
            {{QStringLiteral("Custom"), QStringLiteral("YouCode"), QStringLiteral("C001")}});
    }));
    EXPECT_TRUE(QFileInfo(path).exists() && !QFileInfo(path).isFile());
}

}  // namespace

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/NoReplaceRename.h"
#include "platform/PrintFileName.h"
#include "platform/QtPrintDevice.h"
#include "platform/RecordingPrintDevice.h"
#include "platform/ShopDataRights.h"
#include "tests/JapaneseText.h"
#include "tests/QtPrinters.h"

namespace {

// A document of twenty lines of text, begun and drawn, not yet ended.
void beginTextDocument(PrintDevice& device) {
    device.setDocName(QStringLiteral("Bar"));
    ASSERT_TRUE(device.beginDoc());
    const QFont font(QStringLiteral("ＭＳ ゴシック"), 12);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(device.drawText(QPoint(100, 100 + 200 * i),
                                    QStringLiteral("在庫一覧 %1").arg(i), font));
}

// Every test here prints into its own folder through the PDF seam.
class PrintDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("ORV_PRINT_DIR", dir.path().toUtf8());
    }
    void TearDown() override { qunsetenv("ORV_PRINT_DIR"); }

    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QString info(const QString& name) const {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {QDir(dir.path()).filePath(name)});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int pageCount(const QString& name) const {
        for (const QString& line : info(name).split(u'\n'))
            if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
        return -1;
    }
    static void drawPages(PrintDevice& device, int pages, int emptyAfter) {
        for (int i = 0; i < pages; ++i) {
            ASSERT_TRUE(device.startPage());
            ASSERT_TRUE(device.fillRect(QRect(100, 100 + i, 50, 300)));
            ASSERT_TRUE(device.endPage());
        }
        for (int i = 0; i < emptyAfter; ++i) {
            ASSERT_TRUE(device.startPage());
            ASSERT_TRUE(device.endPage());
        }
    }

    void passesOverPlants(const QString& folder);

    QTemporaryDir dir;
};

TEST_F(PrintDeviceTest, DocumentsBecomeNumberedPdfsWithoutEmptyPages) {
    QFile taken(QDir(dir.path()).filePath(QStringLiteral("Bar-0001.pdf")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("keep");
    taken.close();

    QtPrintDevice device;
    EXPECT_TRUE(device.setupDialog(nullptr));  // accepted unchanged
    EXPECT_EQ(device.dpiX(), 600);
    EXPECT_EQ(device.dpiY(), 600);
    device.setDocName(QStringLiteral("Bar"));
    ASSERT_TRUE(device.beginDoc());
    drawPages(device, 2, 2);  // two trailing pages with nothing on them
    ASSERT_TRUE(device.endDoc()) << device.errorText().toStdString();
    ASSERT_TRUE(device.beginDoc());
    drawPages(device, 1, 0);
    ASSERT_TRUE(device.endDoc());

    EXPECT_EQ(files(), (QStringList{"Bar-0001.pdf", "Bar-0002.pdf", "Bar-0003.pdf"}));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("keep"));  // an existing file is never replaced
    EXPECT_EQ(pageCount(QStringLiteral("Bar-0002.pdf")), 2);
    EXPECT_EQ(pageCount(QStringLiteral("Bar-0003.pdf")), 1);
    EXPECT_EQ(device.lastFile(), QDir(dir.path()).filePath(QStringLiteral("Bar-0003.pdf")));
}

// Whatever stands at a numbered name (a link to another file, a dangling link, a FIFO, a folder)
// is passed over, never followed, truncated or waited on; the document takes the first free
// number, and the folder it was drawn in goes. The same on a file system with neither a rename
// that refuses to replace nor hard links (FAT through FUSE).
TEST_F(PrintDeviceTest, ANamePlantedInThePrintFolderIsPassedOver) {
    for (const bool neither : {false, true}) {
        SCOPED_TRACE(neither ? "neither" : "the system's own");
        NoReplaceRename::pretendNeitherForTest(neither);
        QTemporaryDir folder;
        qputenv("ORV_PRINT_DIR", folder.path().toUtf8());
        passesOverPlants(folder.path());
        NoReplaceRename::pretendNeitherForTest(false);
    }
}

void PrintDeviceTest::passesOverPlants(const QString& folder) {
    QTemporaryDir other;
    const QString victim = other.filePath(QStringLiteral("victim"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString nowhere = other.filePath(QStringLiteral("nowhere"));
    const auto at = [&](const char* name) { return QDir(folder).filePath(QLatin1String(name)); };
    ASSERT_TRUE(QFile::link(victim, at("Bar-0001.pdf")));
    ASSERT_TRUE(QFile::link(nowhere, at("Bar-0002.pdf")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("Bar-0003.pdf")).constData(), 0666), 0);
    ASSERT_TRUE(QDir().mkdir(at("Bar-0004.pdf")));

    QtPrintDevice device;
    device.setDocName(QStringLiteral("Bar"));
    ASSERT_TRUE(device.beginDoc());
    drawPages(device, 1, 0);
    ASSERT_TRUE(device.endDoc()) << device.errorText().toStdString();

    EXPECT_EQ(device.lastFile(), at("Bar-0005.pdf"));
    EXPECT_EQ(pageCount(at("Bar-0005.pdf")), 1);
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_TRUE(QFileInfo(at("Bar-0004.pdf")).isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Bar-0004.pdf"})
        << "the private folder is gone";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"Bar-0001.pdf", "Bar-0002.pdf", "Bar-0003.pdf", "Bar-0005.pdf"}));
}

TEST_F(PrintDeviceTest, AbortedOrEmptyDocumentsLeaveNoFile) {
    QtPrintDevice device;
    device.setDocName(QStringLiteral("Bar"));
    ASSERT_TRUE(device.beginDoc());
    drawPages(device, 3, 0);
    device.abortDoc();
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();

    ASSERT_TRUE(device.beginDoc());
    drawPages(device, 0, 2);
    ASSERT_TRUE(device.endDoc());
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
}

TEST_F(PrintDeviceTest, DeviceDroppedMidDocumentLeavesNothing) {
    {
        QtPrintDevice device;
        ASSERT_TRUE(device.beginDoc());
        drawPages(device, 1, 0);
    }
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
}

// A print killed at its step leaves its drawing folder behind; the next print clears such
// leftovers: the user's own folders of exactly that name that no running print holds. A live
// print's folder, a link, another user's folder and other names stay.
TEST_F(PrintDeviceTest, APrintClearsWhatKilledPrintsLeft) {
    const QDir d(dir.path());
    const auto makeFolder = [&](const QString& name, bool withFile) {
        EXPECT_TRUE(d.mkdir(name));
        if (withFile) {
            QFile f(d.filePath(name + "/print.pdf"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 cut");
        }
    };
    QtPrintDevice live;  // a print drawing meanwhile
    beginTextDocument(live);
    const QStringList liveFolder =
        d.entryList({".print-*.part"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(liveFolder.size(), 1);

    const QTemporaryDir elsewhere;
    const struct {
        const char* what;
        QString name;
        std::function<void(const QString&)> make;
        bool cleared;
    } cases[] = {
        {"a killed print's folder", ".print-abcdefghijk1.part",
         [&](const QString& n) { makeFolder(n, true); }, true},
        {"an empty one", ".print-0123456789ab.part",
         [&](const QString& n) { makeFolder(n, false); }, true},
        {"a link of that name", ".print-linklinklink.part",
         [&](const QString& n) { QFile::link(elsewhere.path(), d.filePath(n)); }, false},
        {"another user's", ".print-nobodynobody.part",
         [&](const QString& n) {
             makeFolder(n, true);
             if (::geteuid() == 0)
                 ::chown(QFile::encodeName(d.filePath(n)).constData(), 65534, 65534);
         },
         ::geteuid() != 0},
        {"a shorter name", ".print-abc.part", [&](const QString& n) { makeFolder(n, true); },
         false},
        {"another suffix", ".print-abcdefghijk2.tmp",
         [&](const QString& n) { makeFolder(n, true); }, false},
    };
    for (const auto& c : cases) c.make(c.name);

    QtPrintDevice next;
    beginTextDocument(next);
    ASSERT_TRUE(next.endDoc()) << next.errorText().toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            QFileInfo(d.filePath(c.name)).exists() || QFileInfo(d.filePath(c.name)).isSymLink(),
            !c.cleared);
    }
    EXPECT_TRUE(QFileInfo(d.filePath(liveFolder[0])).isDir()) << "the live print's stays";
    EXPECT_TRUE(QFileInfo(elsewhere.path()).isDir());
    ASSERT_TRUE(live.endDoc()) << live.errorText().toStdString();
    EXPECT_FALSE(QFileInfo(d.filePath(liveFolder[0])).exists());
}

TEST_F(PrintDeviceTest, FailuresReachTheCaller) {
    qputenv("ORV_PRINT_DIR", QDir(dir.path()).filePath(QStringLiteral("missing")).toUtf8());
    QtPrintDevice device;
    EXPECT_FALSE(device.beginDoc());
    EXPECT_EQ(device.errorText(),
              PrintDevice::failureLine(PrintDevice::Failure::NoFolder,
                                       QDir(dir.path()).filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(device.startPage());
    EXPECT_FALSE(device.fillRect(QRect(0, 0, 10, 10)));
    EXPECT_FALSE(device.endDoc());
}

// A write past the limit on the size of a file fails (the program ignores the signal that would
// end it): the document cut short is a failure, and no file is left.
TEST_F(PrintDeviceTest, ADocumentCutShortByAFileSizeLimitIsAFailure) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    QtPrintDevice device;
    beginTextDocument(device);
    if (HasFatalFailure()) return;
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ended = device.endDoc();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ended);
    // The limit in force when it stopped the document is the one named.
    EXPECT_EQ(device.errorText(), QStringLiteral("印刷ファイルを最後まで書き込めませんでした。 "
                                                 "このプログラムが書けるファイルの大きさの制限 "
                                                 "「4 KB」 （「ulimit -f」） に達しました。"));
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
}

// A small file system of a test's own: a tmpfs mounted on a new folder, given up at the end.
// Only a user who may mount (root in most containers) has one.
class SmallDrive {
public:
    SmallDrive(const char* options, unsigned long flags = 0) {
        m_ok = m_dir.isValid() && ::mount("none", QFile::encodeName(m_dir.path()).constData(),
                                          "tmpfs", flags, options) == 0;
    }
    ~SmallDrive() {
        if (m_ok) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool ok() const { return m_ok; }
    QString path() const { return m_dir.path(); }
    QStringList entries() const {
        return QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// Makes the folder's entries unchangeable, even for root (chattr +i).
bool makeImmutable(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0) ::close(fd);
    return ok;
}

// A print folder that cannot take the document says why: a full disk, a read-only drive, a
// folder no one may write. Nothing is left in it. (A link not followed: LinkRuleTest.)
TEST(PrintFolderCauseTest, ARefusedFolderNamesItsCause) {
    const struct {
        const char* what;
        const char* options;
        unsigned long flags;
        bool immutable;
        int error;
        const char* said;
    } cases[] = {
        {"a full disk (no inode left)", "size=1m,nr_inodes=1", 0, false, ENOSPC, "ディスクの空き"},
        {"a read-only drive", "size=1m", MS_RDONLY, false, EROFS, "読み取り専用"},
        {"a folder no one may change", "size=1m", 0, true, EPERM, "権限"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SmallDrive drive(c.options, c.flags);
        if (!drive.ok()) GTEST_SKIP() << "this user may not mount a file system";
        if (c.immutable) {
            ASSERT_TRUE(makeImmutable(drive.path()));
        }
        qputenv("ORV_PRINT_DIR", drive.path().toUtf8());
        QtPrintDevice device;
        device.setDocName(QStringLiteral("Bar"));
        EXPECT_FALSE(device.beginDoc());
        qunsetenv("ORV_PRINT_DIR");
        const QString text = device.errorText();
        EXPECT_EQ(text, PrintDevice::failureLine(PrintDevice::Failure::FolderLocked, drive.path(),
                                                 {c.error, {}}));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.said))) << text.toStdString();
        EXPECT_EQ(drive.entries(), QStringList());
    }
}

// The name is taken on a file system with neither kind of exclusive rename when the disk is
// full: the document is not named, the box says why, and neither it nor a placeholder is left.
TEST(PrintFolderCauseTest, AFullDiskAtTheNameIsSaid) {
    SmallDrive drive("size=4m,nr_inodes=3");  // the root, the private folder and the PDF
    if (!drive.ok()) GTEST_SKIP() << "this user may not mount a file system";
    NoReplaceRename::pretendNeitherForTest(true);
    qputenv("ORV_PRINT_DIR", drive.path().toUtf8());
    QtPrintDevice device;
    device.setDocName(QStringLiteral("Bar"));
    ASSERT_TRUE(device.beginDoc());
    ASSERT_TRUE(device.fillRect(QRect(100, 100, 50, 300)));
    const bool ended = device.endDoc();
    qunsetenv("ORV_PRINT_DIR");
    NoReplaceRename::pretendNeitherForTest(false);
    EXPECT_FALSE(ended);
    EXPECT_EQ(device.errorText(), PrintDevice::failureLine(PrintDevice::Failure::FileNotNamed,
                                                           drive.path(), {ENOSPC, {}}));
    EXPECT_EQ(drive.entries(), QStringList());
}

// A disk that fills while the document is written: the document fails naming the full disk,
// and nothing is left.
TEST(PrintFolderCauseTest, ADocumentCutShortByAFullDiskSaysSo) {
    SmallDrive drive("size=8k");
    if (!drive.ok()) GTEST_SKIP() << "this user may not mount a file system";
    qputenv("ORV_PRINT_DIR", drive.path().toUtf8());
    QtPrintDevice device;
    beginTextDocument(device);
    if (HasFatalFailure()) return;
    const bool ended = device.endDoc();
    qunsetenv("ORV_PRINT_DIR");
    EXPECT_FALSE(ended);
    EXPECT_EQ(device.errorText(),
              PrintDevice::failureLine(PrintDevice::Failure::FileCut, QString(), {ENOSPC, {}}));
    EXPECT_EQ(drive.entries(), QStringList());
}

// Every cause the device reports reaches the user's box: one Japanese line each, a folder
// named in 「」 as it is.
TEST(PrintDeviceFailureTest, EachCauseIsOneJapaneseLine) {
    using F = PrintDevice::Failure;
    const QString folder = QStringLiteral("/home/user/print");
    QStringList lines;
    for (const F cause :
         {F::NoPrinter, F::NotStarted, F::NoNewPage, F::DeviceError, F::NotFinished, F::FileCut,
          F::NoFolder, F::FolderLocked, F::FileNotNamed, F::AlreadyStarted, F::NotBegun}) {
        const QString line = PrintDevice::failureLine(cause, folder);
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.isEmpty());
        EXPECT_FALSE(line.contains(u'\n'));
        EXPECT_EQ(untranslatedLines(line), QStringList());
        EXPECT_FALSE(lines.contains(line));
        lines << line;
    }
    EXPECT_TRUE(PrintDevice::failureLine(F::NoFolder, folder)
                    .contains(QStringLiteral("「%1」").arg(folder)));
    // With its cause, a folder's line is still one Japanese line, the cause after the folder.
    for (const F cause : {F::FolderLocked, F::FileNotNamed})
        for (const int error : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, EIO}) {
            const QString line = PrintDevice::failureLine(cause, folder, {error, {}});
            SCOPED_TRACE(line.toStdString());
            EXPECT_TRUE(line.startsWith(PrintDevice::failureLine(cause, folder) + u' '));
            EXPECT_FALSE(line.contains(u'\n'));
            EXPECT_EQ(untranslatedLines(line), QStringList());
        }
    for (const int error : {ENOSPC, EFBIG}) {
        const QString line = PrintDevice::failureLine(F::FileCut, QString(), {error, {}});
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains(u'\n'));
        EXPECT_EQ(untranslatedLines(line), QStringList());
        EXPECT_NE(line, PrintDevice::failureLine(F::FileCut));
    }
}

// A PDF printed to a file the user chose in the print dialog holds the shop's data: it has the
// rights the data file bounds from before its first byte, whatever the umask, and keeps them
// when the print is aborted. A file of the user's own that stands there is narrowed first.
TEST(PrintToChosenFileTest, TheFileHasItsNarrowedRightsFromBeforeTheFirstPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("DB")));
    const QString data = dir.filePath(QStringLiteral("DB/orvsys.mdb"));
    ASSERT_TRUE(QFile(data).open(QIODevice::WriteOnly));
    ShopDataRights::setInstallation(dir.path());
    const QString chosen = dir.filePath(QStringLiteral("list.pdf"));
    const struct {
        const char* what;
        mode_t mask;
        mode_t dataMode;
        mode_t standing;  // 0: no file there before
        mode_t expected;
    } cases[] = {
        {"a new file under umask 022", 022, 0640, 0, 0640},
        {"a new file under umask 0", 0, 0600, 0, 0600},
        {"the user's own file everyone may read", 022, 0640, 0666, 0640},
    };
    const mode_t before = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::umask(c.mask);
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), c.dataMode), 0);
        QFile::remove(chosen);
        if (c.standing) {
            ASSERT_TRUE(QFile(chosen).open(QIODevice::WriteOnly));
            ASSERT_EQ(::chmod(QFile::encodeName(chosen).constData(), c.standing), 0);
        }
        const auto modeOf = [&chosen] {
            struct stat st {};
            return ::stat(QFile::encodeName(chosen).constData(), &st) == 0 ? st.st_mode & 07777
                                                                           : mode_t(07777);
        };
        QtPrintDevice device;
        device.printToFile(chosen);
        ASSERT_TRUE(device.beginDoc());
        ASSERT_TRUE(device.fillRect(QRect(100, 100, 50, 300)));
        EXPECT_EQ(modeOf(), c.expected) << std::oct << "0" << modeOf();
        device.abortDoc();
        EXPECT_EQ(modeOf(), c.expected) << std::oct << "0" << modeOf();
    }
    ::umask(before);
    ShopDataRights::setInstallation(QString());
}

// A machine without a print system (or without a printer in it), printing without the PDF
// folder: the document fails, and says that there is no printer.
TEST(PrintDeviceFailureTest, NoPrinterOnTheMachineIsSaidSo) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    qunsetenv("ORV_PRINT_DIR");
    QtPrintDevice device;
    ASSERT_TRUE(device.beginDoc());
    EXPECT_FALSE(device.drawLine(QPoint(0, 0), QPoint(100, 0), 1));
    EXPECT_EQ(device.errorText(), PrintDevice::failureLine(PrintDevice::Failure::NoPrinter));
    device.abortDoc();
}

TEST_F(PrintDeviceTest, JobNamesAreSafeFileNames) {
    EXPECT_EQ(PrintFileName::safeJob(QStringLiteral("../x/y")), QStringLiteral("_x_y"));
    EXPECT_EQ(PrintFileName::safeJob(QString()), QStringLiteral("print"));
    EXPECT_EQ(PrintFileName::safeJob(QStringLiteral("Bar")), QStringLiteral("Bar"));
}

TEST_F(PrintDeviceTest, OrientationSizeCopiesAndText) {
    QtPrintDevice device;
    device.setPageSize(QPageSize(QSizeF(9.5, 4.5), QPageSize::Inch));
    device.setOrientation(PrintDevice::Portrait);
    EXPECT_EQ(device.orientation(), PrintDevice::Portrait);
    const QSize voucher = device.pageSize();
    EXPECT_NEAR(voucher.width(), 9.5 * 600, 2);
    EXPECT_NEAR(voucher.height(), 4.5 * 600, 2);

    device.setPageSize(QPageSize(QPageSize::A4));
    device.setOrientation(PrintDevice::Landscape);
    EXPECT_EQ(device.orientation(), PrintDevice::Landscape);
    EXPECT_GT(device.pageSize().width(), device.pageSize().height());
    device.setCopies(3);
    EXPECT_EQ(device.copies(), 3);

    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(75);
    device.setDocName(QStringLiteral("Text"));
    ASSERT_TRUE(device.beginDoc());
    ASSERT_TRUE(device.startPage());
    ASSERT_TRUE(device.drawText(QPoint(600, 600), QStringLiteral("ABC123 商品"), font));
    ASSERT_TRUE(device.drawLine(QPoint(0, 0), QPoint(600, 0), 3));
    ASSERT_TRUE(device.drawRect(QRect(10, 10, 300, 300), 2));
    ASSERT_TRUE(device.endPage());
    ASSERT_TRUE(device.endDoc());
    EXPECT_GT(device.textSize(QStringLiteral("ABC"), font).width(), 0);

    const QString text = info(QStringLiteral("Text-0001.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("landscape")) ||
                text.contains(QStringLiteral("842 x 595")))
        << text.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QDir(dir.path()).filePath(QStringLiteral("Text-0001.pdf")), QStringLiteral("-")});
    p.waitForFinished();
    EXPECT_TRUE(
        QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("ABC123 商品")));
}

TEST(RecordingPrintDeviceTest, KeepsPagesAndSwapsOffsetsInLandscape) {
    RecordingPrintDevice device;
    device.offsets[0] = 100;
    device.offsets[1] = 60;
    EXPECT_EQ(device.offsetX(), 100);
    EXPECT_EQ(device.offsetY(), 60);
    device.setOrientation(PrintDevice::Landscape);
    EXPECT_EQ(device.offsetX(), 60);
    EXPECT_EQ(device.offsetY(), 100);

    ASSERT_TRUE(device.beginDoc());
    ASSERT_TRUE(device.startPage());
    ASSERT_TRUE(device.fillRect(QRect(1, 2, 3, 4)));
    ASSERT_TRUE(device.endPage());
    ASSERT_TRUE(device.startPage());
    ASSERT_TRUE(device.endPage());
    ASSERT_TRUE(device.endDoc());
    ASSERT_EQ(device.documents.size(), 1);
    EXPECT_EQ(device.documents[0].pages.size(), 1);
    EXPECT_EQ(device.documents[0].pages[0][0].rect, QRect(1, 2, 3, 4));

    device.failAt = RecordingPrintDevice::FailAt::EndDoc;
    ASSERT_TRUE(device.beginDoc());
    EXPECT_FALSE(device.endDoc());
    EXPECT_EQ(device.aborted, 1);
}

}  // namespace

#include "platform/QtPrintDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <algorithm>

#include "platform/FilePlace.h"
#include "platform/FileSizeLimit.h"
#include "platform/HeldFolder.h"
#include "platform/KeptFileReplace.h"
#include "platform/NewFile.h"
#include "platform/PrintFileName.h"
#include "platform/ShopDataRights.h"

namespace {

constexpr int kFolderDpi = 600;           // fine enough that the narrowest bars stay readable
constexpr char kPdfName[] = "print.pdf";  // in the document's private folder
// The private folder: ".print-" with twelve letters or digits, then ".part".
constexpr char kPrivatePrefix[] = ".print-";
constexpr char kPrivateSuffix[] = ".part";
constexpr int kPrivateLetters = 12;

QString printDir() { return qEnvironmentVariable("ORV_PRINT_DIR"); }

// Whether the PDF at `path` was written to its end. Qt finishes a file that a full disk or a
// limit on the size of a file cut short without an error: only the file's end tells.
bool wholePdf(const QString& path) {
    constexpr qint64 kTail = 32;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(std::max<qint64>(f.size() - kTail, 0)))
        return false;
    return f.read(kTail).trimmed().endsWith("%%EOF");
}

// What cut the PDF at `path` short: the limit on the size of a file where the file reached it,
// a disk with no room left; 0 where neither shows (a quota, a disk freed since).
int cutShortBy(const QString& path) {
    const qint64 limit = FileSizeLimit::bytes();
    if (limit >= 0 && QFileInfo(path).size() >= limit) return EFBIG;
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(path).constData(), &disk) == 0 && disk.f_bavail == 0)
        return ENOSPC;
    return 0;
}

// Whether the document went to no printer at all: the machine had none to offer (no print
// system, or no printer set up in it; Qt then falls back to a PDF with no file), or the chosen
// one has gone.
bool noPrinter(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty()) return false;
    const QString name = printer.printerName();
    return printer.outputFormat() != QPrinter::NativeFormat || name.isEmpty() ||
           QPrinterInfo::printerInfo(name).isNull();
}

// A printed document holds the shop's data: it gives no user a right the data file does not
// give, whatever the umask and the folder. Only a regular file of this user's own, never
// through a link.
void boundPrinted(int dirFd, const QByteArray& name) {
    const int fd =
        ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        ShopDataRights::apply(fd);
    ::close(fd);
}

// The file the user chose in the print dialog, before Qt writes its first byte: made new here
// with the rights a printed document keeps (Qt then writes it without changing its mode), or,
// standing already and the user's own, narrowed to them. True where this made it.
bool prepareChosenFile(const QString& path) {
    const QFileInfo file(path);
    const int dirFd = ::open(QFile::encodeName(file.absolutePath()).constData(),
                             O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    const QByteArray name = QFile::encodeName(file.fileName());
    const int fd =
        ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ShopDataRights::applyMode(fd, KeptFileReplace::usualMode());
        ::close(fd);
    } else {
        boundPrinted(dirFd, name);
    }
    ::close(dirFd);
    return fd >= 0;
}

}  // namespace

QtPrintDevice::QtPrintDevice() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    if (toFolder()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setResolution(kFolderDpi);
        m_printer->setPageSize(QPageSize(QPageSize::A4));
        m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
    m_printer->setFullPage(false);
    m_printer->setCollateCopies(false);
}

QtPrintDevice::~QtPrintDevice() {
    if (m_inDoc) abortDoc();
}

bool QtPrintDevice::toFolder() { return !printDir().isEmpty(); }

void QtPrintDevice::setOrientation(int orientation) {
    m_printer->setPageOrientation(orientation == Portrait ? QPageLayout::Portrait
                                                          : QPageLayout::Landscape);
}

int QtPrintDevice::orientation() const {
    return m_printer->pageLayout().orientation() == QPageLayout::Portrait ? Portrait : Landscape;
}

void QtPrintDevice::setPageSize(const QPageSize& size) { m_printer->setPageSize(size); }

void QtPrintDevice::setCopies(int copies) { m_printer->setCopyCount(copies < 1 ? 1 : copies); }

int QtPrintDevice::copies() const { return m_printer->copyCount(); }

bool QtPrintDevice::runDialog(QWidget* parent) {
    if (toFolder()) return true;
    QPrintDialog dialog(m_printer.get(), parent);
    // No page range, selection or current page: the suite always prints whole documents.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Copies are made by the spooler; collation is meaningless for them here.
    m_printer->setCollateCopies(false);
    m_printer->setPrintRange(QPrinter::AllPages);
    return true;
}

void QtPrintDevice::printToFile(const QString& path) { m_printer->setOutputFileName(path); }

bool QtPrintDevice::setupDialog(QWidget* parent) { return runDialog(parent); }

bool QtPrintDevice::printDialog(QWidget* parent) { return runDialog(parent); }

int QtPrintDevice::dpiX() const { return m_printer->resolution(); }

int QtPrintDevice::dpiY() const { return m_printer->resolution(); }

int QtPrintDevice::offsetX() const {
    const QRectF page = m_printer->pageRect(QPrinter::DevicePixel);
    const QRectF paper = m_printer->paperRect(QPrinter::DevicePixel);
    return qRound(page.left() - paper.left());
}

int QtPrintDevice::offsetY() const {
    const QRectF page = m_printer->pageRect(QPrinter::DevicePixel);
    const QRectF paper = m_printer->paperRect(QPrinter::DevicePixel);
    return qRound(page.top() - paper.top());
}

QSize QtPrintDevice::pageSize() const {
    return m_printer->pageRect(QPrinter::DevicePixel).size().toSize();
}

bool QtPrintDevice::beginDoc() {
    clearError();
    if (m_inDoc) return fail(Failure::AlreadyStarted);
    QString job = docName();
    if (job.isEmpty()) job = QCoreApplication::applicationName();
    m_printer->setDocName(job);
    if (toFolder() && !openPrivateFolder()) return false;
    m_inDoc = true;
    m_pageOpen = m_pageSent = m_anyPage = false;
    m_lastFile.clear();
    return true;
}

bool QtPrintDevice::startPage() {
    if (!m_inDoc) return fail(Failure::NotBegun);
    if (m_pageOpen) return true;  // a page that was never drawn on stays the same page
    m_pageOpen = true;
    m_pageSent = false;
    return true;
}

bool QtPrintDevice::endPage() {
    if (!m_inDoc) return fail(Failure::NotBegun);
    m_pageOpen = false;
    m_pageSent = false;
    return printerSound();
}

bool QtPrintDevice::ensurePage() {
    if (!m_inDoc) return fail(Failure::NotBegun);
    if (m_pageOpen && m_pageSent) return true;
    m_pageOpen = true;
    if (!m_anyPage) {
        const QString chosen = m_tempPath.isEmpty() ? m_printer->outputFileName() : QString();
        const bool made = !chosen.isEmpty() && prepareChosenFile(chosen);
        if (!m_painter.begin(m_printer.get())) {
            if (made) QFile::remove(chosen);  // a failed print leaves nothing
            return fail(noPrinter(*m_printer) ? Failure::NoPrinter : Failure::NotStarted);
        }
    } else if (!m_printer->newPage()) {
        return fail(Failure::NoNewPage);
    }
    m_anyPage = true;
    m_pageSent = true;
    return printerSound();
}

// True while the printer is sound; false with the error text once it reports an error.
bool QtPrintDevice::printerSound() {
    if (m_printer->printerState() == QPrinter::Error) return fail(Failure::DeviceError);
    return true;
}

bool QtPrintDevice::endDoc() {
    if (!m_inDoc) return fail(Failure::NotBegun);
    m_inDoc = false;
    bool ok = true;
    if (m_painter.isActive()) {
        const bool soundBefore = m_printer->printerState() != QPrinter::Error;
        ok = m_painter.end() && soundBefore && m_printer->printerState() != QPrinter::Error;
        if (!ok) fail(Failure::NotFinished);
    }
    if (!m_tempPath.isEmpty()) {
        if (ok && m_anyPage && !wholePdf(m_tempPath))
            ok = fail(Failure::FileCut, QString(), {cutShortBy(m_tempPath), {}});
        if (ok && m_anyPage) {
            boundPrinted(m_privateFd, kPdfName);
            int error = 0;
            const QString name = PrintFileName::publish(m_privateFd, kPdfName, m_folderFd,
                                                        m_printer->docName(), &error);
            if (name.isEmpty())
                ok = fail(Failure::FileNotNamed, printDir(), {error, {}});
            else
                m_lastFile = QDir(printDir()).filePath(name);
        }
        dropTemp();
    }
    return ok;
}

void QtPrintDevice::abortDoc() {
    if (!m_inDoc) return;
    m_inDoc = false;
    if (m_painter.isActive()) {
        m_printer->abort();
        m_painter.end();
    }
    dropTemp();
}

// The PDF is drawn in a folder of this user's own, made new in the print folder (mode 0700):
// nobody can put a link or a FIFO where Qt writes it. It is reached through the open folder, so
// swapping the print folder's path meanwhile changes nothing.
bool QtPrintDevice::openPrivateFolder() {
    const QString dir = printDir();
    const FilePlace::Place place = FilePlace::resolve(dir);
    if (!place.ok() && !place.refusal.isEmpty())
        return fail(Failure::FolderLocked, dir, {0, place.refusal});  // a link not to be followed
    if (!place.ok() || !place.exists || !S_ISDIR(place.st.st_mode))
        return fail(Failure::NoFolder, dir);
    m_folderFd = ::openat(place.dirFd, place.name.constData(),
                          O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_folderFd < 0) return fail(Failure::NoFolder, dir);
    // What prints killed at their step left: this user's own folders that no print holds.
    HeldFolder::clearUnheldIn(m_folderFd, QLatin1String(kPrivatePrefix), kPrivateLetters,
                              QLatin1String(kPrivateSuffix));
    int error = EEXIST;
    for (int attempt = 0; attempt < 16 && m_privateFd < 0 && error == EEXIST; ++attempt) {
        const QByteArray name =
            kPrivatePrefix + NewFile::randomPart(kPrivateLetters).toLatin1() + kPrivateSuffix;
        // Held while the document is drawn, so a print meanwhile leaves it alone.
        m_privateFd = HeldFolder::holdNew(m_folderFd, name);
        if (m_privateFd >= 0)
            m_privateName = name;
        else
            error = errno;
    }
    if (m_privateFd < 0) {
        dropTemp();
        return fail(Failure::FolderLocked, dir, {error, {}});
    }
    m_tempPath = QStringLiteral("/proc/self/fd/%1/").arg(m_privateFd) + QLatin1String(kPdfName);
    m_printer->setOutputFileName(m_tempPath);
    return true;
}

void QtPrintDevice::dropTemp() {
    if (m_privateFd >= 0) ::unlinkat(m_privateFd, kPdfName, 0);
    if (m_folderFd >= 0 && !m_privateName.isEmpty())
        ::unlinkat(m_folderFd, m_privateName.constData(), AT_REMOVEDIR);
    // Held until it is gone.
    if (m_privateFd >= 0) ::close(m_privateFd);
    if (m_folderFd >= 0) ::close(m_folderFd);
    m_privateFd = m_folderFd = -1;
    m_privateName.clear();
    m_tempPath.clear();
    m_pageOpen = m_pageSent = false;
}

bool QtPrintDevice::drawLine(QPoint from, QPoint to, int width) {
    if (!ensurePage()) return false;
    m_painter.setPen(QPen(Qt::black, width < 1 ? 1 : width));
    m_painter.drawLine(from, to);
    return printerSound();
}

bool QtPrintDevice::drawRect(const QRect& rect, int width) {
    if (!ensurePage()) return false;
    m_painter.setPen(QPen(Qt::black, width < 1 ? 1 : width));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect);
    return printerSound();
}

bool QtPrintDevice::fillRect(const QRect& rect) {
    if (!ensurePage()) return false;
    m_painter.fillRect(rect, color());
    return printerSound();
}

bool QtPrintDevice::fillRects(const QList<QRect>& rects) {
    if (!ensurePage()) return false;
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(Qt::black);
    m_painter.drawRects(rects.constData(), static_cast<int>(rects.size()));
    return printerSound();
}

bool QtPrintDevice::drawText(QPoint at, const QString& text, const QFont& font) {
    if (!ensurePage()) return false;
    m_painter.setFont(font);
    m_painter.setPen(color());
    const QFontMetrics metrics(m_painter.font(), m_printer.get());
    m_painter.drawText(QPoint(at.x(), at.y() + metrics.ascent()), text);
    return printerSound();
}

QSize QtPrintDevice::textSize(const QString& text, const QFont& font) const {
    const QFontMetrics metrics(font, m_printer.get());
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPageSize>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The printer as the suite draws on it: positions and sizes in device units (dots) measured
// from the printable area's origin, which lies offsetX() / offsetY() dots from the paper's
// corner. A document holds pages; a page is only sent once something is drawn on it, so a
// page left empty (also a last one) never reaches the paper. Every failure of the device is
// returned as false with errorText(), its cause in Japanese; nothing is ever reported as done
// when it was not.
class PrintDevice {
public:
    enum Orientation { Portrait = 1, Landscape = 2 };

    virtual ~PrintDevice();

    // Set before a dialog or a document; the dialogs may change orientation and copies.
    void setDocName(const QString& name) { m_docName = name; }
    QString docName() const { return m_docName; }
    virtual void setOrientation(int orientation) = 0;  // 1 portrait, anything else landscape
    virtual int orientation() const = 0;
    virtual void setPageSize(const QPageSize& size) = 0;
    virtual void setCopies(int copies) = 0;
    virtual int copies() const = 0;

    // The print-setup dialog (printer, paper, orientation, copies) and the print dialog
    // (the same here: the suite never prints page ranges or a selection). True on OK.
    virtual bool setupDialog(QWidget* parent) = 0;
    virtual bool printDialog(QWidget* parent) = 0;

    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    virtual int offsetX() const = 0;     // printable area from the left paper edge, dots
    virtual int offsetY() const = 0;     // from the top paper edge, dots
    virtual QSize pageSize() const = 0;  // printable area, dots

    virtual bool beginDoc() = 0;
    virtual bool startPage() = 0;
    virtual bool endPage() = 0;
    virtual bool endDoc() = 0;
    virtual void abortDoc() = 0;  // drops the document: nothing of it is printed or kept
    virtual bool inDoc() const = 0;

    virtual bool drawLine(QPoint from, QPoint to, int width) = 0;
    virtual bool drawRect(const QRect& rect, int width) = 0;
    virtual bool fillRect(const QRect& rect) = 0;       // solid black, right and bottom exclusive
    virtual bool fillRects(const QList<QRect>& rects);  // several at once (a barcode's bars)
    // `font` carries its size in dots (pixel size); `at` is the top left of the text cell.
    virtual bool drawText(QPoint at, const QString& text, const QFont& font) = 0;
    virtual QSize textSize(const QString& text, const QFont& font) const = 0;

    // Why the last call failed, one Japanese line for the user's box; empty after success.
    QString errorText() const { return m_error; }

    // What can go wrong, each with its line for the user (failureLine).
    enum class Failure {
        NoPrinter,       // no printer is set up on this machine
        NotStarted,      // the printer refused the document
        NoNewPage,       // the printer refused the next page
        DeviceError,     // the printer reported an error while printing
        NotFinished,     // the printer could not finish the document
        FileCut,         // a printed file was cut short (why: a full disk, a file-size limit)
        NoFolder,        // the folder for printed files is missing (detail: the folder)
        FolderLocked,    // no file can be written in that folder (detail: the folder; why)
        FileNotNamed,    // the printed file could not be given its name (detail, why: as above)
        AlreadyStarted,  // a document was begun inside another
        NotBegun,        // a page or drawing came without a document
    };
    // Why the print folder could not take the file whole: the system's error, or the line
    // naming a link on the way that is not to be followed (FilePlace::refusedLink).
    struct FolderCause {
        int error;  // 0: none
        QString link;
    };
    // The line for `cause`; `detail` (a folder) is shown in 「」 where the line names one, and
    // `why` is said after it: a link not followed, a full disk, a read-only drive, no right.
    static QString failureLine(Failure cause, const QString& detail = QString(),
                               const FolderCause& why = {});

    // Colour of the fills and texts that follow (black until set).
    void setColor(const QColor& color) { m_color = color; }
    QColor color() const { return m_color; }

    // The device a program prints on; tests put a recording device in its place.
    using Factory = std::function<std::unique_ptr<PrintDevice>()>;
    static std::unique_ptr<PrintDevice> create();
    static void setFactory(Factory factory);  // empty: back to the printer

protected:
    bool fail(Failure cause, const QString& detail = QString(), const FolderCause& why = {});
    void clearError() { m_error.clear(); }

private:
    QString m_docName;
    QString m_error;
    QColor m_color = Qt::black;
};

#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>

#include "platform/PrintDevice.h"

// The printer device over QPrinter. When $ORV_PRINT_DIR names a folder, the dialogs are
// accepted unchanged and each document becomes a 600 dpi PDF there (see PrintFileName),
// written in a private folder of its own there and given its final name only when the document
// ended well, never over anything that stands at that name.
class QtPrintDevice : public PrintDevice {
public:
    QtPrintDevice();
    ~QtPrintDevice() override;

    static bool toFolder();  // $ORV_PRINT_DIR is set

    void setOrientation(int orientation) override;
    int orientation() const override;
    void setPageSize(const QPageSize& size) override;
    void setCopies(int copies) override;
    int copies() const override;
    bool setupDialog(QWidget* parent) override;
    bool printDialog(QWidget* parent) override;
    int dpiX() const override;
    int dpiY() const override;
    int offsetX() const override;
    int offsetY() const override;
    QSize pageSize() const override;
    bool beginDoc() override;
    bool startPage() override;
    bool endPage() override;
    bool endDoc() override;
    void abortDoc() override;
    bool inDoc() const override { return m_inDoc; }
    bool drawLine(QPoint from, QPoint to, int width) override;
    bool drawRect(const QRect& rect, int width) override;
    bool fillRect(const QRect& rect) override;
    bool fillRects(const QList<QRect>& rects) override;
    bool drawText(QPoint at, const QString& text, const QFont& font) override;
    QSize textSize(const QString& text, const QFont& font) const override;

    // Prints to the PDF file `path`, as the print dialog's print-to-file choice does.
    void printToFile(const QString& path);
    QString lastFile() const { return m_lastFile; }  // the PDF the last document became

private:
    bool runDialog(QWidget* parent);
    bool ensurePage();
    bool printerSound();
    bool openPrivateFolder();
    void dropTemp();

    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    bool m_inDoc = false;
    bool m_pageOpen = false;  // between startPage and endPage
    bool m_pageSent = false;  // the open page has reached the device
    bool m_anyPage = false;   // the document has sent a page
    QString m_tempPath;       // where Qt writes the document, inside the private folder
    int m_folderFd = -1;      // the print folder, open
    int m_privateFd = -1;     // the document's private folder in it, open
    QByteArray m_privateName;
    QString m_lastFile;
};

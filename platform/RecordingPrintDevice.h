#pragma once

#include <QList>
#include <QStringList>

#include "platform/PrintDevice.h"

// A device that keeps what is drawn instead of printing it, with the page logic of the
// printer (a page counts only once something is drawn on it). Tests set its resolution,
// offsets, dialog answer and the step that should fail.
class RecordingPrintDevice : public PrintDevice {
public:
    enum class Op { Line, Rect, Fill, Text };
    struct Item {
        Op op;
        QRect rect;  // line: from topLeft to bottomRight; text: top left and size 0
        QString text;
        int fontPixels = 0;
        QString fontFamily;
        QColor color;  // fills and texts: the device colour when drawn
    };
    struct Document {
        QString name;
        int copies = 1;
        int orientation = Portrait;
        QList<QList<Item>> pages;
        bool ended = false;
    };
    // NoPrinter: the first drawing fails, saying there is no printer, as on a machine
    // without one.
    enum class FailAt { Nothing, BeginDoc, StartPage, EndPage, EndDoc, Draw, NoPrinter };

    RecordingPrintDevice() = default;
    // Where the documents go when the device is dropped (its owner may outlive the test's
    // look at it): appended to `*keepIn` when set.
    ~RecordingPrintDevice() override;
    QList<Document>* keepIn = nullptr;

    // What the tests arrange.
    int dialogAnswer = 1;  // 1 OK, else cancel
    // The dialog as a window over its parent while it is answered, as a printer's dialog is:
    // the parent stops being the active window and becomes it again.
    bool dialogWindow = false;
    int setupCount = 0;  // dialogs shown
    int dpi[2] = {600, 600};
    int offsets[2] = {0, 0};    // in portrait; exchanged in landscape like a real device
    int chosenCopies = 0;       // copies the dialog gives, 0 = unchanged
    int chosenOrientation = 0;  // orientation the dialog gives, 0 = unchanged
    FailAt failAt = FailAt::Nothing;
    int failAfterPages = 0;  // with StartPage / Draw: fail on this page (0 = first)

    // What the tests read.
    QList<Document> documents;  // ended and aborted documents, in order
    int aborted = 0;
    const QList<QList<Item>>& pages() const { return m_current.pages; }
    static QList<Item> ofKind(const QList<Item>& items, Op op);

    void setOrientation(int orientation) override { m_orientation = orientation == 1 ? 1 : 2; }
    int orientation() const override { return m_orientation; }
    void setPageSize(const QPageSize& size) override { m_pageSize = size; }
    QPageSize pageSizeSet() const { return m_pageSize; }
    void setCopies(int copies) override { m_copies = copies < 1 ? 1 : copies; }
    int copies() const override { return m_copies; }
    bool setupDialog(QWidget* parent) override;
    bool printDialog(QWidget* parent) override { return setupDialog(parent); }
    int dpiX() const override { return dpi[0]; }
    int dpiY() const override { return dpi[1]; }
    int offsetX() const override { return offsets[m_orientation == Portrait ? 0 : 1]; }
    int offsetY() const override { return offsets[m_orientation == Portrait ? 1 : 0]; }
    QSize pageSize() const override { return QSize(4960, 7016); }
    bool beginDoc() override;
    bool startPage() override;
    bool endPage() override;
    bool endDoc() override;
    void abortDoc() override;
    bool inDoc() const override { return m_inDoc; }
    bool drawLine(QPoint from, QPoint to, int width) override;
    bool drawRect(const QRect& rect, int width) override;
    bool fillRect(const QRect& rect) override;
    bool drawText(QPoint at, const QString& text, const QFont& font) override;
    QSize textSize(const QString& text, const QFont& font) const override;

private:
    bool record(const Item& item);

    int m_orientation = Portrait;
    int m_copies = 1;
    QPageSize m_pageSize{QPageSize::A4};
    bool m_inDoc = false;
    bool m_pageOpen = false;
    bool m_pageSent = false;
    Document m_current;
};

/*
 * Drawing calls become Items on the pages of the current Document instead of reaching a printer:
 * beginDoc starts one, record opens a page at its first drawing, and endDoc or abortDoc appends it
 * to documents. A failAt step returns fail() with its Failure instead of acting.
 */
#include "platform/RecordingPrintDevice.h"

#include <QDialog>
#include <QFontMetrics>
#include <QTimer>

QList<RecordingPrintDevice::Item> RecordingPrintDevice::ofKind(const QList<Item>& items, Op op) {
    QList<Item> out;
    for (const Item& item : items)
        if (item.op == op) out.append(item);
    return out;
}

RecordingPrintDevice::~RecordingPrintDevice() {
    if (keepIn) *keepIn += documents;
}

// With dialogWindow set, a real QDialog runs exec over the parent and a zero timer answers it at
// its loop's first turn; on cancel neither the copies nor the orientation change.
bool RecordingPrintDevice::setupDialog(QWidget* parent) {
    ++setupCount;
    if (dialogWindow) {
        QDialog stand(parent);
        QTimer::singleShot(0, &stand, [&stand, this] {
            if (dialogAnswer == 1)
                stand.accept();
            else
                stand.reject();
        });
        stand.exec();
    }
    if (dialogAnswer != 1) return false;
    if (chosenCopies > 0) m_copies = chosenCopies;
    if (chosenOrientation > 0) m_orientation = chosenOrientation;
    return true;
}

bool RecordingPrintDevice::beginDoc() {
    clearError();
    if (failAt == FailAt::BeginDoc) return fail(Failure::NotStarted);
    if (m_inDoc) return fail(Failure::AlreadyStarted);
    m_inDoc = true;
    m_pageOpen = m_pageSent = false;
    // The document keeps the name, copies and orientation set at its start; later setCopies calls
    // leave it as it is.
    m_current = Document{docName(), m_copies, m_orientation, {}, false};
    return true;
}

bool RecordingPrintDevice::startPage() {
    if (!m_inDoc) return fail(Failure::NotBegun);
    // Counts only pages already drawn on: with failAfterPages 1, the startPage after one drawn
    // page fails.
    if (failAt == FailAt::StartPage && m_current.pages.size() >= failAfterPages)
        return fail(Failure::NoNewPage);
    // A second startPage on an open page keeps its drawings on that same page.
    if (!m_pageOpen) m_pageSent = false;
    m_pageOpen = true;
    return true;
}

bool RecordingPrintDevice::endPage() {
    if (!m_inDoc) return fail(Failure::NotBegun);
    if (failAt == FailAt::EndPage) return fail(Failure::DeviceError);
    m_pageOpen = m_pageSent = false;
    return true;
}

bool RecordingPrintDevice::endDoc() {
    if (!m_inDoc) return fail(Failure::NotBegun);
    m_inDoc = false;
    // An EndDoc failure counts the document as aborted but leaves it out of documents.
    if (failAt == FailAt::EndDoc) {
        ++aborted;
        return fail(Failure::NotFinished);
    }
    m_current.ended = true;
    documents.append(m_current);
    return true;
}

void RecordingPrintDevice::abortDoc() {
    if (!m_inDoc) return;
    m_inDoc = false;
    ++aborted;
    // Kept with ended false, so tests can tell it from a finished one.
    documents.append(m_current);
}

bool RecordingPrintDevice::record(const Item& item) {
    if (!m_inDoc) return fail(Failure::NotBegun);
    if (failAt == FailAt::Draw && m_current.pages.size() >= failAfterPages)
        return fail(Failure::DeviceError);
    if (failAt == FailAt::NoPrinter) return fail(Failure::NoPrinter);
    // The first drawing after startPage or endPage opens the page, even with no startPage before
    // it; an empty page is never counted.
    if (!m_pageSent) {
        m_current.pages.append(QList<Item>());
        m_pageSent = m_pageOpen = true;
    }
    m_current.pages.last().append(item);
    return true;
}

bool RecordingPrintDevice::drawLine(QPoint from, QPoint to, int) {
    return record({Op::Line, QRect(from, to), {}, 0, {}, {}});
}

bool RecordingPrintDevice::drawRect(const QRect& rect, int) {
    return record({Op::Rect, rect, {}, 0, {}, {}});
}

bool RecordingPrintDevice::fillRect(const QRect& rect) {
    return record({Op::Fill, rect, {}, 0, {}, color()});
}

bool RecordingPrintDevice::drawText(QPoint at, const QString& text, const QFont& font) {
    return record(
        {Op::Text, QRect(at, QSize(0, 0)), text, font.pixelSize(), font.family(), color()});
}

QSize RecordingPrintDevice::textSize(const QString& text, const QFont& font) const {
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

/*
 * Keeps a cell text in its own 16 bytes when it is short Latin-1, and otherwise as a heap QString
 * pointed to from those bytes; byte 15 tells which.
 */
#include "platform/SpreadGridText.h"

void SpreadGridText::assign(const QString& text) {
    release();
    clear();
    const qsizetype n = text.size();
    // Fewer than 15 characters, since byte 15 holds the length; 15 or more go to the heap.
    bool inPlace = n < kTag;
    for (qsizetype i = 0; inPlace && i < n; ++i) inPlace = text[i].unicode() < 0x100;
    if (inPlace) {
        for (qsizetype i = 0; i < n; ++i) m_raw[i] = static_cast<unsigned char>(text[i].unicode());
        m_raw[kTag] = static_cast<unsigned char>(n);
        return;
    }
    QString* p = new QString(text);
    std::memcpy(m_raw, &p, sizeof p);
    m_raw[kTag] = kHeap;
}

QString SpreadGridText::toString() const {
    if (onHeap()) return *heap();
    return QString::fromLatin1(reinterpret_cast<const char*>(m_raw), m_raw[kTag]);
}

void SpreadGridText::copyFrom(const SpreadGridText& o) {
    if (o.onHeap()) {
        QString* p = new QString(*o.heap());
        std::memcpy(m_raw, &p, sizeof p);
        m_raw[kTag] = kHeap;
    } else {
        // An in-place text is copied whole, its length tag included.
        std::memcpy(m_raw, o.m_raw, sizeof m_raw);
    }
}

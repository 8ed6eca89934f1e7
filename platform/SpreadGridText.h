#pragma once

#include <QString>
#include <cstring>

// The text of one grid cell in 16 bytes: up to 15 Latin-1 characters (codes, numbers, dates,
// times) are kept in place; longer or other text is kept as a QString that shares its
// characters with the text it was made from. A grid of 200,000 rows keeps millions of these.
class SpreadGridText {
public:
    SpreadGridText() { clear(); }
    explicit SpreadGridText(const QString& text) { assign(text); }
    SpreadGridText(const SpreadGridText& o) { copyFrom(o); }
    SpreadGridText(SpreadGridText&& o) noexcept {
        std::memcpy(m_raw, o.m_raw, sizeof m_raw);
        o.clear();
    }
    SpreadGridText& operator=(const SpreadGridText& o) {
        if (this != &o) {
            release();
            copyFrom(o);
        }
        return *this;
    }
    SpreadGridText& operator=(SpreadGridText&& o) noexcept {
        if (this != &o) {
            release();
            std::memcpy(m_raw, o.m_raw, sizeof m_raw);
            o.clear();
        }
        return *this;
    }
    ~SpreadGridText() { release(); }

    void assign(const QString& text);
    QString toString() const;
    // Calls `fn` with the text as a QLatin1String or a QStringView, without a copy.
    template <typename Fn>
    decltype(auto) visit(Fn&& fn) const {
        if (onHeap()) return fn(QStringView(*heap()));
        return fn(QLatin1String(reinterpret_cast<const char*>(m_raw), m_raw[kTag]));
    }
    bool isEmpty() const { return m_raw[kTag] == 0; }

private:
    static constexpr int kTag = 15;
    static constexpr unsigned char kHeap = 0xFF;

    bool onHeap() const { return m_raw[kTag] == kHeap; }
    QString* heap() const {
        QString* p;
        std::memcpy(&p, m_raw, sizeof p);
        return p;
    }
    void clear() { std::memset(m_raw, 0, sizeof m_raw); }
    void release() {
        if (onHeap()) delete heap();
    }
    void copyFrom(const SpreadGridText& o);

    alignas(8) unsigned char m_raw[16];
};

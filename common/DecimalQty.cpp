/*
 * Keeps a number as a sign, a magnitude of decimal digits and a scale counting the digits after
 * the point, so 12.5 is ("125", 1). The helpers add, subtract, multiply and compare magnitudes as
 * digit strings; the operators first bring both operands to one scale with aligned, then build the
 * result through the private constructor. normalise gives each value a single form: no leading
 * zeros, no trailing fraction zeros, and zero always ("0", 0, positive). That single form makes
 * the defaulted == and the ordering exact. The text forms all start from wholePart and
 * fractionPart.
 */
#include "common/DecimalQty.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Longest digit string a text may expand to; far beyond any figure the tables hold, and
// short enough that an exponent like 1E999999 cannot eat memory.
constexpr size_t kMaxDigits = 200;
constexpr int kMaxExponent = 100;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// An all-zero or empty string becomes "0", never "".
std::string stripLeadingZeros(std::string s) {
    const size_t first = s.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    return s.substr(first);
}

// Magnitudes below are digit strings without leading zeros and of one common scale.
int compareMagnitudes(const std::string& a, const std::string& b) {
    // With no leading zeros the longer string is larger; equal lengths compare digit by digit.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Column sums run from the right with a carry: "95" + "7" gives 2 carry 1, then 0 carry 1, then
// the extra 1, so "102".
std::string addMagnitudes(const std::string& a, const std::string& b) {
    std::string out;
    int carry = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int sum = carry;
        if (i < a.size()) sum += a[a.size() - 1 - i] - '0';
        if (i < b.size()) sum += b[b.size() - 1 - i] - '0';
        out.push_back(static_cast<char>('0' + sum % 10));
        carry = sum / 10;
    }
    std::reverse(out.begin(), out.end());
    return stripLeadingZeros(out);
}

// a - b for a >= b.
std::string subtractMagnitudes(const std::string& a, const std::string& b) {
    std::string out;
    int borrow = 0;
    // Relies on a >= b, so no borrow is left at the end: "100" - "1" yields 9, 9, 0 and strips to
    // "99".
    for (size_t i = 0; i < a.size(); ++i) {
        int d = (a[a.size() - 1 - i] - '0') - borrow;
        if (i < b.size()) d -= b[b.size() - 1 - i] - '0';
        borrow = d < 0 ? 1 : 0;
        out.push_back(static_cast<char>('0' + d + 10 * borrow));
    }
    std::reverse(out.begin(), out.end());
    return stripLeadingZeros(out);
}

std::string multiplyMagnitudes(const std::string& a, const std::string& b) {
    // A product of n and m digits fits in n + m places; digit i times digit j lands at place i + j
    // + 1, which leaves place 0 for the final carry.
    std::vector<int> acc(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) acc[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    // Carries move leftwards once all products are summed: "12" x "34" sums to [0,3,10,8], carries
    // to [0,4,0,8] and gives "408".
    for (size_t k = acc.size() - 1; k > 0; --k) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    std::string out;
    for (int d : acc) out.push_back(static_cast<char>('0' + d));
    return stripLeadingZeros(out);
}

// Both magnitudes brought to the larger of the two scales.
std::pair<std::string, std::string> aligned(const std::string& a, int scaleA, const std::string& b,
                                            int scaleB) {
    std::string x = a, y = b;
    // Each zero appended multiplies by ten: 1.5 ("15",1) against 2 ("2",0) become "15" and "20",
    // both at scale 1.
    if (scaleA < scaleB) x.append(static_cast<size_t>(scaleB - scaleA), '0');
    if (scaleB < scaleA) y.append(static_cast<size_t>(scaleA - scaleB), '0');
    return {stripLeadingZeros(x), stripLeadingZeros(y)};
}

}  // namespace

DecimalQty::DecimalQty(bool negative, std::string digits, int scale)
    : m_negative(negative), m_digits(std::move(digits)), m_scale(scale) {
    normalise();
}

void DecimalQty::normalise() {
    m_digits = stripLeadingZeros(m_digits);
    // Trailing zeros are dropped only from the fraction: ("1500", 3) becomes ("15", 1), but
    // ("1500", 0) stays 1500.
    while (m_scale > 0 && m_digits.size() > 1 && m_digits.back() == '0') {
        m_digits.pop_back();
        --m_scale;
    }
    // Zero keeps neither scale nor sign, so -0 and 0.00 compare equal to 0 under the defaulted ==.
    if (m_digits == "0") {
        m_scale = 0;
        m_negative = false;
    }
}

DecimalQty DecimalQty::fromInt(long long value) {
    const bool negative = value < 0;
    // Through unsigned so that the smallest value does not overflow when negated.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    return DecimalQty(negative, std::to_string(magnitude), 0);
}

std::optional<DecimalQty> DecimalQty::parseStored(const QString& text) {
    // Unlike parse, which finds no digits in blank text and gives nullopt.
    if (text.trimmed().isEmpty()) return DecimalQty();
    return parse(text);
}

std::optional<DecimalQty> DecimalQty::parse(const QString& text) {
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    std::string digits;
    int fractionDigits = 0;
    bool seenPoint = false;
    // Digits are gathered and the point's place is noted; a second point or any other character
    // ends the loop, and the final check rejects what is left, e.g. "1.2.3". ".5" and "5." are
    // both accepted.
    for (; i < s.size(); ++i) {
        if (isAsciiDigit(s[i])) {
            digits.push_back(static_cast<char>(s[i].unicode()));
            if (seenPoint) ++fractionDigits;
        } else if (s[i] == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (digits.empty()) return std::nullopt;
    int exponent = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) expNegative = s[i++] == u'-';
        const qsizetype expStart = i;
        for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
            exponent = exponent * 10 + (s[i].unicode() - u'0');
            if (exponent > kMaxExponent) return std::nullopt;
        }
        // An "E" with no digits after it, as in "1E" or "1E+", is no number.
        if (i == expStart) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (i != s.size()) return std::nullopt;
    digits = stripLeadingZeros(digits);
    // The exponent moves the point: "1.5E3" has digits "15" with one fraction digit, so the scale
    // is -2 and the digits are padded to "1500" at scale 0; "25E-2" gives ("25", 2), which is
    // 0.25.
    int scale = fractionDigits - exponent;
    if (scale < 0) {
        digits.append(static_cast<size_t>(-scale), '0');
        scale = 0;
    }
    if (digits.size() > kMaxDigits || scale > static_cast<int>(kMaxDigits)) return std::nullopt;
    return DecimalQty(negative, digits, scale);
}

DecimalQty DecimalQty::operator-() const { return DecimalQty(!m_negative, m_digits, m_scale); }

DecimalQty operator+(const DecimalQty& a, const DecimalQty& b) {
    const int scale = std::max(a.m_scale, b.m_scale);
    const auto [x, y] = aligned(a.m_digits, a.m_scale, b.m_digits, b.m_scale);
    // With unlike signs the larger magnitude keeps its sign: 1.5 + (-2) aligns to "15" and "20",
    // so the result is -("20" - "15") = -0.5. Equal magnitudes give "0", which normalise makes
    // positive.
    if (a.m_negative == b.m_negative) return DecimalQty(a.m_negative, addMagnitudes(x, y), scale);
    if (compareMagnitudes(x, y) >= 0)
        return DecimalQty(a.m_negative, subtractMagnitudes(x, y), scale);
    return DecimalQty(b.m_negative, subtractMagnitudes(y, x), scale);
}

DecimalQty operator-(const DecimalQty& a, const DecimalQty& b) { return a + (-b); }

DecimalQty operator*(const DecimalQty& a, const DecimalQty& b) {
    // Scales add: 1.5 x 0.2 is "15" x "2" = "30" at scale 2, normalised to ("3", 1), exactly 0.3.
    return DecimalQty(a.m_negative != b.m_negative, multiplyMagnitudes(a.m_digits, b.m_digits),
                      a.m_scale + b.m_scale);
}

std::strong_ordering operator<=>(const DecimalQty& a, const DecimalQty& b) {
    // Deciding by sign alone holds because zero is never stored negative.
    if (a.m_negative != b.m_negative)
        return a.m_negative ? std::strong_ordering::less : std::strong_ordering::greater;
    const auto [x, y] = aligned(a.m_digits, a.m_scale, b.m_digits, b.m_scale);
    int c = compareMagnitudes(x, y);
    // Among negatives the larger magnitude is the smaller value.
    if (a.m_negative) c = -c;
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

std::string DecimalQty::wholePart() const {
    const size_t n = m_digits.size();
    const size_t s = static_cast<size_t>(m_scale);
    // When every digit lies behind the point the whole part is "0": ("5", 2), which is 0.05, gives
    // "0".
    return n > s ? m_digits.substr(0, n - s) : std::string("0");
}

std::string DecimalQty::fractionPart() const {
    const size_t s = static_cast<size_t>(m_scale);
    if (s == 0) return {};
    if (m_digits.size() >= s) return m_digits.substr(m_digits.size() - s);
    // Leading fraction zeros are restored: ("5", 2) gives "05".
    return std::string(s - m_digits.size(), '0') + m_digits;
}

DecimalQty DecimalQty::rounded() const {
    if (m_scale == 0) return *this;
    std::string whole = wholePart();
    // Only the first fraction digit decides, and it is applied to the magnitude, so halves go away
    // from zero: -2.5 becomes -3. -0.4 becomes ("0", 0), and normalise drops the sign.
    if (fractionPart().front() >= '5') whole = addMagnitudes(whole, "1");
    return DecimalQty(m_negative, whole, 0);
}

QString DecimalQty::toText() const {
    std::string out = m_negative ? "-" : "";
    out += wholePart();
    if (m_scale > 0) out += "." + fractionPart();
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString DecimalQty::toSevenDigits() const {
    std::string whole = wholePart();
    // -12.5 gives "-0000012.5"; a whole part longer than seven digits is kept in full.
    if (whole.size() < 7) whole.insert(0, 7 - whole.size(), '0');
    std::string out = m_negative ? "-" : "";
    out += whole;
    if (m_scale > 0) out += "." + fractionPart();
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

namespace {

std::string grouped(const std::string& whole) {
    std::string out;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before each digit whose count of following digits is a multiple of three:
        // "1234567" gives "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(whole[i]);
    }
    return out;
}

}  // namespace

// Rounding first leaves no fraction: 1234.5 gives "1,235".
QString DecimalQty::toAmount() const { return rounded().toGrouped(); }

QString DecimalQty::toGrouped() const {
    std::string out = m_negative ? "-" : "";
    out += grouped(wholePart());
    if (m_scale > 0) out += "." + fractionPart();
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

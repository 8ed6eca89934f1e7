#pragma once

// Checks that a control draws in the font its form names: the family the form asks for, and
// the installed font, size and weight that family resolves to.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QWidget>

struct NamedFont {
    const char* family;  // as the form names it
    int points;
    bool bold;
    const char* installed;    // what the installation's aliases resolve it to
    const char* installedJa;  // the same family under its Japanese name
};

inline void ExpectDrawnIn(const QWidget* control, const NamedFont& named) {
    SCOPED_TRACE(control->objectName().toStdString());
    const QFont asked = control->font();
    EXPECT_EQ(asked.families().value(0), QString::fromUtf8(named.family));
    const QFontInfo drawn = control->fontInfo();
    EXPECT_TRUE(drawn.family() == QString::fromUtf8(named.installed) ||
                drawn.family() == QString::fromUtf8(named.installedJa))
        << drawn.family().toStdString();
    EXPECT_EQ(drawn.pointSize(), named.points);
    EXPECT_EQ(drawn.bold(), named.bold);
    EXPECT_EQ(drawn.weight(), named.bold ? QFont::Bold : QFont::Normal);
    EXPECT_FALSE(drawn.italic());
}

constexpr NamedFont kFormDefaultFont{"ＭＳ Ｐゴシック", 9, false, "IPAPGothic", "IPA Pゴシック"};

/*
 * Checks that the Windows font names the forms use resolve to the expected families, both in Qt
 * and in fc-match run against the project's fonts.conf. It also checks that characters the first
 * family lacks go to a single fallback family. Each fc-match run gets FONTCONFIG_FILE in a copy of
 * the system environment, so only the child process sees the project config. drawnWith lays out
 * one character and reads back which family drew it. FormFontTable supplies the font each form
 * uses.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QProcess>
#include <QRawFont>
#include <QTextLayout>

#include "platform/FormFontTable.h"

namespace {

// ORV_SOURCE_DIR is fixed at compile time, so fc-match reads the config from the source tree
// rather than from any installed copy.
const QString kFontsConf = QStringLiteral(ORV_SOURCE_DIR "/install/fonts.conf");

// The Qt test accepts either family or localFamily, because QFontInfo may report the localized
// name. The fc-match test requires family exactly.
struct Alias {
    const char* windowsName;
    const char* family;
    const char* localFamily;
};
const Alias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic", "IPAゴシック"},
    {"MS Gothic", "IPAGothic", "IPAゴシック"},
    {"ＭＳ 明朝", "IPAMincho", "IPA明朝"},
    {"ＭＳ Ｐゴシック", "IPAPGothic", "IPA Pゴシック"},
    {"ＭＳ Ｐ明朝", "IPAPMincho", "IPA P明朝"},
    {"MS UI Gothic", "IPAPGothic", "IPA Pゴシック"},
};

}  // namespace

TEST(FontAliases, JapaneseFamilyIsAvailable) {
    // If no family supports Japanese, none of the alias lookups below can succeed, so this fails
    // first with a clearer cause.
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty());
}

TEST(FontAliases, WindowsNamesResolveToIpaFontsInQt) {
    for (const Alias& a : kAliases) {
        // QFontInfo reports the family actually matched after substitution, not the name that was
        // asked for.
        const QString family = QFontInfo(QFont(QString::fromUtf8(a.windowsName))).family();
        EXPECT_TRUE(family == a.family || family == QString::fromUtf8(a.localFamily))
            << a.windowsName << " -> " << family.toStdString();
    }
}

TEST(FontAliases, WindowsNamesResolveToIpaFontsInFcMatch) {
    for (const Alias& a : kAliases) {
        QProcess fcMatch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FONTCONFIG_FILE", kFontsConf);
        fcMatch.setProcessEnvironment(env);
        // The format prints only the first family name with no trailing newline, so the output
        // compares directly with a.family.
        fcMatch.start("fc-match", {"--format=%{family[0]}", QString::fromUtf8(a.windowsName)});
        // This is false on a timeout or when fc-match cannot start. ASSERT then stops the whole
        // test at that alias.
        ASSERT_TRUE(fcMatch.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(fcMatch.readAllStandardOutput()), a.family) << a.windowsName;
    }
}

namespace {

struct FallbackCase {
    const char* form;  // the form's font name
    const char* ipa;
    const char* fallback;
};
const FallbackCase kFallbacks[] = {
    {"ＭＳ ゴシック", "IPAGothic", "VL Gothic"},     {"ＭＳ 明朝", "IPAMincho", "VL Gothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic", "VL PGothic"}, {"ＭＳ Ｐ明朝", "IPAPMincho", "VL PGothic"},
    {"MS UI Gothic", "IPAPGothic", "VL PGothic"},
};

// Returns an empty list when fc-match does not finish within 10 s, so the caller's size check
// fails instead of reading partial output. SkipEmptyParts drops the empty piece after the last
// "\n".
QStringList fcMatch(const QStringList& args) {
    QProcess fc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FONTCONFIG_FILE", kFontsConf);
    fc.setProcessEnvironment(env);
    fc.start("fc-match", args);
    if (!fc.waitForFinished(10000)) return {};
    return QString::fromUtf8(fc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The family that draws `character` in `font`; "" when its glyph is the missing-glyph box
// (glyph 0).
QString drawnWith(const QFont& font, const QString& character) {
    QTextLayout layout(character, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // "?" keeps a split into several runs or glyphs apart from the missing-glyph case, which gives
    // "".
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1) return QStringLiteral("?");
    return runs[0].glyphIndexes()[0] == 0 ? QString() : runs[0].rawFont().familyName();
}

}  // namespace

// The characters the IPA fonts lack go to one font that has them, next in line after the IPA
// font and before any Latin default, so it draws nothing else.
TEST(FontAliases, TheFallbackComesRightAfterTheIpaFontAndHasU20BB7) {
    for (const FallbackCase& c : kFallbacks) {
        SCOPED_TRACE(c.form);
        const QStringList order =
            fcMatch({"-s", "--format=%{family[0]}\n", QString::fromUtf8(c.form)});
        ASSERT_GE(order.size(), 2);
        EXPECT_EQ(order[0], c.ipa);
        EXPECT_EQ(order[1], c.fallback);
        // ":charset=20bb7" asks for a font that covers U+20BB7. The answer must be the fallback
        // alone.
        EXPECT_EQ(fcMatch({"--format=%{family[0]}\n",
                           QString::fromUtf8(c.form) + QStringLiteral(":charset=20bb7")}),
                  QStringList{c.fallback});
    }
}

// The forms' fonts draw 𠮷 with the fallback, the text around it with the IPA font, whose
// metrics the line keeps.
TEST(FontAliases, FormFontsDrawU20BB7WithTheFallbackAndTheRestWithIpa) {
    for (const FallbackCase& c : kFallbacks) {
        // Forms whose font FormFontTable finds not installed here are skipped rather than failed.
        if (FormFontTable::installedFor(QString::fromUtf8(c.form)).isEmpty()) continue;
        SCOPED_TRACE(c.form);
        const QFont font = FormFontTable::font(c.form, 9);
        EXPECT_EQ(drawnWith(font, QStringLiteral("𠮷")), c.fallback);
        EXPECT_EQ(drawnWith(font, QStringLiteral("吉")), c.ipa);
        EXPECT_EQ(drawnWith(font, QStringLiteral("A")), c.ipa);
        QFont ipa(QString::fromLatin1(c.ipa));
        ipa.setPointSizeF(9);
        // Compares against a plain font of the IPA family at the same 9 points. Equal height and
        // ascent show the form font's line metrics are the IPA font's.
        EXPECT_EQ(QFontMetricsF(font).height(), QFontMetricsF(ipa).height());
        EXPECT_EQ(QFontMetricsF(font).ascent(), QFontMetricsF(ipa).ascent());
    }
}

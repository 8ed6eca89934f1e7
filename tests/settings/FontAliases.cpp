#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>

namespace {

const QString kFontsConf = QStringLiteral(ORV_SOURCE_DIR "/install/fonts.conf");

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
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty());
}

TEST(FontAliases, WindowsNamesResolveToIpaFontsInQt) {
    for (const Alias& a : kAliases) {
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
        fcMatch.start("fc-match", {"--format=%{family[0]}", QString::fromUtf8(a.windowsName)});
        ASSERT_TRUE(fcMatch.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(fcMatch.readAllStandardOutput()), a.family) << a.windowsName;
    }
}

#pragma once

#include <QString>

// The installation maps the font names its forms use (ＭＳ ゴシック and the like) to the
// installed Japanese fonts through <OrvPath>/Ini/fonts.conf. Call before the QApplication
// exists: fontconfig reads its configuration once.
class InstalledFonts {
public:
    // Points FONTCONFIG_FILE at the installation's fonts.conf unless the environment already
    // names one or the file is missing or no regular file. Returns whether the file is now in use.
    static bool use(const QString& orvPath);
};

#pragma once

#include <QString>

// The installation maps the font names its forms use (ＭＳ ゴシック and the like) to the
// installed Japanese fonts through <OrvPath>/exe/fonts.conf, beside the programs: it steers
// which files every user's programs parse, so it is kept where only the installation's owner
// writes (ProgramSteering checks it first). Call before the QApplication exists: fontconfig
// reads its configuration once.
class InstalledFonts {
public:
    // Makes the installation's fonts.conf fontconfig's configuration unless FONTCONFIG_FILE
    // already names one or the file is missing, no regular file or behind a link not to be
    // followed (FilePlace). Returns whether the file is now in use.
    static bool use(const QString& orvPath);
    // The installation's fonts.conf.
    static QString confPath(const QString& orvPath);
};

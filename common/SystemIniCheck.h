#pragma once

#include <QString>

#include "settings/syscfg/c_IniFileIO.h"

// The system ini as Main and Master need it at start: it must name the installation folder,
// or nothing of the installation can be found.
namespace SystemIniCheck {

struct Message {
    QString title;
    QString text;
};

// The start-up box for a system ini that gives no installation folder: it names the file and
// what is wrong with it.
Message Failure(const c_IniFileIO::OrvPathFault& fault);

// The installation folder; when there is none, the box saying why, and "".
QString OrvPathOrTell(c_IniFileIO& ini);

}  // namespace SystemIniCheck

/*
 * Backs the system settings with one IniFile on Orvsys.ini. Getters that keep their value pass a
 * member copy to keptRead, the business date and device getters call iniRead each time, and
 * setters change their copy only after putIniString succeeds. orvPathFault looks at the file by
 * itself, apart from the IniFile, to sort out why no folder came back.
 */
#include "settings/syscfg/c_IniFileIO.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "platform/FilePlace.h"
#include "platform/WinPaths.h"
#include "settings/IniText.h"

namespace {

constexpr QLatin1String kComm("Comm");

// The user's folder of that kind when it exists, else "".
QString existingFolder(QStandardPaths::StandardLocation kind) {
    const QString path = QStandardPaths::writableLocation(kind);
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

}  // namespace

c_IniFileIO::c_IniFileIO()
    : m_ini(IniFile::inWindowsFolder(QStringLiteral("Orvsys.ini"))),
      m_myDocPath(existingFolder(QStandardPaths::DocumentsLocation)),
      m_deskTopPath(existingFolder(QStandardPaths::DesktopLocation)) {}

QString c_IniFileIO::OrvPath() {
    return m_ini.keptRead(m_orvPath, QStringLiteral("FileName"), QStringLiteral("ORVPATH"));
}

c_IniFileIO::OrvPathFault c_IniFileIO::orvPathFault() const {
    using Kind = OrvPathFault::Kind;
    const QString file = WinPaths::nativePath(m_ini.fileName());
    struct stat st {};
    // Cleared so that the errno read in the NoAccess case comes from this check, not from an
    // earlier call.
    errno = 0;
    switch (FilePlace::kindOf(file, &st)) {
        case FilePlace::Kind::NoAccess:
            // ENOENT (no such file) or ENOTDIR (a path part is no folder) counts as Missing; any
            // other errno, such as EACCES, as Unreadable.
            return {errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Unreadable,
                    file,
                    0,
                    errno,
                    {}};
        case FilePlace::Kind::NotRegular:
            // Only the file type bits are kept; the permission bits are masked off.
            return {Kind::NotRegular, file, static_cast<unsigned>(st.st_mode & S_IFMT), 0, {}};
        case FilePlace::Kind::Refused:
            return {Kind::LinkRefused, file, 0, EPERM, FilePlace::refusedLink(file)};
        case FilePlace::Kind::Regular:
            break;
    }
    // readRegular overwrites this when the file changed between the check above and the read.
    FilePlace::Kind kind = FilePlace::Kind::Regular;
    errno = 0;
    const std::optional<QByteArray> bytes = FilePlace::readRegular(file, &kind);
    if (!bytes) {
        if (kind == FilePlace::Kind::NotRegular)  // put in its place meanwhile
            return {Kind::NotRegular, file, 0, 0, {}};
        if (kind == FilePlace::Kind::Refused)
            return {Kind::LinkRefused, file, 0, EPERM, FilePlace::refusedLink(file)};
        return {Kind::Unreadable, file, 0, errno, {}};
    }
    // A key found at all gives EmptyValue, whatever its content; a missing section or key gives
    // NoKey.
    const auto value = IniText::find(*bytes, QStringLiteral("FileName"), QStringLiteral("ORVPATH"));
    return {value ? Kind::EmptyValue : Kind::NoKey, file, 0, 0, {}};
}

QString c_IniFileIO::LastBusiDt() {
    m_lastBusiDt = m_ini.iniRead(QStringLiteral("DATE"), QStringLiteral("LastBusiDt"));
    return m_lastBusiDt;
}

bool c_IniFileIO::setLastBusiDt(const QString& v) {
    // The copy changes only after the file took the value, so a failed write keeps the old copy
    // and returns false.
    if (!m_ini.putIniString(QStringLiteral("DATE"), QStringLiteral("LastBusiDt"), v)) return false;
    m_lastBusiDt = v;
    return true;
}

QString c_IniFileIO::TimeOutMax() {
    return m_ini.keptRead(m_timeOutMax, kComm, QStringLiteral("TimeOutMax"));
}

QString c_IniFileIO::CommPortNo() {
    return m_ini.keptRead(m_commPortNo, kComm, QStringLiteral("CommPortNo"));
}

void c_IniFileIO::setCommPortNo(const QString& v) {
    // As with the date, a refused write keeps the old copy, but the caller is not told.
    if (m_ini.putIniString(kComm, QStringLiteral("CommPortNo"), v)) m_commPortNo = v;
}

QString c_IniFileIO::CommSpeed() {
    return m_ini.keptRead(m_commSpeed, kComm, QStringLiteral("CommSpeed"));
}

QString c_IniFileIO::CommParity() {
    return m_ini.keptRead(m_commParity, kComm, QStringLiteral("CommParity"));
}

QString c_IniFileIO::CommDataBit() {
    return m_ini.keptRead(m_commDataBit, kComm, QStringLiteral("CommDataBit"));
}

QString c_IniFileIO::CommStopBit() {
    return m_ini.keptRead(m_commStopBit, kComm, QStringLiteral("CommStopBit"));
}

QString c_IniFileIO::CommDevice(int n) const {
    // n is appended in decimal: n = 2 reads the key "CommDevice2".
    return m_ini.iniRead(kComm, QStringLiteral("CommDevice") + QString::number(n));
}

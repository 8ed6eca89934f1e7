#include "settings/syscfg/c_IniFileIO.h"

#include <QFileInfo>
#include <QStandardPaths>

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

QString c_IniFileIO::LastBusiDt() {
    m_lastBusiDt = m_ini.iniRead(QStringLiteral("DATE"), QStringLiteral("LastBusiDt"));
    return m_lastBusiDt;
}

void c_IniFileIO::setLastBusiDt(const QString& v) {
    if (m_ini.putIniString(QStringLiteral("DATE"), QStringLiteral("LastBusiDt"), v))
        m_lastBusiDt = v;
}

QString c_IniFileIO::TimeOutMax() {
    return m_ini.keptRead(m_timeOutMax, kComm, QStringLiteral("TimeOutMax"));
}

QString c_IniFileIO::CommPortNo() {
    return m_ini.keptRead(m_commPortNo, kComm, QStringLiteral("CommPortNo"));
}

void c_IniFileIO::setCommPortNo(const QString& v) {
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
    return m_ini.iniRead(kComm, QStringLiteral("CommDevice") + QString::number(n));
}

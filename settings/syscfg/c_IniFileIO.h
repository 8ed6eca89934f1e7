#pragma once

#include <QString>

#include "settings/IniFile.h"

// The system settings: Orvsys.ini in the Windows folder. The installation folder and the
// reader's line settings are read once and kept (while non-empty); the business date is read
// on every call. A set value is kept only when the file took it, so the copy never shows what
// the next start would not read.
class c_IniFileIO {
public:
    c_IniFileIO();

    short iRc() const { return m_iRc; }
    void setiRc(short v) { m_iRc = v; }

    QString OrvPath();  // [FileName] ORVPATH, kept once non-empty
    // Why the file gives no installation folder, as it stands now: asked when OrvPath() is
    // empty. Never opens what is no regular file (a FIFO would wait for a writer for good).
    struct OrvPathFault {
        enum class Kind { Missing, NotRegular, Unreadable, NoKey, EmptyValue, LinkRefused } kind;
        QString file;       // the ini file's path
        unsigned type = 0;  // NotRegular: its S_IFMT bits (a FIFO, a folder, a device)
        int sysErrno = 0;   // Missing, Unreadable: why
        QString refusal;    // LinkRefused: the link not followed, its owner and what it names
    };
    OrvPathFault orvPathFault() const;
    QString My_DocPath() const { return m_myDocPath; }     // found at creation; "" if none
    QString DeskTopPath() const { return m_deskTopPath; }  // found at creation; "" if none

    QString LastBusiDt();                  // [DATE] LastBusiDt, read on every call
    bool setLastBusiDt(const QString& v);  // false when the file did not take it

    QString TimeOutMax();  // [Comm] keys, each kept once non-empty
    QString CommPortNo();
    void setCommPortNo(const QString& v);
    QString CommSpeed();
    QString CommParity();
    QString CommDataBit();
    QString CommStopBit();

    // [Comm] CommDevice<n>: the device of port n, read on every call ("" means /dev/ttyS<n-1>).
    QString CommDevice(int n) const;

private:
    IniFile m_ini;
    short m_iRc = -1;
    QString m_myDocPath;
    QString m_deskTopPath;
    QString m_orvPath;
    QString m_lastBusiDt;
    QString m_timeOutMax;
    QString m_commPortNo;
    QString m_commSpeed;
    QString m_commParity;
    QString m_commDataBit;
    QString m_commStopBit;
};

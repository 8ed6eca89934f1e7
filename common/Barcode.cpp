/*
 * Connects the window's serial-port control to the program's scan dispatcher. BarCodeInit marks
 * the reader usable, CommInit reads the port settings from the ini, and CommOpen opens the port.
 * Any OrvError on that path ends in a message box and g_CommRegister set to False, after which the
 * reading methods return nothing. While the port is open, each readyRead appends the text to
 * RecvBuff and records one arrival number for each scan it completes, then asks the dispatcher to
 * deliver. The dispatcher pulls scans back through takeScan, which frames them off RecvBuff and
 * drops the matching arrival, so the two stay in step.
 */
#include "common/Barcode.h"

#include <limits>

#include "common/frm_ShortWait.h"
#include "platform/LockedInput.h"
#include "platform/MsgBox.h"
#include "platform/OrvError.h"
#include "platform/ScanDispatcher.h"
#include "platform/SerialPortCause.h"
#include "platform/SerialPortDevice.h"
#include "platform/WinPaths.h"
#include "settings/syscfg/c_IniFileIO.h"

namespace {

// The values g_CommRegister takes: True (-1) while the reader may be used, False once a port fault
// has been reported.
constexpr short True = -1;
constexpr short False = 0;

// A whole number in the 16-bit range, as the ini holds it; throws otherwise.
short toShort(const QString& text, const char* key) {
    // The trimmed text must parse fully as an int and fit in short: "40000" or "12a" throws a
    // TypeMismatch naming the key, which CommInit catches.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < std::numeric_limits<short>::min() ||
        value > std::numeric_limits<short>::max())
        throw OrvError(OrvErr::TypeMismatch,
                       QStringLiteral("%1 is not a 16-bit whole number: \"%2\"")
                           .arg(QLatin1String(key), text));
    return static_cast<short>(value);
}

}  // namespace

// With no ini given, the object makes and owns one; m_ini then points into m_ownIni and lives
// exactly as long as this object.
Barcode::Barcode(c_IniFileIO* ini, QObject* parent) : QObject(parent), m_ini(ini) {
    if (!m_ini) {
        m_ownIni = std::make_unique<c_IniFileIO>();
        m_ini = m_ownIni.get();
    }
}

Barcode::~Barcode() { CommClose(); }

short Barcode::BarCodeInit(SerialPortDevice* Comm) {
    // Set True first so that a failure inside CommInit, which sets it to False, is seen by the
    // test below and the signals stay unconnected.
    g_CommRegister = True;
    cMsComm = Comm;
    CommInit();
    if (g_CommRegister == True && cMsComm) {
        // UniqueConnection keeps a second BarCodeInit on the same control from delivering each
        // signal twice.
        connect(cMsComm, &SerialPortDevice::readyRead, this, &Barcode::onReadyRead,
                Qt::UniqueConnection);
        // Told after the port's own handling has run, from the event loop.
        connect(cMsComm, &SerialPortDevice::lost, this, &Barcode::reportLost,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
        m_dispatcher = &ScanDispatcher::instance();
        m_dispatcher->setSource(this);
    }
    return 0;
}

short Barcode::CommInit() {
    // Failure details from an earlier attempt are cleared, so the report speaks only of this one.
    m_openFailure.clear();
    m_openInUse = false;
    try {
        P_TimeOutMax = toShort(m_ini->TimeOutMax(), "TimeOutMax");
        P_CommPortNo = toShort(m_ini->CommPortNo(), "CommPortNo");
        P_CommSpeed = m_ini->CommSpeed();
        P_CommParity = m_ini->CommParity();
        P_CommDataBit = m_ini->CommDataBit();
        P_CommStopBit = m_ini->CommStopBit();
        CommOpen();
    } catch (const OrvError&) {
        // Every setup or open failure ends here, including a bad number in the ini: the user is
        // told and the reader stays off, yet the return is still 0.
        reportPortFailure();
    }
    return 0;
}

void Barcode::CommOpen() {
    if (!cMsComm) throw OrvError(OrvErr::TypeMismatch, QStringLiteral("no serial-port control"));
    if (!cMsComm->setCommPort(P_CommPortNo, m_ini->CommDevice(P_CommPortNo)))
        throw OrvError(8002, QStringLiteral("invalid port number %1").arg(P_CommPortNo));
    // Speed, parity, data bits and stop bits are joined by commas, e.g. "9600", "N", "8", "1" give
    // "9600,N,8,1".
    const QString settings =
        P_CommSpeed + u',' + P_CommParity + u',' + P_CommDataBit + u',' + P_CommStopBit;
    if (!cMsComm->setSettings(settings)) throw OrvError(380, cMsComm->errorString());
    if (!cMsComm->setPortOpen(true)) {
        // The cause and the in-use flag are kept before throwing, since reportPortFailure reads
        // them after CommInit has caught the error.
        m_openFailure = cMsComm->openFailure();
        m_openInUse = cMsComm->openInUse();
        throw OrvError(8002, cMsComm->errorString());
    }
    cMsComm->setInBufferCount(0);
}

void Barcode::reportPortFailure() {
    frm_ShortWait::Unload();
    if (m_openInUse) {
        reportPortInUse();
        return;
    }
    // A device this user may not use is mended by its rights, not by the port page's number.
    const QString remedy =
        m_openFailure.isEmpty() || !cMsComm
            ? QString()
            : SerialPortCause::remedy(
                  cMsComm->deviceName(), P_CommPortNo,
                  WinPaths::join(WinPaths::windowsFolder(), QStringLiteral("Orvsys.ini")));
    // Without a remedy from SerialPortCause, the box sends the user to the port settings page.
    QString text = remedy.isEmpty() ? QStringLiteral(
                                          "【基本情報 登録】 バーコード設定画面で\r\n"
                                          "通信ポート(COM)を正しく設定して下さい。")
                                    : remedy;
    text += QStringLiteral("\r\n\r\n設定を行うまで、バーコードはご使用になれません。　　　");
    // A port named rightly may still not open: the device and the cause, so it can be put right.
    if (!m_openFailure.isEmpty()) text += QStringLiteral("\r\n") + m_openFailure;
    MsgBox(text, vbOKOnly | vbCritical, QStringLiteral("通信ポート(COM) 未設定"));
    // From here on, hasScan, getBarcode and onReadyRead yield nothing, and CommClose leaves the
    // port alone.
    g_CommRegister = False;
}

// The setting is not at fault, so the box does not send the user to the port page.
void Barcode::reportPortInUse() {
    MsgBox(QStringLiteral("バーコードリーダーの通信ポート(COM)は 他のプログラムが使用中です。\r\n"
                          "\r\n"
                          "使用中のプログラムが終了してから、起動し直して下さい。\r\n"
                          "それまで、バーコードはご使用になれません。　　　\r\n") +
               m_openFailure,
           vbOKOnly | vbCritical, QStringLiteral("通信ポート(COM) 使用中"));
    g_CommRegister = False;
}

void Barcode::reportLost(const QString& cause) {
    // Ignored once reading has stopped or when the reader never came into use.
    if (m_stopped || g_CommRegister != True) return;
    MsgBox(cause + QStringLiteral("\r\n\r\nこれ以降のバーコードは読み取れません。"
                                  "リーダーの接続を確かめてから、プログラムを起動し直して下さい。"),
           vbOKOnly | vbCritical, QStringLiteral("通信ポート(COM) エラー"));
}

QString Barcode::CommRead() {
    // Returns "" when the control is gone (the QPointer is cleared) or when nothing waits.
    if (!cMsComm || cMsComm->InBufferCount() == 0) return QString();
    return cMsComm->Input();
}

void Barcode::CommWrite(const QString& sdata) {
    if (cMsComm) cMsComm->setOutput(sdata);  // errors ignored: nothing is ever sent anyway
}

void Barcode::CommClose() {
    // The dispatcher's source is cleared only while it is still this object, so a reader
    // registered later is left in place.
    if (m_dispatcher && m_dispatcher->source() == this) m_dispatcher->setSource(nullptr);
    m_dispatcher = nullptr;
    // The port is closed only when it was bound and not reported as failed; the initial 0 equals
    // False, so before BarCodeInit nothing is closed.
    if (g_CommRegister != False && cMsComm) {
        disconnect(cMsComm, nullptr, this, nullptr);
        cMsComm->setPortOpen(false);
    }
    cMsComm = nullptr;
}

QString Barcode::TakeScan(QString& buffer) {
    // E.g. buffer "A1\r\nB2" returns "A1" and leaves "B2"; "\r\nX" returns an empty scan "" yet
    // leaves "X".
    if (buffer.size() < 2) return QString();
    const qsizetype cr = buffer.indexOf(QStringLiteral("\r\n"));
    if (cr < 0) return QString();
    const QString scan = buffer.left(cr);
    buffer.remove(0, cr + 2);
    return scan;
}

QString Barcode::getBarcode() {
    if (g_CommRegister != True) return QString();
    if (!m_stopped) receive(CommRead());
    // Whether a whole scan waits is taken before TakeScan changes the buffer, so exactly one
    // arrival is dropped for each scan handed out, and none when no CR LF waits.
    const bool whole = RecvBuff.contains(QStringLiteral("\r\n"));
    const QString scan = TakeScan(RecvBuff);
    if (whole && !m_arrivals.empty()) m_arrivals.pop_front();
    return scan;
}

quint64 Barcode::nextArrival() const {
    // The front entry belongs to the oldest whole scan in RecvBuff; with none, the base class
    // answers.
    return m_arrivals.empty() ? ScanSource::nextArrival() : m_arrivals.front();
}

// Each scan that the text completes is numbered as it arrives, counted with the user's input.
void Barcode::receive(const QString& text) {
    if (text.isEmpty()) return;
    // Counting CR LF before and after catches a pair split across reads: buffer "A\r" plus text
    // "\nB\r\n" goes from 0 to 2, giving two arrival numbers.
    const qsizetype before = RecvBuff.count(QStringLiteral("\r\n"));
    RecvBuff += text;
    const qsizetype completed = RecvBuff.count(QStringLiteral("\r\n")) - before;
    for (qsizetype i = 0; i < completed; ++i) m_arrivals.push_back(LockedInput::NextArrival());
}

bool Barcode::hasScan() const {
    return g_CommRegister == True && RecvBuff.contains(QStringLiteral("\r\n"));
}

void Barcode::stopReading() {
    if (m_stopped || g_CommRegister != True) return;
    m_stopped = true;
    if (cMsComm) {
        // Disconnecting first means no readyRead or lost signal arrives after this final read of
        // what the port holds.
        disconnect(cMsComm, nullptr, this, nullptr);
        receive(cMsComm->InputNow());
    }
    // E.g. "A\r\nB" is cut to "A\r\n"; the part cut off had no arrival number, so m_arrivals needs
    // no change.
    const qsizetype lastEnd = RecvBuff.lastIndexOf(QStringLiteral("\r\n"));
    RecvBuff.truncate(lastEnd < 0 ? 0 : lastEnd + 2);  // a scan not yet whole is none
}

void Barcode::onReadyRead() {
    if (m_stopped || g_CommRegister != True) return;
    receive(CommRead());
    // Delivery is only scheduled; the dispatcher takes the scans later through takeScan.
    if (m_dispatcher) m_dispatcher->scheduleDelivery();
}

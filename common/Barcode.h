#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <memory>

#include "platform/ScanDispatcher.h"
#include "platform/ScanSource.h"

class c_IniFileIO;
class SerialPortDevice;

// The program's link to the handheld reader on a serial port. Incoming text is kept in a buffer
// and framed into scans ended by CR LF; getBarcode() hands out one scan per call and never
// waits. Once BarCodeInit has opened the port, the program's ScanDispatcher is told of new
// input, and it takes the scans out of this object in order.
class Barcode : public QObject, public ScanSource {
    Q_OBJECT
public:
    // `ini` is the program's system settings object (read at BarCodeInit); nullptr makes one.
    explicit Barcode(c_IniFileIO* ini = nullptr, QObject* parent = nullptr);
    ~Barcode() override;

    // Binds the window's serial-port control, reads the port settings and opens the port.
    // A port that cannot be used is reported to the user here; the object then reads nothing.
    // Always 0.
    short BarCodeInit(SerialPortDevice* Comm);
    short CommInit();
    // Throws OrvError when the port cannot be set up or opened.
    void CommOpen();
    QString CommRead();
    void CommWrite(const QString& sdata);
    void CommClose();

    // The next complete scan without its CR LF, or "".
    QString getBarcode();
    void setBarcode(const QString& sdata) { CommWrite(sdata); }

    // Framing: the text before the first CR LF of `buffer`, which loses it and the CR LF;
    // "" (buffer untouched) when no CR LF waits.
    static QString TakeScan(QString& buffer);

    bool hasScan() const override;
    QString takeScan() override { return getBarcode(); }
    quint64 nextArrival() const override;
    // Takes the whole scans the port holds now; a scan not yet whole and all later input are
    // not read.
    void stopReading() override;

    QPointer<SerialPortDevice> cMsComm;
    short g_CommRegister = 0;  // -1 while the reader may be used
    short P_TimeOutMax = 0;
    short P_CommPortNo = 0;
    QString P_CommSpeed;
    QString P_CommParity;
    QString P_CommDataBit;
    QString P_CommStopBit;

private:
    void onReadyRead();
    void receive(const QString& text);
    void reportPortFailure();
    void reportPortInUse();
    // The open port hung up or failed: the user is told at once; whole scans already received
    // are still handed out.
    void reportLost(const QString& cause);

    std::unique_ptr<c_IniFileIO> m_ownIni;
    c_IniFileIO* m_ini;
    QString RecvBuff;
    std::deque<quint64> m_arrivals;  // of the whole scans in RecvBuff
    QString m_openFailure;           // the cause line of a port that did not open
    bool m_openInUse = false;        // … held or kept by another program
    bool m_stopped = false;
    QPointer<ScanDispatcher> m_dispatcher;
};

#pragma once

#include <QString>
#include <memory>

#include "platform/PrintDevice.h"

class QWidget;

// The barcode-drawing control: opens a printer through the print-setup dialog, draws Code 128
// symbols and lines of text at positions in printer dots, and brackets documents and pages.
// Hosts use it in this order: setOrientation, SetPrtHdc (go on only on 1), read the printer
// values, StartDoc, per page StartPage / drawings / EndPage, and EndDoc.
class CLabeljetCtrl {
public:
    // Result codes.
    static constexpr int kNoPrinter = -2;    // no printer opened (or its setup was cancelled)
    static constexpr int kNoData = -999;     // empty text
    static constexpr int kUnencodable = -3;  // a character the set has no symbol value for
    static constexpr int kDeviceError = -1;  // the printer failed; errorText() says how

    explicit CLabeljetCtrl(QWidget* dialogParent = nullptr);
    ~CLabeljetCtrl();

    long xpos() const { return m_xpos; }
    void setXpos(long v) { m_xpos = v; }
    long ypos() const { return m_ypos; }
    void setYpos(long v) { m_ypos = v; }
    long Barheight() const { return m_barheight; }
    void setBarheight(long v) { m_barheight = v; }
    short Pich() const { return m_pich; }
    void setPich(short v) { m_pich = v; }
    short Code() const { return m_code; }
    void setCode(short v) { m_code = v >= 1 ? 1 : 0; }
    long Orientation() const { return m_orientation; }
    void setOrientation(long v) { m_orientation = v >= 2 ? 2 : 1; }
    long Copies() const { return m_copies; }
    long PrintQuality() const { return m_printQuality; }
    long YResolution() const { return m_yResolution; }
    long OffsetX() const { return m_offsetX; }
    long OffsetY() const { return m_offsetY; }

    long Labeljet(const QString& data);
    short StartDoc();
    short EndDoc();
    long SetPrtHdc(long& hdc);  // 1 ready, 2 cancelled; a non-zero hdc is not supported (2)
    long TextPrt(const QString& data);
    long StartPage();
    long EndPage();
    short AbortDoc();
    void AboutBox();

    QString errorText() const { return m_error; }
    PrintDevice* device() const { return m_device.get(); }

private:
    long deviceResult(bool ok);

    QWidget* m_parent;
    std::unique_ptr<PrintDevice> m_device;
    QString m_error;
    long m_copies = 0;
    long m_printQuality = 0;
    long m_yResolution = 0;
    long m_offsetX = 0;
    long m_offsetY = 0;
    // The values every host form stores for the control.
    long m_xpos = 0;
    long m_ypos = 0;
    long m_barheight = 130;
    short m_pich = 3;
    short m_code = 1;
    long m_orientation = 1;
};

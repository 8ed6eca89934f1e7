#pragma once

#include <QString>

#include "common/ScanGrammar.h"
#include "platform/ScanConsumer.h"

// The scan dispatch both main windows share (ScanGrammar): keystrokes go to the focused
// control, "[0]".."[4]" switch pages, other bracketed texts are function letters, and partner,
// staff and item codes go where the window sends them. What a window does with each kind is its
// own.
class ScanRouter : public ScanConsumer {
public:
    void BarCodeChk(const QString& P_Data) override { BarCodeSyori(P_Data); }

    void BarCodeSyori(const QString& scan);

    virtual void KinouSyori(const QString& letter) = 0;

protected:
    virtual void SwitchPage(int page) = 0;
    virtual void PartnerScan(const QString& code) = 0;
    virtual void StaffScan(const QString& code) = 0;
    virtual void ItemScan(const QString& code) = 0;
    // A plain scan too long for an item code: told where the current page takes item codes.
    virtual void NotACodeScan(const QString& scan) = 0;
    // The box for a scan longer than `maxLength` that a page cannot take as an item code,
    // under the products page's caption `products`.
    static void TellNotACode(const QString& products, const QString& scan,
                             int maxLength = ScanGrammar::MaxItemLength);
};

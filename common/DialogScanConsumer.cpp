/*
 * Sorts a scan by its first and last characters; one whose brackets do not match is dropped.
 */
#include "common/DialogScanConsumer.h"

#include "platform/SendKeys.h"

void DialogScanConsumer::BarCodeChk(const QString& P_Data) {
    if (P_Data.isEmpty()) return;
    if (P_Data.front() == u'{') {
        if (P_Data.back() == u'}') SendKeys(P_Data);
    } else if (P_Data.front() == u'[') {
        // mid(1, size - 2) strips both brackets: "[P]" gives "P".
        if (P_Data.back() == u']') BarEtc(P_Data.mid(1, P_Data.size() - 2));
    }
}

/*
 * Routes one scan through ScanGrammar::parse to the virtual handler for its kind. It also builds
 * the too-long-code box from ScanGrammar's texts.
 */
#include "common/ScanRouter.h"

#include "common/ScanGrammar.h"
#include "platform/MsgBox.h"
#include "platform/SendKeys.h"

void ScanRouter::BarCodeSyori(const QString& scan) {
    const ScanGrammar::Command cmd = ScanGrammar::parse(scan);
    switch (cmd.kind) {
        // An empty scan, or a marked one without its closing mark, is dropped with no box.
        case ScanGrammar::Kind::Nothing:
            break;
        case ScanGrammar::Kind::Keys:
            SendKeys(cmd.text);  // a text the brace notation refuses is not sent
            break;
        case ScanGrammar::Kind::Page:
            SwitchPage(cmd.page);
            break;
        case ScanGrammar::Kind::Letter:
            KinouSyori(cmd.text);
            break;
        case ScanGrammar::Kind::Partner:
            PartnerScan(cmd.text);
            break;
        case ScanGrammar::Kind::Staff:
            StaffScan(cmd.text);
            break;
        case ScanGrammar::Kind::Item:
            ItemScan(cmd.text);
            break;
        case ScanGrammar::Kind::NoCode:
            NotACodeScan(cmd.text);
            break;
    }
}

// The box has only an OK button, so while a RunBoxes lives it is kept until that run ends rather
// than shown at once.
void ScanRouter::TellNotACode(const QString& products, const QString& scan, int maxLength) {
    MsgBox(ScanGrammar::NotACodeText(products, scan, maxLength), vbOKOnly | vbCritical,
           ScanGrammar::NotACodeTitle(products));
}

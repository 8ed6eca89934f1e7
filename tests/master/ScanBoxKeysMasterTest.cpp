// A scan whose box the user closes with quick further presses of Enter, on Master's pages: the
// presses go with the box, so the scan opens one box and registers nothing.
#include <QTabWidget>

#include "master/MasterScanInterpreter.h"
#include "tests/TypedKeys.h"
#include "tests/master/MasterFixture.h"

TEST_F(MasterFixture, QuickPressesAfterAScanBoxOpenNoOtherBox) {
    qunsetenv("ORV_MSGBOX_LOG");  // real boxes, closed by the keys
    addProduct("P1", "一");
    showForm();
    struct Case {
        int page;
        const char* scan;
    };
    const Case cases[] = {
        {frmMaster::Products, "12345678901234567"},
        {frmMaster::Han, "NOSUCH"},
        {frmMaster::Han, "12345678901234567"},
    };
    ulong time = 0;
    for (const Case& c : cases) {
        m_form->Interpreter().BarCodeSyori(QStringLiteral("[%1]").arg(c.page));
        settleWindow(*m_form);
        time += 100000;
        const QStringList boxes = closedByTriplePress(
            *m_form, time, [&] { m_form->Interpreter().BarCodeSyori(QString::fromUtf8(c.scan)); });
        const std::string what = std::string(c.scan) + " on page " + std::to_string(c.page);
        EXPECT_EQ(boxes.size(), 1) << what << ": " << boxes.join(" / ").toStdString();
        EXPECT_EQ(count("Master"), 1) << what;
        EXPECT_EQ(count("HSeihinTB"), 0) << what;
    }
}

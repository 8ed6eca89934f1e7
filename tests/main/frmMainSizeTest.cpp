// The main window keeps one size, whatever page is shown and whatever its controls show.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "MainWindowFixture.h"
#include "platform/SpreadGrid.h"

namespace {

class FrmMainSize : public MainWindowFixture {};

// Ticks a stock filter as a user does, then moves the focus off it, which shows its state in a
// larger font.
void tickAndLeave(QCheckBox* box, QWidget* next) {
    box->setFocus();
    box->click();
    next->setFocus();
    QApplication::processEvents();
}

TEST_F(FrmMainSize, WindowKeepsItsSizeAcrossPagesAndFilterStates) {
    openDatabase();
    addBaseData();
    frmMain& form = loadForm();
    showForm();
    const QSize size = form.size();
    const QRect frame = form.frameGeometry();
    ASSERT_GE(size.width(), 1024);

    StockPage& zai = *form.Zai;
    for (int page : {1, 2, 3, 4, 0, 2}) {
        form.SSTab->setCurrentIndex(page);
        QApplication::processEvents();
        EXPECT_EQ(form.size(), size) << "page " << page;
    }
    for (int round = 0; round < 2; ++round) {
        tickAndLeave(zai.chkStock_Zero, zai.txtZBarCode);
        EXPECT_EQ(form.size(), size) << "zero filter, round " << round;
        tickAndLeave(zai.chkStock_Low, zai.txtZBarCode);
        EXPECT_EQ(form.size(), size) << "low filter, round " << round;
    }
    EXPECT_EQ(zai.chkStock_Low->font().pointSize(), zai.chkStock_Low->isChecked() ? 12 : 11);
    // The filters' own size stays, so their neighbours do not move either.
    const QRect low = zai.chkStock_Low->geometry();
    tickAndLeave(zai.chkStock_Low, zai.txtZBarCode);
    EXPECT_EQ(zai.chkStock_Low->geometry(), low);
    form.SSTab->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(form.size(), size);
    EXPECT_EQ(form.frameGeometry(), frame);
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

}  // namespace

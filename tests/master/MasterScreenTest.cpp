// What Master's main window shows: where it and its dialogs open, the staff grid whole, the
// row-header strip, the guide to the port settings.
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "master/PortPage.h"
#include "master/frmBackUp.h"
#include "master/frmVer.h"
#include "tests/ScreenPlaceCheck.h"
#include "tests/master/MasterFixture.h"

namespace {

// Only the base fixture's installation and window; no extra state.
class MasterScreenTest : public MasterFixture {};

TEST_F(MasterScreenTest, WindowAndDialogsOpenCentredOnTheScreen) {
    showForm();
    ExpectCentredOnScreen(*m_form);

    // Moved to the top-left corner, so a dialog centred on its parent would fail the screen-centre
    // check below.
    m_form->move(m_form->screen()->availableGeometry().topLeft());  // the user moved it away
    const auto check = [](QDialog& dialog) {
        // With the dialog as context, the shot runs inside exec's loop; reject ends exec so check
        // returns.
        QTimer::singleShot(0, &dialog, [&] {
            ExpectCentredOnScreen(dialog);
            dialog.reject();
        });
        dialog.exec();
    };
    {
        // Each dialog lives in its own block, so it is destroyed before the next one opens.
        frmVer d(m_form.get());
        check(d);
    }
    {
        frmBackUp d(g_DBCtl, &g_IniFileIO.get(), &g_ListIniFileIO.get(), m_form.get());
        check(d);
    }
}

TEST_F(MasterScreenTest, StaffGridShowsEveryColumnWhole) {
    showForm();
    m_form->SSTab_mas->setCurrentIndex(frmMaster::Staff);
    QApplication::processEvents();
    SpreadGrid* grid = list(frmMaster::Staff).Sprd;
    // The grid keeps the margins of the other list pages; columns wider than it together
    // scroll across, and the print column, the last, comes whole into view.
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    const int print = grid->model()->columnCount() - 2;  // the hidden buffer column is last
    ASSERT_FALSE(grid->isColumnHidden(print));
    // A viewport position of at least 0 and a right edge within the viewport width mean the print
    // column is fully in view, not cut at either side.
    EXPECT_GE(grid->columnViewportPosition(print), 0);
    EXPECT_LE(grid->columnViewportPosition(print) + grid->columnWidth(print),
              grid->viewport()->width());
}

TEST_F(MasterScreenTest, RowHeaderStripUnderTheLastRowIsNotTheWindowsGreen) {
    showForm();
    // The window's own background is asserted first, so the pixel compared below is tested against
    // the colour actually in use.
    const QColor green(0xCC, 0xFF, 0xCC);
    ASSERT_EQ(m_form->palette().color(QPalette::Window), green);
    for (int page : {frmMaster::Products, frmMaster::Han, frmMaster::Partners, frmMaster::Staff}) {
        m_form->SSTab_mas->setCurrentIndex(page);
        QApplication::processEvents();
        const QImage shown = m_form->grab().toImage();
        for (SpreadGrid* grid : m_form->page(page)->findChildren<SpreadGrid*>()) {
            const QHeaderView* strip = grid->verticalHeader();
            // Half-way across the header and 4 pixels past the end of its last section; length()
            // is the sum of the section sizes, so this lands in the empty strip.
            const QPoint below =
                strip->mapTo(m_form.get(), QPoint(strip->width() / 2, strip->length() + 4));
            // The point must still lie inside the header widget, or the grabbed pixel would belong
            // to something else.
            ASSERT_LT(below.y(), strip->mapTo(m_form.get(), QPoint(0, strip->height())).y())
                << grid->objectName().toStdString();
            EXPECT_NE(QColor(shown.pixel(below)).name(), green.name())
                << grid->objectName().toStdString();
        }
    }
}

TEST_F(MasterScreenTest, PortGuideShowsFourWholeTabsAboutThisPlatform) {
    showForm();
    m_form->SSTab_mas->setCurrentIndex(frmMaster::Port);
    QApplication::processEvents();
    QTabWidget* guide = static_cast<PortPage*>(m_form->page(frmMaster::Port))->SSTab_com;
    const QTabBar* bar = guide->tabBar();
    ASSERT_EQ(guide->count(), 4);
    const QString marks[4] = {"①", "②", "③", "④"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(guide->tabText(i), QStringLiteral(" Linux の設定 ") + marks[i]);
        // Each tab's rectangle lies inside the bar, so no tab is cut at the bar's edge.
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << i;
        // The caption is not shortened to fit.
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(guide->tabText(i)))
            << i;
    }
    // The tab bar's child widgets are its scroll buttons; none showing means all four tabs fit
    // without scrolling.
    for (const QWidget* arrow : bar->findChildren<QWidget*>()) EXPECT_FALSE(arrow->isVisible());

    // A tab's text is every label on its page joined by line breaks.
    const auto text = [guide](int i) {
        QStringList lines;
        for (const QLabel* l : guide->widget(i)->findChildren<QLabel*>()) lines << l->text();
        return lines.join(u'\n');
    };
    const struct {
        int tab;
        QStringList names;
    } cases[] = {
        {0, {"CommDevice1", "Orvsys.ini", "/dev/ttyS0", "/dev/ttyS3"}},
        {1, {"dialout"}},
        {2, {"/dev/serial/by-id/", "/dev/ttyUSB0"}},
        {3, {"9600"}},
    };
    // Each tab must name its own items: the ini file and port names, the dialout group, the by-id
    // and USB device paths, the 9600 speed.
    for (const auto& c : cases)
        for (const QString& name : c.names)
            EXPECT_TRUE(text(c.tab).contains(name)) << c.tab << " " << name.toStdString();
    // No tab of the guide speaks of Windows.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(text(i).contains(QStringLiteral("Windows"))) << i;
}

}  // namespace

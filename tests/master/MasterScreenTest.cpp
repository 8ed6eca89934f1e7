// What Master's main window shows: the guide to the port settings.
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include "master/PortPage.h"
#include "tests/master/MasterFixture.h"

namespace {

class MasterScreenTest : public MasterFixture {};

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
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << i;
        // The caption is not shortened to fit.
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(guide->tabText(i)))
            << i;
    }
    for (const QWidget* arrow : bar->findChildren<QWidget*>()) EXPECT_FALSE(arrow->isVisible());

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
    for (const auto& c : cases)
        for (const QString& name : c.names)
            EXPECT_TRUE(text(c.tab).contains(name)) << c.tab << " " << name.toStdString();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(text(i).contains(QStringLiteral("Windows"))) << i;
}

}  // namespace

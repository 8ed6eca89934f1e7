// The list pages' captions after a search: each shows whole with its sort mark, measured in
// the captions' own font, and where a page's columns can all be shown they stay in sight
// however wide the row numbers grow.
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>

#include "MasterFixture.h"

namespace {

class ListCaptionTest : public MasterFixture {
protected:
    // `n` records of each list page, so that a search lists four-digit row numbers.
    void fill(int n) {
        g_DBCtl->SQLData("BEGIN");
        for (int i = 0; i < n; ++i) {
            const QString code = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
            for (const QString& sql :
                 {QStringLiteral("INSERT INTO Master (Code, Name, NyuPrice, NyuSuu, SyuPrice, "
                                 "SyuSuu, Stock, Unit) VALUES ('%1', '品', '100', '1', '150', "
                                 "'1', '0', '個')"),
                  QStringLiteral("INSERT INTO KokyakuTB (Code, Name, NyuKyk, SyuKyk) VALUES "
                                 "('%1', '先', '1', '1')"),
                  QStringLiteral("INSERT INTO UsrTB (Code, Name) VALUES ('%1', '担当')")}) {
                g_DBCtl->SQLData(sql.arg(code));
                ASSERT_EQ(g_DBCtl->Status(), 0);
            }
        }
        g_DBCtl->DBCommite();
    }
};

TEST_F(ListCaptionTest, MarkedCaptionsShowWholeAndInSight) {
    fill(1001);
    showForm();
    m_form->resize(m_form->size());
    for (int page : {frmMaster::Products, frmMaster::Partners, frmMaster::Staff}) {
        SCOPED_TRACE(page);
        m_form->SSTab_mas->setCurrentIndex(page);
        QApplication::processEvents();
        answer({"yes"});  // the 1000-row question
        enter(page, QStringLiteral("*"));
        QApplication::processEvents();
        SpreadGrid& g = *list(page).Sprd;
        ASSERT_EQ(g.MaxRows(), 1002);
        QHeaderView& h = *g.horizontalHeader();
        const QFontMetrics fm(h.font());
        const int margins = 2 * g.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &h);
        int right = 0;
        for (int c = 1; c <= list(page).Cols(); ++c) {
            if (g.isColumnHidden(c - 1)) continue;
            const QString caption = g.GetText(c, 0);
            if (list(page).spec().markCols.contains(c)) {
                EXPECT_TRUE(caption.startsWith("▲ ") || caption.startsWith("▽ ")) << c;
            }
            EXPECT_GE(g.columnWidth(c - 1), fm.horizontalAdvance(caption) + margins)
                << c << " " << caption.toStdString();
            right = std::max(right, h.sectionPosition(c - 1) + h.sectionSize(c - 1));
        }
        ASSERT_TRUE(g.verticalScrollBar()->isVisible());
        // The partners' columns are wider than the page: that grid scrolls sideways.
        if (page != frmMaster::Partners) {
            EXPECT_LE(right, g.viewport()->width()) << "the last caption runs past the edge";
        }
    }
}

}  // namespace

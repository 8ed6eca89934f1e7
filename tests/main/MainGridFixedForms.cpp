// Main's grids in their fonts show every caption whole.
#include <QHeaderView>
#include <QTabWidget>

#include "platform/SpreadGrid.h"
#include "tests/TextWidth.h"
#include "tests/main/MainWindowFixture.h"

namespace {

class MainGridFixedForms : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
    }
};

TEST_F(MainGridFixedForms, EveryCaptionShowsWhole) {
    frmMain& f = loadForm();
    showForm();
    for (int page = 0; page <= 4; ++page) {
        f.SSTab->setCurrentIndex(page);
        QApplication::processEvents();
        SpreadGrid& g = *f.Page(page)->Grid();
        const QHeaderView* header = g.horizontalHeader();
        for (int col = 1; col <= g.MaxCols(); ++col) {
            const QString caption = g.GetText(col, 0).trimmed();
            if (g.isColumnHidden(col - 1) || caption.isEmpty()) continue;
            SCOPED_TRACE(std::to_string(page) + " " + caption.toStdString());
            EXPECT_GE(g.columnWidth(col - 1), TextWidth(header->font(), caption));
        }
    }
}

}  // namespace

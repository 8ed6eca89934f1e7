// A cell being edited stays inside the grid's visible area, and a value longer than that
// scrolls inside its editor so that the caret and the characters beside it stay in sight.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>
#include <ostream>

#include "platform/SpreadGrid.h"

namespace {

// Column 1 numbers at the grid's left edge, column 2 names of up to 60 characters; the grid
// is far narrower than a long name.
class SpreadGridEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid = std::make_unique<SpreadGrid>();
        grid->setMaxCols(2);
        grid->setMaxRows(2);
        grid->setRow(-1);
        grid->setCol(1);
        grid->setCellType(CellTypeNumber);
        grid->setTypeNumberMin(-99999999999999.0);
        grid->setTypeNumberMax(99999999999999.0);
        grid->setTypeNumberShowSep(true);
        grid->setCol(2);
        grid->setCellType(CellTypeEdit);
        grid->setTypeMaxEditLen(60);
        grid->setColWidth(1, 4);
        grid->setColWidth(2, 32);
        grid->resize(360, 200);
        grid->show();
        grid->activateWindow();
        grid->setFocus();
        QApplication::processEvents();
    }

    QLineEdit* editor() const {
        for (QLineEdit* e : grid->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    void send(QWidget* to, int key, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
        QApplication::processEvents();
    }

    std::unique_ptr<SpreadGrid> grid;
};

// A value typed into the cell (key 0), or stored there and opened, then `key` pressed.
struct Road {
    const char* name;
    int col;
    QString value;
    int key;
};
void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

class SpreadGridEditorRoads : public SpreadGridEditorTest,
                              public ::testing::WithParamInterface<Road> {
protected:
    void enter(const Road& road) {
        if (road.key == 0) {
            for (const QChar c : road.value) {
                QLineEdit* e = editor();
                send(e ? static_cast<QWidget*>(e) : grid.get(), 0, QString(c));
            }
            return;
        }
        grid->SetText(road.col, 1, road.value);
        grid->QAbstractItemView::edit(grid->currentIndex());
        QApplication::processEvents();
        send(editor(), road.key);
    }
};

const QString kLongName = QString(59, QChar(u'商')) + QStringLiteral("末");

INSTANTIATE_TEST_SUITE_P(
    Roads, SpreadGridEditorRoads,
    ::testing::Values(Road{"TypedName", 2, kLongName, 0},
                      Road{"OpenedNameAndEnd", 2, kLongName, Qt::Key_End},
                      Road{"OpenedNameAndHome", 2, kLongName, Qt::Key_Home},
                      Road{"TypedNumberGrowingLeft", 1, QStringLiteral("-99999999999999"), 0}),
    [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

TEST_P(SpreadGridEditorRoads, TheEditorStaysInSightAndScrollsToItsCaret) {
    const Road& road = GetParam();
    grid->SetActiveCell(road.col, 1);
    enter(road);
    QLineEdit* e = editor();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->text(), road.value);
    const QRect area = grid->viewport()->rect();
    EXPECT_TRUE(area.contains(e->geometry())) << "the editor reaches past the grid's visible area";
    EXPECT_GE(e->width(), grid->visualRect(grid->currentIndex()).intersected(area).width())
        << "the editor is narrower than its cell";
    const bool atEnd = road.key != Qt::Key_Home;
    const int at = atEnd ? static_cast<int>(road.value.size()) : 0;
    ASSERT_EQ(e->cursorPosition(), at);
    e->repaint();  // the editor scrolls its text as it paints
    const QPoint caret = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    EXPECT_TRUE(e->rect().contains(caret) && area.contains(e->mapToParent(caret)))
        << "the caret is out of sight";
    // The character before a caret at the end, or after one at the start, shows beside it.
    const int beside = QFontMetrics(e->font()).horizontalAdvance(road.value.at(atEnd ? at - 1 : 0));
    if (atEnd)
        EXPECT_GE(caret.x(), beside) << "the text before the caret is hidden";
    else
        EXPECT_LE(caret.x() + beside, e->width()) << "the text after the caret is hidden";
}

}  // namespace

// The list pages after file management: each page's list is as at start (plain captions, the
// entry row alone with its ticks, the same cell current), and a record typed into it is
// registered as before.
#include <QDir>
#include <QTabWidget>

#include "FileManagement.h"
#include "MasterFixture.h"

namespace {

// What a list page shows of its list: captions, rows, the entry row's cells, the active cell.
QStringList listState(const ListPage& p) {
    const SpreadGrid& g = *p.Sprd;
    QStringList out{QStringLiteral("rows %1").arg(g.MaxRows()),
                    QStringLiteral("active %1,%2").arg(g.ActiveRow()).arg(g.ActiveCol())};
    for (int c = 1; c <= p.Cols(); ++c)
        out << QStringLiteral("%1: %2 [%3]")
                   .arg(g.GetText(c, 0), g.GetText(c, g.MaxRows()), g.cellValue(c, g.MaxRows()));
    return out;
}

struct PageCase {
    int page;
    const char* search;  // lists the page's records, marking the captions
    QStringList typed;   // cells 1.. of a new record
    const char* stored;  // SQL giving what was stored of it
    const char* expect;
};

const PageCase cases[] = {
    {frmMaster::Products,
     "*",
     {"N1", "品", "10", "1", "20", "1", "0", "個"},
     "SELECT Name||Unit FROM Master WHERE Code = 'N1'",
     "品個"},
    {frmMaster::Partners,
     "*",
     {"N1", "取引先"},
     "SELECT Name||'|'||NyuKyk||SyuKyk FROM KokyakuTB WHERE Code = 'N1'",
     "取引先|11"},
    {frmMaster::Staff, "*", {"N1", "担当"}, "SELECT Name FROM UsrTB WHERE Code = 'N1'", "担当"},
};

class ListPageStartTest : public MasterFixture,
                          public ::testing::WithParamInterface<std::tuple<PageCase, FileOp>> {
protected:
    void SetUp() override {
        MasterFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_TEMPLATE_DB), orvPath() + "/DB/orvorg.mdb"));
        bk = orvPath() + "/bk";
        ASSERT_TRUE(QDir().mkpath(bk));
        frm_DirFile::setVolumeLister([] {
            return QList<frm_DirFile::Volume>{{QStringLiteral("/"), true}};
        });
        addProduct("A", "品A");
        insert("KokyakuTB", {"Code", "Name", "NyuKyk", "SyuKyk"}, {"S1", "仕入先", "1", "0"});
        insert("UsrTB", {"Code", "Name"}, {"U1", "担当一"});
    }
    void TearDown() override {
        frm_DirFile::setVolumeLister(nullptr);
        MasterFixture::TearDown();
    }
    QString bk;
};

TEST_P(ListPageStartTest, AfterFileManagementTheListIsAsAtStartAndRegisters) {
    const auto& [c, op] = GetParam();
    showForm();
    m_form->SSTab_mas->setCurrentIndex(c.page);
    QApplication::processEvents();
    const QStringList atStart = listState(list(c.page));
    ASSERT_TRUE(atStart.join('\n').contains("[1]"));  // the entry row has its ticks
    enter(c.page, QString::fromLatin1(c.search));
    ASSERT_GT(list(c.page).Sprd->MaxRows(), 1);
    ASSERT_NE(listState(list(c.page)), atStart);

    RunFileManagement(*m_form, op, bk, dbPath(),
                      [this](const QStringList& words) { answer(words); });
    ASSERT_EQ(lastBoxTitle(), FileOpDone(op));
    m_form->SSTab_mas->setCurrentIndex(c.page);
    QApplication::processEvents();
    EXPECT_EQ(listState(list(c.page)), atStart);

    // A record typed into the entry row cell by cell, then past its last cell.
    const qsizetype boxes = boxTitles().size();
    ListPage& p = list(c.page);
    const int row = p.Sprd->MaxRows();
    for (int col = 1; col <= c.typed.size(); ++col) edit(c.page, col, row, c.typed[col - 1]);
    p.Sprd->SetActiveCell(p.spec().printCol, row);
    p.Sprd_Advance(true);
    EXPECT_EQ(boxTitles().mid(boxes), QStringList{});
    EXPECT_EQ(value(QString::fromUtf8(c.stored)), QString::fromUtf8(c.expect));
    EXPECT_EQ(p.Sprd->MaxRows(), row + 1);
}

std::string caseName(const ::testing::TestParamInfo<ListPageStartTest::ParamType>& info) {
    static const char* const pages[] = {"Products", "", "Partners", "Staff"};
    static const char* const ops[] = {"Save", "Restore", "Reset"};
    return std::string(pages[std::get<0>(info.param).page]) +
           ops[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EveryListPage, ListPageStartTest,
                         ::testing::Combine(::testing::ValuesIn(cases),
                                            ::testing::Values(FileOp::Save, FileOp::Restore,
                                                              FileOp::Reset)),
                         caseName);

}  // namespace

// The bill-of-materials page in the main window: choosing the source, linking by the toggle
// and by the link button, the refusals' boxes, quantity edit and update, delete with
// renumbering; and the file-management button's reopening of the database.
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "FileManagement.h"
#include "MasterFixture.h"
#include "common/FocusFrame.h"
#include "common/frm_DirFile.h"
#include "master/HanPage.h"
#include "master/frmBackUp.h"
#include "tests/FailingWrites.h"
#include "tests/platform/WindowSystemInput.h"

namespace {

class HanPageTest : public MasterFixture {
protected:
    void SetUp() override {
        MasterFixture::SetUp();
        for (const char* c : {"A", "B", "C", "D"}) addProduct(c, QStringLiteral("name ") + c);
        // The empty template beside the database, as an installation has it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_TEMPLATE_DB), m_orvPath + "/DB/orvorg.mdb"));
        showForm();
        form().SSTab_mas->setCurrentIndex(frmMaster::Han);
        QApplication::processEvents();
    }
    frmMaster& form() { return *m_form; }
    HanPage& han() { return *static_cast<HanPage*>(form().page(frmMaster::Han)); }
    void scan(const QString& code) {
        han().txtbarhan->setText(code);
        short key = 13;
        han().CodeBoxKeyPress(key);
    }
    QStringList column(int col) {
        QStringList out;
        for (int r = 1; r <= han().Sprd_Han->MaxRows(); ++r) out << han().Sprd_Han->GetText(col, r);
        return out;
    }
    QString links(const QString& code) {
        QStringList out;
        DBCtl& db = *g_DBCtl;
        if (db.CurOpen("SELECT Renban, HSeihinCD from HSeihinTB WHERE Code = " +
                       SqlText::literal(code) + " ORDER BY Renban") == 0) {
            for (; !db.DBCur()->atEnd(); db.DBCur()->MoveNext())
                out << db.DBCur()->Field(0) + ":" + db.DBCur()->Field(1);
            db.CurClose();
        }
        return out.join(' ');
    }
};

TEST_F(HanPageTest, BuildsALinkListByScansWithItsRefusals) {
    scan("a");
    EXPECT_EQ(han().lblCode->text(), "A");
    EXPECT_EQ(han().lblInp->text(), "name A");
    han().Kinou('H');  // the link toggle on: codes now link
    EXPECT_TRUE(han().chkKanren->isChecked());
    scan("B");
    scan("c");
    EXPECT_EQ(links("A"), "00001:B 00002:C");
    EXPECT_EQ(column(2), (QStringList{"B", "C"}));
    EXPECT_EQ(column(1), (QStringList{"00001", "00002"}));
    scan("b");
    scan("A");
    scan("ZZ");
    EXPECT_EQ(boxTitles(),
              (QStringList{"関連付けの重複エラー", "関連付けエラー", "中間品 未登録エラー"}));
    EXPECT_EQ(links("A"), "00001:B 00002:C");
    // From B's side, A cannot become a component of B: B is already one of A.
    han().Kinou('H');
    scan("B");
    han().Kinou('H');
    scan("A");
    EXPECT_EQ(lastBoxTitle(), "中間品の関連付けエラー");
    EXPECT_EQ(links("B"), "");
}

TEST_F(HanPageTest, QuantityEditUpdateAndDeleteWithRenumbering) {
    scan("A");
    han().Kinou('H');
    for (const char* c : {"B", "C", "D"}) scan(c);
    han().Sprd_Han->SetText(4, 3, "7");
    han().Sprd_Han_Change(4, 3);
    EXPECT_TRUE(han().Changed());
    answer({"yes"});
    han().Kinou('I');
    EXPECT_EQ(value("SELECT Suuryou FROM HSeihinTB WHERE HSeihinCD = 'D'"), "7");
    EXPECT_FALSE(han().Changed());
    // Delete the first row: the others move up.
    han().Sprd_Han->SetActiveCell(4, 1);
    answer({"yes"});
    han().Kinou('J');
    EXPECT_EQ(links("A"), "00001:C 00002:D");
    EXPECT_EQ(column(1), (QStringList{"00001", "00002"}));
    EXPECT_EQ(boxTitles().mid(boxTitles().size() - 2), (QStringList{"削除の確認", "削除の完了"}));
}

// Cancel at the question of a quit leaves the code box working: a click gives it the focus and
// a code typed with Enter is linked, after the question about the edit once more.
TEST_F(HanPageTest, AQuitCancelledKeepsTheCodeBoxTakingCodes) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"終了します", [this] { windowinput::click(form(), form().CmdEnd); }},
        {"× or Alt+F4", [this] { windowinput::closeRequest(form()); }},
    };
    scan("A");
    han().Kinou('H');
    for (const auto& w : ways) {
        SCOPED_TRACE(w.first);
        for (const char* c : {"B", "C"}) scan(c);
        han().Sprd_Han->SetActiveCell(4, 2);
        han().Sprd_Han->SetText(4, 2, "7");
        han().Sprd_Han_Change(4, 2);
        ASSERT_EQ(column(2), (QStringList{"B", "C"}));
        QFile::remove(boxLog());
        answer({"cancel", "yes"});
        w.second();
        QApplication::processEvents();
        EXPECT_FALSE(g_EndFlg);
        EXPECT_EQ(han().Sprd_Han->ActiveRow(), 2);
        QLineEdit* box = han().txtbarhan;
        EXPECT_TRUE(box->isEnabled());
        windowinput::click(form(), box);
        EXPECT_EQ(QApplication::focusWidget(), box);
        box->clear();
        windowinput::type(form(), QStringLiteral("D\r"));
        QApplication::processEvents();
        EXPECT_EQ(boxTitles(), (QStringList{"基本情報 登録", "基本情報 登録", "更新の完了"}));
        EXPECT_EQ(value("SELECT Suuryou FROM HSeihinTB WHERE HSeihinCD = 'C'"), "7");
        EXPECT_EQ(links("A"), "00001:B 00002:C 00003:D");
        exec("DELETE FROM HSeihinTB");
        han().Kinou('H');  // a fresh list: A chosen again, then links on
        scan("A");
        han().Kinou('H');
        ASSERT_EQ(links("A"), "");
    }
}

// Whatever refuses a link, the user stays on the row they were on: the next removal or edit
// acts on it, not on the last row where a fill of the list leaves the current row.
TEST_F(HanPageTest, ARefusedLinkKeepsTheCurrentRow) {
    addProduct("E", "name E");
    insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"E", "00001", "A", "1"});
    scan("A");
    han().Kinou('H');
    for (const char* c : {"B", "C", "D"}) scan(c);
    const struct {
        const char* code;
        const char* box;
    } refusals[] = {
        {"a", "関連付けエラー"}, {"ZZ", "中間品 未登録エラー"}, {"E", "中間品の関連付けエラー"}};
    for (const auto& r : refusals) {
        han().Sprd_Han->SetActiveCell(4, 2);
        QFile::remove(boxLog());
        scan(r.code);
        EXPECT_EQ(boxTitles(), QStringList{r.box}) << r.code;
        EXPECT_EQ(han().Sprd_Han->ActiveRow(), 2) << r.code;
        EXPECT_EQ(han().Sprd_Han->ActiveCol(), 4) << r.code;
        EXPECT_EQ(column(2), (QStringList{"B", "C", "D"})) << r.code;
    }
    EXPECT_EQ(links("A"), "00001:B 00002:C 00003:D");
}

// The data file's writes fail (an I/O error, from the second one on): a link, a removal or an
// update stores nothing, and the user gets one Japanese box that names the cause, none of the
// data store's own. Once the file takes writes again, the same connection stores each of them.
TEST_F(HanPageTest, AFailingDiskGivesOneBoxPerWriteAndTheWritesStoreOnceItTakesThem) {
    scan("A");
    han().Kinou('H');
    scan("B");
    ASSERT_EQ(links("A"), "00001:B");
    FailingWrites faults(dbPath());
    const struct {
        const char* name;
        std::function<void()> run;
        QStringList titles;
        QStringList shown;  // the list after the box
    } cases[] = {
        {"link", [&] { scan("C"); }, {"関連付けエラー"}, {"B"}},
        // The list cannot be read again while the file refuses: it stays as stored.
        {"delete",
         [&] {
             answer({"yes"});
             han().Kinou('J');
         },
         {"削除の確認", "削除エラー"},
         {"B"}},
        {"update",
         [&] {
             han().Kinou('H');  // the source again, to edit its list
             scan("A");
             han().Sprd_Han->SetText(4, 1, "7");
             han().Sprd_Han_Change(4, 1);
             answer({"yes"});
             han().Kinou('I');
             han().Kinou('H');
         },
         {"更新の確認", "更新エラー"},
         {"B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(boxLog());
        faults.fail(1);
        c.run();
        EXPECT_GT(faults.failed(), 0);
        EXPECT_EQ(boxTitles(), c.titles);
        const QString text = boxes().isEmpty() ? QString() : boxes().last()["text"].toString();
        EXPECT_TRUE(text.contains(u"装置の読み書きに失敗しました")) << text.toStdString();
        EXPECT_TRUE(text.contains(m_orvPath + "/DB")) << text.toStdString();
        EXPECT_EQ(column(2), c.shown);
        faults.heal();
        EXPECT_EQ(links("A"), "00001:B");
    }
    EXPECT_TRUE(han().Changed()) << "the edit stays to be stored";
    QFile::remove(boxLog());
    answer({"yes"});
    han().Kinou('I');
    EXPECT_EQ(value("SELECT Suuryou FROM HSeihinTB WHERE HSeihinCD = 'B'"), "7");
    scan("C");
    EXPECT_EQ(links("A"), "00001:B 00002:C");
    han().Sprd_Han->SetActiveCell(4, 1);
    answer({"yes"});
    han().Kinou('J');
    EXPECT_EQ(links("A"), "00001:C");
    EXPECT_EQ(boxTitles(), (QStringList{"更新の確認", "更新の完了", "削除の確認", "削除の完了"}));
}

// A removal whose writes all fail, its rollback too, leaves the list and the chosen row as
// stored, so that pressing 削除 again, once the file takes writes, removes that link once and
// closes up the numbers after it.
TEST_F(HanPageTest, AFailedRemovalKeepsItsRowForTheRetry) {
    scan("A");
    han().Kinou('H');
    for (const char* c : {"B", "C", "D"}) scan(c);
    han().Kinou('H');
    FailingWrites faults(dbPath());
    for (int passing : {0, 1}) {
        SCOPED_TRACE(passing);
        han().Sprd_Han->SetActiveCell(4, 2);
        QFile::remove(boxLog());
        faults.fail(passing);
        answer({"yes"});
        han().Kinou('J');
        EXPECT_GT(faults.failed(), 0);
        EXPECT_EQ(boxTitles(), (QStringList{"削除の確認", "削除エラー"}));
        EXPECT_EQ(column(2), (QStringList{"B", "C", "D"}));
        EXPECT_EQ(han().Sprd_Han->ActiveRow(), 2);
        faults.heal();
        EXPECT_EQ(links("A"), "00001:B 00002:C 00003:D");
    }
    QFile::remove(boxLog());
    answer({"yes"});
    han().Kinou('J');
    EXPECT_EQ(boxTitles(), (QStringList{"削除の確認", "削除の完了"}));
    EXPECT_EQ(links("A"), "00001:B 00002:D");
    EXPECT_EQ(column(2), (QStringList{"B", "D"}));
}

// A source without links leaves the grid empty with the focus: a frame around it shows where
// the focus is, and goes as soon as the grid has a row or loses the focus.
TEST_F(HanPageTest, AnEmptyGridWithTheFocusIsFramed) {
    const auto framed = [this] {
        for (auto* f : han().Sprd_Han->parentWidget()->findChildren<FocusFrame*>())
            if (f->control() == han().Sprd_Han) return f->isVisible();
        return false;
    };
    EXPECT_FALSE(framed());
    scan("A");
    ASSERT_EQ(han().Sprd_Han->MaxRows(), 0);
    ASSERT_EQ(SpreadGrid::of(QApplication::focusWidget()), han().Sprd_Han);
    EXPECT_TRUE(framed());
    han().txtbarhan->setFocus();
    EXPECT_FALSE(framed());
    // Linked: a row, and the focus in the code box.
    han().Kinou('H');
    scan("B");
    ASSERT_EQ(han().Sprd_Han->MaxRows(), 1);
    han().Sprd_Han->setFocus();
    EXPECT_FALSE(framed()) << "its current row shows the focus";
    // The only link removed while the grid has the focus: empty again, and framed.
    answer({"yes", "ok"});
    han().Kinou('J');
    ASSERT_EQ(han().Sprd_Han->MaxRows(), 0);
    EXPECT_TRUE(framed());
}

TEST_F(HanPageTest, NoSourceIsReportedAndViewOneListsWhatTheSourceIsPartOf) {
    han().Kinou('H');
    scan("B");
    EXPECT_EQ(boxTitles(), QStringList{"完成品 未指定エラー"});
    han().Kinou('H');
    scan("A");
    han().Kinou('H');
    scan("B");
    han().Kinou('H');
    scan("B");  // B as source
    han().Kinou('G');
    EXPECT_EQ(column(2), QStringList{"A"});
}

TEST_F(HanPageTest, FileManagementReopensTheDatabaseAndEmptiesEveryPage) {
    scan("A");
    han().Kinou('H');
    scan("B");
    han().Sprd_Han->SetText(4, 1, "9");
    han().Sprd_Han_Change(4, 1);
    ASSERT_TRUE(han().Changed());
    DBCtl* before = g_DBCtl.get();
    // Discard the edit, then initialise without saving first.
    answer({"no", "no", "yes"});
    OnShown<frmBackUp> user([](frmBackUp& dialog) {
        dialog.optInit->setChecked(true);
        dialog.CmdOK->click();
    });
    form().CmdBkUp_Click();
    EXPECT_TRUE(user.shown);
    EXPECT_EQ(boxTitles().mid(boxTitles().size() - 4),
              (QStringList{"基本情報 登録", "保存の確認", "初期化（クリア）の確認",
                           "初期化（クリア）の完了"}));
    ASSERT_NE(g_DBCtl, nullptr);
    EXPECT_NE(g_DBCtl.get(), before);
    EXPECT_TRUE(g_DBCtl->isOpen());
    EXPECT_EQ(count("Master"), 0);
    EXPECT_EQ(form().CurrentPage(), frmMaster::Products);
    for (int p = 0; p <= frmMaster::Staff; ++p) EXPECT_FALSE(form().page(p)->Changed()) << p;
    EXPECT_EQ(han().Sprd_Han->MaxRows(), 0);
    EXPECT_TRUE(form().isEnabled());
    // The page works on the new connection.
    addProduct("N1", "new");
    addProduct("N2", "new");
    form().SSTab_mas->setCurrentIndex(frmMaster::Han);
    han().Kinou('H');  // the toggle kept its state: off now
    scan("N1");
    han().Kinou('H');
    scan("N2");
    EXPECT_EQ(links("N1"), "00001:N2");
}

// A reopen that fails says why in its own box only, once the wait cursor is gone, and ends
// the program: the data store's box does not come first.
TEST_F(HanPageTest, AFailedReopenAfterFileManagementShowsOnlyItsOwnBox) {
    answer({"no", "yes"});
    OnShown<frmBackUp> user([this](frmBackUp& dialog) {
        dialog.optInit->setChecked(true);
        dialog.CmdOK->click();
        // Another program spoils the file before Master opens it again.
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("name,qty\r\nA,1\r\n").repeated(300));
    });
    const qsizetype before = boxTitles().size();
    form().CmdBkUp_Click();
    EXPECT_TRUE(user.shown);
    EXPECT_EQ(boxTitles().mid(before),
              (QStringList{"保存の確認", "初期化（クリア）の確認", "初期化（クリア）の完了",
                           "データベースが壊れています"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(g_EndFlg);
}

TEST_F(HanPageTest, FileManagementClosedWithBackChangesNothing) {
    DBCtl* before = g_DBCtl.get();
    OnShown<frmBackUp> user([](frmBackUp& dialog) { dialog.BarEtc("T"); });
    form().CmdBkUp_Click();
    EXPECT_TRUE(user.shown);
    EXPECT_EQ(g_DBCtl.get(), before);
    EXPECT_TRUE(frmBackUp::g_Cancel);
    EXPECT_TRUE(form().isEnabled());
}

TEST_F(HanPageTest, ACodeHoldingAControlCharacterIsOnlyNotRegistered) {
    const QString nul = QStringLiteral("B") + QChar(u'\0') + QStringLiteral("2");
    const QString tab = QStringLiteral("B\t2");
    scan(nul);  // as the source
    EXPECT_EQ(boxTitles(), QStringList{"完成品 未登録エラー"});
    scan("A");
    han().Kinou('H');
    scan(nul);  // as a link
    scan(tab);
    EXPECT_EQ(boxTitles(),
              (QStringList{"完成品 未登録エラー", "中間品 未登録エラー", "中間品 未登録エラー"}));
    EXPECT_TRUE(boxes()[1]["text"].toString().contains("「 " + nul + " 」"));
    EXPECT_EQ(count("HSeihinTB"), 0);
}

// What file management does before the page is used again; the page's view must stay the
// one its option shows through all three.
class HanPageViewTest : public HanPageTest,
                        public ::testing::WithParamInterface<std::tuple<int, FileOp>> {
protected:
    void SetUp() override {
        HanPageTest::SetUp();
        if (HasFatalFailure()) return;
        bk = orvPath() + "/bk";
        ASSERT_TRUE(QDir().mkpath(bk));
        frm_DirFile::setVolumeLister([] {
            return QList<frm_DirFile::Volume>{{QStringLiteral("/"), true}};
        });
        addLink();
    }
    void TearDown() override {
        frm_DirFile::setVolumeLister(nullptr);
        HanPageTest::TearDown();
    }

    // A is made of B: in view 0 B lists nothing, in view 1 it lists A.
    void addLink() {
        insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"A", "00001", "B", "2"});
    }

    void fileManagement(FileOp op) {
        RunFileManagement(form(), op, bk, dbPath(),
                          [this](const QStringList& words) { answer(words); });
        ASSERT_EQ(lastBoxTitle(), FileOpDone(op));
        ASSERT_TRUE(g_DBCtl && g_DBCtl->isOpen());
        if (op == FileOp::Reset) {
            for (const char* c : {"A", "B", "C"}) addProduct(c, QStringLiteral("name ") + c);
            addLink();
        }
    }

    QString bk;
};

TEST_P(HanPageViewTest, AfterFileManagementThePageListsAndLinksInTheViewItsOptionShows) {
    const auto [view, op] = GetParam();
    const QStringList listed = view == 0 ? QStringList{} : QStringList{"A"};
    han().Kinou(view == 0 ? 'F' : 'G');
    scan("B");
    ASSERT_EQ(column(2), listed);

    fileManagement(op);
    const qsizetype boxesBefore = boxTitles().size();
    form().SSTab_mas->setCurrentIndex(frmMaster::Han);
    QApplication::processEvents();
    EXPECT_TRUE(han().OptMode[view]->isChecked());
    scan("B");
    EXPECT_EQ(column(2), listed);
    han().Kinou('H');
    scan("C");
    if (view == 0) {
        EXPECT_EQ(links("B"), "00001:C");  // B is made of C
        EXPECT_EQ(links("C"), "");
        EXPECT_EQ(column(2), QStringList{"C"});
    } else {
        EXPECT_EQ(links("C"), "00001:B");  // C is made of B, with no quantity yet
        EXPECT_EQ(value("SELECT Suuryou FROM HSeihinTB WHERE Code = 'C'"), "0");
        EXPECT_EQ(links("B"), "");
        EXPECT_EQ(column(2), (QStringList{"A", "C"}));
    }
    EXPECT_EQ(boxTitles().size(), boxesBefore);  // nothing refused
}

std::string caseName(const ::testing::TestParamInfo<HanPageViewTest::ParamType>& info) {
    static const char* const ops[] = {"Save", "Restore", "Reset"};
    return "View" + std::to_string(std::get<0>(info.param)) +
           ops[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(BothViews, HanPageViewTest,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values(FileOp::Save, FileOp::Restore,
                                                              FileOp::Reset)),
                         caseName);

}  // namespace

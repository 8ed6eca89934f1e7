// The bill-of-materials page in the main window: choosing the source, linking by the toggle
// and by the link button, the refusals' boxes, quantity edit and update, delete with
// renumbering; and the file-management button's reopening of the database.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "MasterFixture.h"
#include "master/HanPage.h"
#include "master/frmBackUp.h"

namespace {

// Runs `act` on the file-management dialog once it is shown, as the user would.
class OnBackUpShown : public QObject {
public:
    explicit OnBackUpShown(std::function<void(frmBackUp&)> act) : m_act(std::move(act)) {
        qApp->installEventFilter(this);
    }
    ~OnBackUpShown() override { qApp->removeEventFilter(this); }
    bool shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<frmBackUp*>(watched);
        if (dialog && event->type() == QEvent::Show && !shown) {
            shown = true;
            QTimer::singleShot(0, dialog, [this, dialog] {
                m_act(*dialog);
                if (dialog->isVisible()) dialog->reject();  // never left waiting for a user
            });
        }
        return false;
    }

private:
    std::function<void(frmBackUp&)> m_act;
};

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
    EXPECT_EQ(boxTitles().last(), "中間品の関連付けエラー");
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
    OnBackUpShown user([](frmBackUp& dialog) {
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

TEST_F(HanPageTest, FileManagementClosedWithBackChangesNothing) {
    DBCtl* before = g_DBCtl.get();
    OnBackUpShown user([](frmBackUp& dialog) { dialog.BarEtc("T"); });
    form().CmdBkUp_Click();
    EXPECT_TRUE(user.shown);
    EXPECT_EQ(g_DBCtl.get(), before);
    EXPECT_TRUE(frmBackUp::g_Cancel);
    EXPECT_TRUE(form().isEnabled());
}

}  // namespace

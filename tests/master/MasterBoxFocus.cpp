// After a box, a code box that has the focus again has its whole text selected, so the next
// code typed replaces it: a code refused on the bill-of-materials page, a search on the
// products page after the question about unsaved edits. Run under the programs' application
// object, whose focus rules these are.
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>

#include "MasterFixture.h"
#include "master/HanPage.h"
#include "master/ListPage.h"
#include "platform/SpreadGrid.h"
#include "tests/BoxReturn.h"

namespace {

class MasterBoxFocusTest : public MasterFixture {
protected:
    void SetUp() override {
        MasterFixture::SetUp();
        if (HasFatalFailure()) return;
        for (const char* c : {"A", "B"}) addProduct(c, QStringLiteral("name ") + c);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_TEMPLATE_DB), m_orvPath + "/DB/orvorg.mdb"));
        showForm();
        m_form->SSTab_mas->setCurrentIndex(frmMaster::Han);
        QApplication::processEvents();
    }
    HanPage& han() { return *static_cast<HanPage*>(m_form->page(frmMaster::Han)); }
    // The code typed into the focused box and entered; the title of the box it opened.
    QString enterOnHan(const QString& code) {
        QLineEdit* box = han().txtbarhan;
        box->setFocus(Qt::OtherFocusReason);
        box->setText(code);  // the caret after the last character, as typed
        return boxreturn::CloseBoxOf(m_form.get(), [this] {
            short key = 13;
            han().CodeBoxKeyPress(key);
        });
    }
    void expectWholeTextSelected(QLineEdit* box, const QString& text) {
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(box->selectedText(), box->text()) << box->cursorPosition();
    }
};

TEST_F(MasterBoxFocusTest, TheRefusedCodeIsSelectedForTheNextOne) {
    const struct {
        bool link;  // entered as a link of source A, else as the source
        const char* code;
        const char* title;
    } cases[] = {
        {false, "Z9", "完成品 未登録エラー"},
        {true, "Z8", "中間品 未登録エラー"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        if (c.link) {
            ASSERT_EQ(enterOnHan("A"), QString());
            han().Kinou('H');
        }
        EXPECT_EQ(enterOnHan(c.code), QString::fromUtf8(c.title));
        expectWholeTextSelected(han().txtbarhan, QString::fromLatin1(c.code));
    }
}

TEST_F(MasterBoxFocusTest, ASearchAfterTheQuestionAboutEditsSelectsItsPattern) {
    m_form->SSTab_mas->setCurrentIndex(frmMaster::Products);
    QApplication::processEvents();
    ListPage& page = list(frmMaster::Products);
    enter(frmMaster::Products, QStringLiteral("*"));
    ASSERT_EQ(page.Sprd->MaxRows(), 3);  // two products and the entry row
    edit(frmMaster::Products, 2, 1, QStringLiteral("changed"));
    page.txtbar->setFocus(Qt::OtherFocusReason);
    page.txtbar->setText(QStringLiteral("A*"));
    EXPECT_EQ(boxreturn::CloseBoxOf(
                  m_form.get(),
                  [&page] {
                      short key = 13;
                      page.CodeBoxKeyPress(key);
                  },
                  QMessageBox::No),
              QStringLiteral("基本情報 登録"));
    EXPECT_EQ(page.Sprd->MaxRows(), 2);  // the edit discarded, A listed
    expectWholeTextSelected(page.txtbar, QStringLiteral("A*"));
}

}  // namespace

// Every control of the voucher screen and its print dialog draws in the font its form gives;
// the forms name none, so all are "ＭＳ Ｐゴシック" 9 pt regular, mapped by the installed
// aliases as in the program (never the desktop's Latin default).
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "invoxa/frmPriCheck_Voucher.h"
#include "tests/invoxa/VoucherFormTest.h"

namespace {

class VoucherFonts : public VoucherFormTest {
protected:
    void SetUp() override {
        VoucherFormTest::SetUp();
        QList<QStringList> lines = {kTitles};
        for (int i = 1; i <= 10; ++i)
            lines << QStringList{QString("P%1").arg(i, 12, 10, QChar('0')),
                                 QString(17, QChar(u'品')),
                                 "99999",
                                 "99999",
                                 "ケース",
                                 "0",
                                 "0",
                                 QString(12, QChar(u'備'))};
        writeHandoff(lines);
    }

    // Family asked for, the family actually drawn with, size and weight.
    static void expectFormFont(QWidget* w, const char* what) {
        static const QString drawn = QFontInfo(QFont("ＭＳ Ｐゴシック", 9)).family();
        const QFont f = w->font();
        const QFontInfo info(f);
        EXPECT_EQ(f.family(), "ＭＳ Ｐゴシック") << what;
        EXPECT_EQ(info.family(), drawn) << what;
        EXPECT_EQ(info.pointSize(), 9) << what;
        EXPECT_EQ(info.weight(), QFont::Normal) << what;
        EXPECT_FALSE(info.italic()) << what;
    }
};

TEST_F(VoucherFonts, AliasesMapTheFormFont) {
    EXPECT_EQ(QFontInfo(QFont("ＭＳ Ｐゴシック", 9)).family(), "IPAPGothic");
}

TEST_F(VoucherFonts, VoucherScreenControls) {
    ASSERT_TRUE(load());
    form->show();
    frmVoucher& f = *form;
    const QList<std::pair<QWidget*, const char*>> table = {
        {f.lblTitle, "title"},        {f.lblSumTax[1], "label"},
        {f.lblFontComment, "hint"},   {f.lblTotal, "total"},
        {f.txtOnes_Name, "text box"}, {f.txtTax_Rate, "rate box"},
        {f.cmdPrint, "button"},       {f.CmdEnd, "back button"},
        {f.optTax_Cal[0], "option"},  {f.chkPriCheck[0], "check box"},
        {f.cmbFont, "combo"},         {f.findChild<QGroupBox*>("fraOutData"), "frame"},
    };
    for (const auto& [w, what] : table) {
        ASSERT_TRUE(w) << what;
        expectFormFont(w, what);
    }
    // The grid cells: the same size and weight, in the fixed-pitch alias (its digits are as
    // narrow as the design's, so every column stays in sight).
    for (QWidget* w : {static_cast<QWidget*>(f.Spr_Print), f.Spr_Print->viewport()}) {
        const QFontInfo info(w->font());
        EXPECT_EQ(w->font().family(), "ＭＳ ゴシック");
        EXPECT_EQ(info.family(), "IPAGothic");
        EXPECT_EQ(info.pointSize(), 9);
        EXPECT_EQ(info.weight(), QFont::Normal);
    }
    // A cell that carries a font of its own would not draw in the grid's.
    const QAbstractItemModel* m = f.Spr_Print->model();
    const QVariant cellFont = m->data(m->index(0, 1), Qt::FontRole);
    if (cellFont.isValid()) {
        const QFont cf = cellFont.value<QFont>();
        EXPECT_EQ(QFontInfo(cf).family(), QFontInfo(f.Spr_Print->font()).family());
        EXPECT_EQ(QFontInfo(cf).pointSize(), 9);
    }
    // And every other control of the screen, captions included.
    for (QWidget* w : f.findChildren<QWidget*>()) {
        if (w == f.Spr_Print || f.Spr_Print->isAncestorOf(w)) continue;
        expectFormFont(w, qPrintable(w->objectName() + " " + w->metaObject()->className()));
    }
}

TEST_F(VoucherFonts, PrintDialogControls) {
    ASSERT_TRUE(load());
    frmPriCheck_Voucher dialog(form.get());
    dialog.g_Print = "単票用紙";
    dialog.Form_Load();
    const QList<std::pair<QWidget*, const char*>> table = {
        {dialog.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly), "title"},
        {dialog.lblYousi, "label"},
        {dialog.txtPage[0], "text box"},
        {dialog.txtSeikyu_Title[0], "title box"},
        {dialog.CmdOK, "button"},
        {dialog.fraPage, "frame"},
    };
    for (const auto& [w, what] : table) {
        ASSERT_TRUE(w) << what;
        expectFormFont(w, what);
    }
    for (QWidget* w : dialog.findChildren<QWidget*>())
        expectFormFont(w, qPrintable(w->objectName() + " " + w->metaObject()->className()));
}

}  // namespace

/*
 * Base fixture for the voucher-screen tests. Each test gets its own folder holding exe and Ini, a
 * system ini that points at it, and default report-ini keys. Helpers then write settings keys, the
 * hand-off CSV and scripted message-box answers. load() builds a fresh form and returns what its
 * Form_Load returns. Tests write files before calling load(), since the form reads what is already
 * on disk.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <array>
#include <memory>

#include "common/HandoffCsv.h"
#include "invoxa/PrintMain.h"
#include "invoxa/frmVoucher.h"
#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"
#include "settings/IniFile.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "tests/common/CommonTestSupport.h"

// A voucher screen over its own installation folder: 5 % tax rounded down, no hand-off yet.
class VoucherFormTest : public ::testing::Test {
protected:
    static inline const QStringList kTitles = {"品番", "商品名", "出荷単価",   "個数",
                                               "単位", "値引",   "合計(税込)", "備考"};

    void SetUp() override {
        ReleaseSettings();
        orv = QDir(env.path()).filePath("orv");
        QDir().mkpath(orv + "/exe");
        QDir().mkpath(orv + "/Ini");
        env.writeSystemIni("[FileName]\r\nORVPATH=" + orv + "\r\n");
        setIni({{"Rpt_Tax", "ParTax", "5"}, {"Rpt_Tax", "MathTax", "0"}});
        g_RptIniFileIO().setPath(orv + "/Ini");
    }
    void TearDown() override {
        // The form is destroyed first, ahead of ReleaseSettings. Clearing the answers variable
        // keeps one test's scripted replies from reaching the next test.
        form.reset();
        ReleaseSettings();
        qunsetenv("ORV_MSGBOX_ANSWERS");
    }
    void setIni(const QList<std::array<QString, 3>>& keys) {
        IniFile ini(orv + "/Ini/OrvPrint.ini");
        for (const auto& k : keys) ini.putIniString(k[0], k[1], k[2]);
    }
    void writeHandoff(const QList<QStringList>& lines) {
        ASSERT_TRUE(HandoffCsv::write(orv + "/Ini/FileCsv.csv", lines).ok());
    }
    void answers(const char* list) {
        qputenv("ORV_MSGBOX_ANSWERS", list);
        MsgBoxResetAnswers();
    }
    // make_unique replaces any form from an earlier load in the same test, destroying the old one.
    bool load() {
        form = std::make_unique<frmVoucher>();
        return form->Form_Load();
    }
    QString cell(int col, int row) const { return form->Spr_Print->GetText(col, row); }

    TestEnvironment env;
    QString orv;
    std::unique_ptr<frmVoucher> form;
};

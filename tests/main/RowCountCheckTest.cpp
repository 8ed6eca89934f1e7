/*
 * Checks the row-count warning: tooMany warns once rows pass the smaller of the MaxData setting
 * and a fixed ceiling of 25000, limit turns the setting into that bound, and title and text build
 * the warning box for the receiving or shipping table.
 */
#include <gtest/gtest.h>

#include "main/RowCountCheck.h"

TEST(RowCountCheck, WarnsAboveMaxDataOrTheFixedCeiling) {
    struct Case {
        const char* maxData;
        qint64 rows;
        bool warn;
    };
    // Unreadable MaxData such as "abc" or "12.5" falls back to 25000, as does "99999999999", while
    // "0" warns on one row and " 50 " still parses as 50 around its spaces.
    const Case cases[] = {
        {"20000", 20000, false},
        {"20000", 20001, true},
        {"30000", 25000, false},  // the ceiling applies whatever MaxData says
        {"30000", 25001, true},
        {"100", 0, false},
        {"0", 1, true},
        {"", 25000, false},  // empty or damaged MaxData counts as the ceiling
        {"", 25001, true},
        {"abc", 25000, false},
        {"abc", 25001, true},
        {"12.5", 100, false},
        {"99999999999", 25001, true},
        {" 50 ", 51, true},
        {" 50 ", 50, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowCountCheck::tooMany(c.rows, QString::fromUtf8(c.maxData)), c.warn)
            << "MaxData '" << c.maxData << "' rows " << c.rows;
}

TEST(RowCountCheck, LimitOfTheSetting) {
    EXPECT_EQ(RowCountCheck::limit("3000"), 3000);
    EXPECT_EQ(RowCountCheck::limit(""), 25000);
    // Text with a leading non-digit is not parsed, so it gives the ceiling.
    EXPECT_EQ(RowCountCheck::limit("x1"), 25000);
}

TEST(RowCountCheck, WarningTextNamesTheTableAndTheCount) {
    EXPECT_EQ(RowCountCheck::title(), QString::fromUtf8(" 履歴を保存して下さい"));
    EXPECT_EQ(
        RowCountCheck::text(RowCountCheck::Table::Receiving, 25001),
        QString::fromUtf8("入荷の情報が多くなってきました。\r\n　（入荷の履歴情報： 25001 件）"
                          "\r\n\r\n履歴が多くなると 処理が遅くなります。　　　　\r\n\r\n"
                          " 　「履歴の保存」 を行ってください。"));
    EXPECT_TRUE(RowCountCheck::text(RowCountCheck::Table::Shipping, 7)
                    .startsWith(QString::fromUtf8(
                        "出荷の情報が多くなってきました。\r\n　（出荷の履歴情報： 7 件）")));
}

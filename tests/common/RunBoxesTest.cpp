// A run keeps its OK boxes until it ends; a question is asked at once, and whatever watched the
// boxes before the run sees it then, as it sees the kept boxes when they are shown.
#include <gtest/gtest.h>

#include <QStringList>

#include "common/RunBoxes.h"
#include "platform/MsgBox.h"

namespace {

TEST(RunBoxesTest, AQuestionGoesThroughAtOnceAndTheOkBoxesWaitForTheEnd) {
    QStringList seen;
    const MsgBoxKeeper before = MsgBoxSetKeeper([&](const QString&, int, const QString& title) {
        seen << title;
        return true;  // answered with its default button, not shown
    });
    {
        RunBoxes boxes;
        MsgBox(QStringLiteral("refused"), vbOKOnly | vbCritical, QStringLiteral("error"));
        EXPECT_EQ(MsgBox(QStringLiteral("go on?"), vbYesNo | vbDefaultButton2,
                         QStringLiteral("question")),
                  vbNo);
        RunBoxes::warn(QStringLiteral("low"), vbOKOnly, QStringLiteral("warning"));
        EXPECT_EQ(seen, QStringList{"question"});
        boxes.rolledBack();
    }
    EXPECT_EQ(seen, (QStringList{"question", "error"}));
    MsgBoxSetKeeper(before);
}

}  // namespace

// A write that may wait for the data file shows the window busy while it runs; inside a command
// that holds the busy lock already it leaves the window to that command, which frees it.
#include <gtest/gtest.h>

#include <QWidget>

#include "common/BusyWrite.h"
#include "common/FormLock.h"

namespace {

class BusyWriteTest : public ::testing::Test {
protected:
    void SetUp() override { SetMainForm(&m_window); }
    void TearDown() override { SetMainForm(nullptr); }
    QWidget m_window;
};

TEST_F(BusyWriteTest, TheWindowIsBusyForTheWriteAlone) {
    {
        BusyWrite busy;
        EXPECT_FALSE(m_window.isEnabled());
        busy.release();
        EXPECT_TRUE(m_window.isEnabled());
    }
    EXPECT_TRUE(m_window.isEnabled());
    {
        BusyWrite busy;  // a way out that does not release it
        EXPECT_FALSE(m_window.isEnabled());
    }
    EXPECT_TRUE(m_window.isEnabled());
}

TEST_F(BusyWriteTest, InsideAnotherCommandTheWindowStaysBusyTillThatCommandEnds) {
    FormLock();  // the quit asking about unsaved edits, whose Yes runs the update
    {
        BusyWrite busy;
        busy.release();
        EXPECT_FALSE(m_window.isEnabled());
    }
    EXPECT_FALSE(m_window.isEnabled());
    FormUnlock();
    EXPECT_TRUE(m_window.isEnabled());
}

}  // namespace

/*
 * Checks the millisecond clock that msclock builds on the platform tick counter, using a counter
 * the tests set by hand, and the throttled status reporting that goes out through an installed
 * task sink. The fixture installs the fake counter and resets the clock before and after each
 * test, so no wrap offset from one test reaches the next.
 */
#include "fenncore/platform/platformclock.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/taskreport.h"

#include <gtest/gtest.h>

namespace {

uint32_t faketick = 0;
uint32_t readfake() { return faketick; }

class fakeclock : public ::testing::Test {
protected:
    void SetUp() override {
        platformsettickcounter(readfake);
        msclockreset();
    }
    void TearDown() override {
        platformsettickcounter(nullptr);
        msclockreset();
    }
};

TEST_F(fakeclock, KeepsRisingAcrossTheCounterWrap) {
    faketick = 4294967000u;
    const int64_t before = msclock();
    faketick = 4294967295u;
    const int64_t top = msclock();
    faketick = 5;
    const int64_t after = msclock();
    EXPECT_EQ(before, 4294967000LL);
    EXPECT_EQ(top, 4294967295LL);
    EXPECT_GT(after, top);
    // The expected value adds the last reading before the drop, 4294967295, rather than 2^32, so a
    // counter of 5 after the wrap reads as 4294967300.
    EXPECT_EQ(after, 4294967295LL + 5);
}

TEST_F(fakeclock, SmallStepBackIsNotAWrap) {
    faketick = 1000000;
    EXPECT_EQ(msclock(), 1000000);
    faketick = 999000;  // under the 600,000 ms jump: no offset is carried
    EXPECT_EQ(msclock(), 999000);
}

// Records what the lower layers report.
class recordingsink : public ttasksink {
public:
    std::string lines[10];
    std::string title = "Status";
    double percent = 0;
    bool cancel = false;
    int refreshes = 0;
    // The title "*" keeps the current title while the percent is still updated; an empty title
    // falls back to "Status".
    void updatetask(const std::string& t, double p) override {
        if (t != "*") title = t.empty() ? "Status" : t;
        percent = p;
    }
    void setstatusline(int32_t line, const std::string& text) override {
        if (line >= 0 && line < 10) lines[line] = text;
    }
    void refreshtask() override { ++refreshes; }
    bool taskcancelled() override { return cancel; }
    double taskpercent() const override { return percent; }
};

TEST_F(fakeclock, ReportLineIsThrottledAndCarriesTheCancel) {
    recordingsink sink;
    settasksink(&sink);
    faketick = 10000;
    int64_t next = msclock();
    EXPECT_FALSE(reportline(next, 2, "Loading\t1.00%"));
    EXPECT_EQ(sink.lines[2], "Loading\t1.00%");
    EXPECT_EQ(next, 10000 + reportinterval);

    // 100 ms later the same caller is held back, even though the user
    // cancelled in between.
    sink.cancel = true;
    faketick += 100;
    EXPECT_FALSE(reportline(next, 2, "Loading\t2.00%"));
    EXPECT_EQ(sink.lines[2], "Loading\t1.00%");

    // These steps hold only if reportinterval is more than 100 and at most 400 ms: the call at
    // 10100 is held back, and the one at 10400 reports and passes the cancel on as true.
    faketick += 300;
    EXPECT_TRUE(reportline(next, 2, "Loading\t3.00%"));
    EXPECT_EQ(sink.lines[2], "Loading\t3.00%");

    // A negative line reports nothing.
    next = 0;
    EXPECT_FALSE(reportline(next, -1, "x"));
    settasksink(nullptr);
    EXPECT_FALSE(reportline(next, 2, "y"));
}

} // namespace

// The clock-driven climb of the bar, called directly with a fake clock.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "FlashController.h"

using namespace recover;
using recover_test::FakePlatform;

namespace {

// One movement of the bar, paired with the moment it happened on the fake clock.
struct Update {
    int value;
    std::uint64_t at;  // virtual milliseconds
};

std::vector<Update> Updates(const FakePlatform& platform) {
    std::vector<Update> out;
    // An event reads value@time: "3626@1000" becomes value 3626 at 1000 ms.
    for (const std::string& e : platform.Events("progress")) {
        std::size_t at = e.find('@');
        out.push_back({std::stoi(e.substr(0, at)), std::stoull(e.substr(at + 1))});
    }
    return out;
}

}  // namespace

// From 3600 to 9900 there are 6300 units. Spread over 240 intervals, the number the tests below
// use, that is 26.25 a step, cut to 26. The climb therefore takes 242 steps and not 240: 3600 + 26
// * 242 = 9892, and one more step would pass the end, so the end value is set instead.
TEST(ProgressAnimation, ClimbsTwentySixUnitsASecondToNinetyNinePercent) {
    FakePlatform platform;
    std::atomic<bool> stop{false};
    ProgressAnimationParams params{
        &platform, kAnimationStart, kAnimationEnd, kAnimationIntervalMs, kAnimationTotalMs, stop};
    EXPECT_EQ(ProgressAnimation(params), 0u);

    std::vector<Update> updates = Updates(platform);
    ASSERT_EQ(updates.front().value, 3600);
    // 242 steps of 26 a second, then 9900 at once; the bar then stays where it is.
    for (int k = 1; k <= 242; ++k) {
        ASSERT_EQ(updates[k].value, 3600 + 26 * k) << k;
        ASSERT_EQ(updates[k].at, 1000u * k) << k;
    }
    EXPECT_EQ(updates[243].value, 9900);
    EXPECT_EQ(updates[243].at, 242000u);
    for (std::size_t k = 243; k < updates.size(); ++k) EXPECT_EQ(updates[k].value, 9900);
    EXPECT_EQ(platform.Events("percent")[0], "36%");
    EXPECT_EQ(platform.Events("percent")[242], "99%");
    EXPECT_EQ(platform.Now(), 242000u);  // the last moves sleep the remainder, 0 ms
}

TEST(ProgressAnimation, StopsAfterTheSleepInWhichTheFlagIsSet) {
    for (std::uint64_t stopAt : {1000u, 5000u, 120000u}) {
        FakePlatform platform;
        std::atomic<bool> stop{false};
        // The callback sees the time after the sleep has been added, so the flag is set within the
        // sleep that ends at stopAt.
        platform.onSleep = [&](std::uint64_t now) {
            if (now == stopAt) stop = true;
        };
        ProgressAnimationParams params{&platform, 3600, 9900, 1000, 240000, stop};
        EXPECT_EQ(ProgressAnimation(params), 0u);
        std::vector<Update> updates = Updates(platform);
        // The flag is looked at between the sleep and the next move. For stopAt 5000 there are
        // five sleeps and the last update is at 4000; for 1000 only the start value at 0 is left.
        EXPECT_EQ(updates.back().at, stopAt - 1000) << stopAt;  // no update after the flag
        EXPECT_EQ(platform.Now(), stopAt) << stopAt;
        EXPECT_EQ(platform.Events("sleep").size(), stopAt / 1000) << stopAt;
    }
}

TEST(ProgressAnimation, ContinuesFromWhereverTheBarStands) {
    FakePlatform platform;
    std::atomic<bool> stop{false};
    platform.onSetProgress = [&](int value) {
        // The inner call runs this callback again with 9890, which does not match, so it does not
        // repeat. The climb adds to the bar's present value and not to a count of its own: 9890 +
        // 26 would pass 9900, so 9900 follows, where a private count would have given 3678.
        if (value == 3652) platform.SetProgress(9890);  // moved by someone else
    };
    ProgressAnimationParams params{&platform, 3600, 9900, 1000, 240000, stop};
    EXPECT_EQ(ProgressAnimation(params), 0u);
    std::vector<int> values = platform.ProgressValues();
    // 3626, 3652, then the outside move; the move past the end takes the end value.
    EXPECT_EQ(values, (std::vector<int>{3600, 3626, 3652, 9890, 9900, 9900}));
}

TEST(ProgressAnimation, SleepsTheRemainderForTheLastMove) {
    FakePlatform platform;
    std::atomic<bool> stop{false};
    ProgressAnimationParams params{&platform, 0, 100, 1000, 2500, stop};  // 2 steps of 50
    EXPECT_EQ(ProgressAnimation(params), 0u);
    // 2500 ms hold two whole intervals of 1000, and the 500 ms left over are slept before the last
    // move.
    EXPECT_EQ(platform.Events("sleep"), (std::vector<std::string>{"1000", "1000", "500"}));
    EXPECT_EQ(platform.ProgressValues(), (std::vector<int>{0, 50, 100, 100}));
}

TEST(ProgressAnimation, RejectsParametersWithoutAClimb) {
    struct Case {
        int start, end;
        unsigned interval, total;
        unsigned result;
    };
    // Result 1 means the times give no whole interval, result 2 that the end does not lie above
    // the start. An interval of 0 has to be caught before the total is divided by it.
    const Case cases[] = {
        {3600, 9900, 1000, 999, 1},                                 // no whole interval
        {3600, 9900, 1000, 0, 1},      {3600, 9900, 0, 240000, 1},  // no interval at all
        {3600, 3600, 1000, 240000, 2}, {9900, 3600, 1000, 240000, 2},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        std::atomic<bool> stop{false};
        ProgressAnimationParams params{&platform, c.start, c.end, c.interval, c.total, stop};
        EXPECT_EQ(ProgressAnimation(params), c.result)
            << c.start << " " << c.end << " " << c.interval << " " << c.total;
        // Bad parameters are refused before the first update or sleep, so the bar keeps its value.
        EXPECT_TRUE(platform.Events().empty());
    }
}

TEST(ProgressAnimation, ThreadProcedureTakesTheRecord) {
    FakePlatform platform;
    std::atomic<bool> stop{true};  // already set: the bar goes to the start and stays
    ProgressAnimationParams params{&platform, 3600, 9900, 1000, 240000, stop};
    // The call is direct, so the record on the stack outlives it; a real thread needs a record
    // that lives as long as the thread reads it.
    EXPECT_EQ(ProgressAnimationThread(&params), 0u);
    EXPECT_EQ(platform.ProgressValues(), std::vector<int>{3600});
}

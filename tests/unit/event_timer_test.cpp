// The countdown scheduler and the program's random generator.
#include <gtest/gtest.h>

#include <string>

#include "scenes/EventTimer.h"
#include "scenes/Random.h"

namespace {

// Records what fires; some ids renew themselves or append others, as the
// screensaver's handler does.
class RecordingTimer : public CEventTimer {
public:
    void OnEvent(std::int32_t id, std::int32_t) override {
        fired.push_back(id);
        if (id == 1) Schedule(1, 100);             // a cycle
        if (id == 2) Schedule(20, 5);              // appends a short one
        if (id == 3) {
            Schedule(3, 50);
            Schedule(30, 50);                      // same delay, lies behind 3
        }
    }
    std::vector<std::int32_t> fired;
};

TEST(EventTimer, QueriesOfPendingAndUnknownIds) {
    RecordingTimer timer;
    timer.Schedule(7, 400);
    timer.Update(100);
    EXPECT_DOUBLE_EQ(timer.Remaining(7), 300);
    EXPECT_DOUBLE_EQ(timer.RemainingFraction(7), 0.75);
    EXPECT_DOUBLE_EQ(timer.Elapsed(7), 100);
    EXPECT_DOUBLE_EQ(timer.ElapsedFraction(7), 0.25);
    for (double v : {timer.Remaining(8), timer.RemainingFraction(8), timer.Elapsed(8), timer.ElapsedFraction(8)})
        EXPECT_EQ(v, -1.0);
    // A pending id keeps its countdown; once fired the same call succeeds.
    timer.Schedule(7, 50);
    EXPECT_DOUBLE_EQ(timer.Remaining(7), 300);
    timer.Update(301);
    EXPECT_EQ(timer.fired, std::vector<std::int32_t>{7});
    EXPECT_EQ(timer.Remaining(7), -1.0);
    timer.Schedule(7, 50);
    EXPECT_DOUBLE_EQ(timer.Remaining(7), 50);
}

TEST(EventTimer, FiringRules) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, double>> scheduled;
        std::vector<double> updates;
        std::vector<std::int32_t> fired;
        std::vector<std::int32_t> pendingAfter;
    };
    const Case cases[] = {
        {"delay 0 waits for positive elapsed", {{9, 0}}, {0, 0}, {}, {9}},
        {"delay 0 fires at the first positive elapsed", {{9, 0}}, {0, 16}, {9}, {}},
        {"remaining equal to elapsed reaches 0 and fires next time", {{9, 16}}, {16, 1}, {9}, {}},
        {"remaining equal to elapsed, then zero elapsed", {{9, 16}}, {16, 0}, {}, {9}},
        // A cycle renewing itself with a delay shorter than the frame would
        // otherwise fire without end inside one pass.
        {"a long frame fires a cycle once", {{1, 100}}, {1000}, {1}, {1}},
        {"the renewed cycle fires at the next frame", {{1, 100}}, {1000, 16}, {1, 1}, {1}},
        {"a record appended in the pass fires in the same pass", {{2, 10}}, {50}, {2, 20}, {}},
        {"records fire in insertion order", {{5, 10}, {4, 10}, {6, 30}}, {20}, {5, 4}, {6}},
        {"an appended cycle and its partner lose this frame's time", {{3, 10}}, {20}, {3}, {3, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTimer timer;
        for (const auto& s : c.scheduled) timer.Schedule(s.first, s.second);
        for (double e : c.updates) timer.Update(e);
        EXPECT_EQ(timer.fired, c.fired);
        std::vector<std::int32_t> pending;
        for (const EventRecord& r : timer.events) pending.push_back(r.id);
        EXPECT_EQ(pending, c.pendingAfter);
    }
}

TEST(EventTimer, AppendedRecordsAlreadyShowThisFramesTime) {
    RecordingTimer timer;
    timer.Schedule(3, 10);
    timer.Update(20);
    // 3 fired and renewed itself with 50 and appended 30; both lost the 20 ms.
    EXPECT_DOUBLE_EQ(timer.Elapsed(3), 20);
    EXPECT_DOUBLE_EQ(timer.Elapsed(30), 20);
}

TEST(EventTimer, ZeroDelayRecordsReadAsNotInProgress) {
    RecordingTimer timer;
    timer.Schedule(7, 0);
    EXPECT_EQ(timer.ElapsedFraction(7), 0.0);
    EXPECT_EQ(timer.RemainingFraction(7), 1.0);
    EXPECT_EQ(timer.Elapsed(7), 0.0);
}

TEST(Random, KnownSequence) {
    SeedRandom(1);
    std::vector<int> values;
    for (int i = 0; i < 5; ++i) values.push_back(Rand());
    // The classic linear congruential sequence for seed 1.
    EXPECT_EQ(values, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    SeedRandom(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        const int v = Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

}  // namespace

#pragma once
// The texture-stage states one recorded draw was made with, checked as a
// table; a mismatch names the stage, the state and both values.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "platform/fake/FakeDisplay.h"
#include "platform/fake/StateNames.h"

struct StageExpect {
    std::uint32_t stage;
    D3DTEXTURESTAGESTATETYPE type;
    std::uint32_t value;
};

inline void ExpectStages(const FakeDraw& d, std::initializer_list<StageExpect> expected) {
    for (const StageExpect& e : expected) {
        const std::uint32_t actual = d.StageState(e.stage, e.type);
        EXPECT_EQ(actual, e.value) << "stage " << e.stage << " " << StageStateName(e.type) << " is "
                                   << StageValueName(e.type, actual) << ", wanted " << StageValueName(e.type, e.value);
    }
}

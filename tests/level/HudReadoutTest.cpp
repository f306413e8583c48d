#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CaseName.h"
#include "ui/BarReadout.h"

namespace ms {
namespace {

struct ClockCase {
    const char* name;
    float seconds;
    const char* shown;
};

class ClockFormat : public testing::TestWithParam<ClockCase> {};

// Rounded up to whole seconds, so the last fraction of a second still shows 0:01 and 0:00 means
// the time is out; nothing below zero.
TEST_P(ClockFormat, ShowsMinutesAndSeconds) {
    EXPECT_EQ(BarReadout::Clock(GetParam().seconds), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Edges, ClockFormat,
                         testing::Values(ClockCase{"zero", 0.0f, "0:00"}, ClockCase{"a_fifth", 0.2f, "0:01"},
                                         ClockCase{"just_under_a_minute", 59.9f, "1:00"},
                                         ClockCase{"a_minute", 60.0f, "1:00"}, ClockCase{"past_a_minute", 60.5f, "1:01"},
                                         ClockCase{"under_ten_minutes", 599.0f, "9:59"},
                                         ClockCase{"ten_minutes", 600.0f, "10:00"},
                                         ClockCase{"negative", -3.5f, "0:00"},
                                         ClockCase{"not_a_number", std::nanf(""), "0:00"}),
                         test::CaseName());

TEST(PointsFormat, ShowsValueAgainstTarget) {
    EXPECT_EQ(BarReadout::OfMax(120, 200), "120 / 200");
    EXPECT_EQ(BarReadout::OfMax(0, 100), "0 / 100");
    EXPECT_EQ(BarReadout::OfMax(99.6f, 100), "100 / 100");  // whole points, as the bar rounds them
}

}  // namespace
}  // namespace ms

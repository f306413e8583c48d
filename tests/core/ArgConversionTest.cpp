#include <gtest/gtest.h>

#include "platform/core/TypeInfo.h"

namespace ms {
namespace {

struct IntCase {
    float in;
    bool converts;
    int out;
};

// Data and scenarios pass whole numbers as floats; only those an int can hold convert.
TEST(ArgConversion, FloatsBecomeIntsOnlyWhenWholeAndInRange) {
    const IntCase cases[] = {
        {3.0f, true, 3},
        {-2147483648.0f, true, -2147483647 - 1},
        {2.5f, false, 0},
        {2147483648.0f, false, 0},
        {1e10f, false, 0},
        {-3e9f, false, 0},
    };
    for (const IntCase& c : cases) {
        Arg out;
        EXPECT_EQ(ConvertArg(Arg{c.in}, ArgKind::Int, out), c.converts) << c.in;
        if (c.converts) {
            EXPECT_EQ(std::get<int>(out), c.out) << c.in;
        }
    }
}

}  // namespace
}  // namespace ms

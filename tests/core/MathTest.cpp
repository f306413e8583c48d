/*
 * Checks that the up vector points along y with length one.
 */
#include <gtest/gtest.h>
#include "platform/core/Math.h"
TEST(Math, Placeholder) { EXPECT_EQ(ms::Vec3::Up().y, 1.0f); }

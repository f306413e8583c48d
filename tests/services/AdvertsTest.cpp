/*
 * Checks that Initialize marks a new Adverts as initialised, keeps the given consent and logs
 * exactly one line, for both answers.
 */
#include "platform/services/Adverts.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace ms {
namespace {

TEST(Adverts, InitializeRecordsTheConsentInOneLogLine) {
    for (const bool consent : {true, false}) {
        Adverts adverts;
        EXPECT_FALSE(adverts.Initialized());
        // Taken just before the call, so only its own lines are compared.
        const std::size_t cursor = Log::LineCount();
        adverts.Initialize(consent);
        EXPECT_TRUE(adverts.Initialized());
        EXPECT_EQ(adverts.Consent(), consent);
        EXPECT_EQ(Log::LinesSince(cursor),
                  std::vector<std::string>{std::string("Adverts: initialised, consent ") + (consent ? "1" : "0")});
    }
}

}  // namespace
}  // namespace ms

/*
 * Formats times as UTC text through one shared helper, which breaks the time down into a local
 * buffer rather than gmtime's static one.
 */
#include "platform/services/UtcTime.h"

namespace ms {
namespace {

std::string Format(std::time_t when, const char* pattern) {
    std::tm parts{};
    if (!gmtime_r(&when, &parts)) return "19700101T000000Z";
    // The longer pattern gives 20 characters for a four-digit year.
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, pattern, &parts);
    return std::string(text, n);
}

}  // namespace

std::string UtcTime::Iso8601(std::time_t when) { return Format(when, "%Y-%m-%dT%H:%M:%SZ"); }

std::string UtcTime::Compact(std::time_t when) { return Format(when, "%Y%m%dT%H%M%SZ"); }

std::time_t UtcTime::Now() { return std::time(nullptr); }

}  // namespace ms

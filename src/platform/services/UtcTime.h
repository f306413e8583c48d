#pragma once

#include <ctime>
#include <string>

namespace ms {

// UTC timestamps for file names and event records.
class UtcTime {
public:
    // 2026-12-22T18:45:00Z
    static std::string Iso8601(std::time_t when);
    // 20261222T184500Z: safe in file names on every file system.
    static std::string Compact(std::time_t when);
    static std::time_t Now();
};

}  // namespace ms

// Log lines on standard error: "2024/03/05 14:07:09 message", in local time, one write each,
// with a line end added only when the message lacks one.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace zarn {

void log(std::string_view message);

// Writes the log line and ends the process at once with status 1.
[[noreturn]] void fatal(std::string_view message);

// The log line for message at the given moment, in local time.
std::string logLine(std::string_view message, std::time_t when);

namespace platform {
// Local calendar time for the stamp; false when the clock cannot be read as one.
bool localTime(std::time_t when, std::tm& out);
} // namespace platform

} // namespace zarn

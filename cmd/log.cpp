/*
 * Formats timestamped log lines and writes each one to standard error in a single write; fatal
 * logs and then exits with status 1.
 */
#include "cmd/log.h"

#include "cli/system.h"

#include <cstdio>

namespace zarn {

std::string logLine(std::string_view message, std::time_t when) {
    std::tm tm{};
    platform::localTime(when, tm);
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the adjustments.
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string line = stamp;
    line += message;
    // The stamp is never empty, so line.back() is always valid.
    if (line.back() != '\n')
        line += '\n';
    return line;
}

void log(std::string_view message) {
    cli::write(cli::Stream::err, logLine(message, std::time(nullptr)));
}

void fatal(std::string_view message) {
    log(message);
    cli::exitProcess(1);
}

} // namespace zarn

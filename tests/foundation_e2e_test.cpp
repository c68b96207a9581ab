// The built zarn, run as users run it: banner, fatal paths before any child runs.
#include "tests/harness.h"

#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace zarn::test {
namespace {

// Runs the built zarn through the test harness, checking that the banner comes first and that an
// unset or empty HOME is fatal. Each check looks at captured standard output, standard error and
// the exit status. The HOME test also places a stub git on PATH that would leave a marker file if
// any child ran.
TEST(Banner, ComesFirstOnEveryRun) {
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"--help"}, {"nosuch"}}) {
        Result r = run({.args = args});
        ASSERT_GE(r.out.size(), banner().size());
        EXPECT_EQ(r.out.substr(0, banner().size()), banner());
    }
    // The hash part may be empty, leaving only the prefix and a newline. Otherwise it is exactly
    // 40 lowercase hex digits.
    EXPECT_TRUE(std::regex_match(banner(), std::regex("zarn commit hash: ([0-9a-f]{40})?\n")));
}

TEST(HomeDirectory, UnknownHomeIsFatalBeforeAnyChild) {
    // A git on PATH that would record being run.
    TempDir bin;
    // The stub only touches a file named ran, so its presence after the loop would mean some
    // command started git.
    writeFile(bin.path() + "/git", "#!/bin/sh\ntouch " + bin.path() + "/ran\n");
    std::filesystem::permissions(bin.path() + "/git", std::filesystem::perms::owner_all);
    const std::string path = bin.path() + ":/usr/bin:/bin";

    struct Case {
        const char* command;
        const char* out;
    } cases[] = {{"init", "making dirs\n"}, {"fetch", "fetch called\n"}};
    for (const Case& c : cases) {
        // Unset and empty HOME are treated alike: each prints the banner and the command's first
        // message, logs a stamped error, and exits with status 1.
        Result unset = run({.args = {c.command}, .env = {{"PATH", path}}, .unset = {"HOME"}});
        EXPECT_EQ(unset.out, banner() + c.out);
        EXPECT_EQ(unstamped(unset.err), "<stamp> $HOME is not defined\n");
        EXPECT_EQ(unset.status, 1);

        Result empty =
            run({.args = {c.command}, .env = {{"PATH", path}, {"HOME", ""}}, .cwd = "/"});
        EXPECT_EQ(empty.out, banner() + c.out);
        EXPECT_EQ(unstamped(empty.err), "<stamp> $HOME is not defined\n");
        EXPECT_EQ(empty.status, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(bin.path() + "/ran"));
}

TEST(LogLines, StampIsLocalTime) {
    // With TZ set to UTC, local time matches gmtime_r, so the stamp must begin with today's UTC
    // date, followed by a time and the message.
    Result r = run(
        {.args = {"init"}, .env = {{"TZ", "UTC"}, {"PATH", "/nonexistent"}}, .unset = {"HOME"}});
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char day[16];
    std::strftime(day, sizeof day, "%Y/%m/%d", &tm);
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex(std::string(day) + " \\d\\d:\\d\\d:\\d\\d \\$HOME is not defined\n")))
        << r.err;
}

} // namespace
} // namespace zarn::test

/*
 * Unit tests that fix the expected output of path cleaning and of workspace and remote address
 * building. The cleanPath cases run from one table and cover both path styles. The directory tests
 * check homes with trailing separators, with forward slashes under Windows style, and relative
 * homes. The remote tests build their expected values from the configured server base and check
 * the fixed order of repos.
 */
#include "cmd/settings.h"
#include "cmd/workspace.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

// Each case gives an input and the exact string expected under one style.
struct CleanCase {
    PathStyle style;
    const char* in;
    const char* out;
};

TEST(Workspace, CleanPath) {
    // Relative paths keep any leading ".." that nothing cancels, so "a/../.." becomes "..". Rooted
    // paths clamp at the root, so "/.." becomes "/". A bare drive "C:" becomes "C:.".
    const CleanCase cases[] = {
        {PathStyle::posix, "", "."},
        {PathStyle::posix, "/", "/"},
        {PathStyle::posix, "/home//dev/./x/../y/", "/home/dev/y"},
        {PathStyle::posix, "/..", "/"},
        {PathStyle::posix, "../../a", "../../a"},
        {PathStyle::posix, "a/../..", ".."},
        {PathStyle::posix, "a/b/../../c", "c"},
        {PathStyle::posix, "a\\b", "a\\b"},
        {PathStyle::windows, "C:/Users/dev", "C:\\Users\\dev"},
        {PathStyle::windows, "C:\\Users\\dev\\", "C:\\Users\\dev"},
        {PathStyle::windows, "C:\\a\\..\\..", "C:\\"},
        {PathStyle::windows, "C:", "C:."},
        {PathStyle::windows, "C:a\\..\\b", "C:b"},
        {PathStyle::windows, "\\\\host\\share\\x\\..\\", "\\\\host\\share\\"},
        {PathStyle::windows, "a/b\\\\c", "a\\b\\c"},
    };
    // Streaming c.in into the message names the failing input.
    for (const CleanCase& c : cases)
        EXPECT_EQ(cleanPath(c.in, c.style), c.out) << c.in;
}

TEST(Workspace, RepositoryDirectories) {
    EXPECT_EQ(repositoryDirectory("C:\\Users\\dev", "handbook", PathStyle::windows),
              "C:\\Users\\dev\\Projects\\vesk\\repos\\handbook");
    // A trailing separator or forward slashes in the home must give the same directory as the
    // plain form.
    EXPECT_EQ(repositoryDirectory("C:\\Users\\dev\\", "handbook", PathStyle::windows),
              "C:\\Users\\dev\\Projects\\vesk\\repos\\handbook");
    EXPECT_EQ(repositoryDirectory("C:/Users/dev", "handbook", PathStyle::windows),
              "C:\\Users\\dev\\Projects\\vesk\\repos\\handbook");
    EXPECT_EQ(workspaceRoot("/home/dev/", PathStyle::posix), "/home/dev/Projects/vesk/repos");
    EXPECT_EQ(repositoryDirectory("/home/my dev", "imagery", PathStyle::posix),
              "/home/my dev/Projects/vesk/repos/imagery");
    // A relative home stays relative.
    EXPECT_EQ(workspaceRoot("./home", PathStyle::posix), "home/Projects/vesk/repos");
}

TEST(Workspace, RemoteAddresses) {
    // Deriving expectations from the setting keeps them valid for any configured base.
    const std::string base(settings::serverBaseUrl);
    EXPECT_EQ(repositoryUrl("imagery"), base + "/vesK/imagery");
    EXPECT_EQ(devtoolsUrl(), base + "/vesK/vesk-devtools");
    EXPECT_EQ(installerScriptUrl(), base + "/vesK/vesk-devtools/raw/branch/master/install.sh");
    // Compares contents and order of repos.
    EXPECT_EQ(
        std::vector<std::string_view>(repos.begin(), repos.end()),
        (std::vector<std::string_view>{"vesk-devtools", "imagery", "quenra-runtime", "handbook"}));
}

} // namespace
} // namespace zarn

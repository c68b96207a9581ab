// The Windows pieces beside the runner: the home directory, directory creation, the temporary
// file and SHA-256 of the update, and the desktop-start check.
#include "cmd/update.h"
#include "cmd/workspace.h"

#include "cli/desktop.h"
#include "cli/system.h"

#include "tests/windows/support.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

using wintest::TempDir;

// Covers the empty value, lengths around 256 and 30000. An odd length puts a two-byte sequence in
// the middle, so the value has length + 1 bytes: 257 gives 128 'x', two bytes, then 128 'y', 258
// bytes in all.
TEST(WindowsEnvironment, ValuesOfAnyLengthAsUtf8) {
    for (std::size_t length : {0u, 1u, 255u, 256u, 257u, 30000u}) {
        const std::string value = std::string(length / 2, 'x') + (length % 2 ? "\xC3\xA9" : "") +
                                  std::string(length - length / 2 - (length % 2), 'y');
        wintest::EnvScope env({{"ZARN_TEST_VALUE", value}});
        EXPECT_EQ(cli::getEnv("ZARN_TEST_VALUE"), value) << length;
        EXPECT_EQ(cli::getEnv("zarn_test_value"), value) << length; // names ignore case
    }
    // Removing the variable must give nullopt, not an empty string, so a removed variable and an
    // empty one stay apart.
    wintest::EnvScope env({{"ZARN_TEST_VALUE", std::nullopt}});
    EXPECT_EQ(cli::getEnv("ZARN_TEST_VALUE"), std::nullopt);
}

TEST(WindowsHome, FromUserProfileUnchanged) {
    {
        // An unset variable and an empty one give the same error.
        wintest::EnvScope env({{"USERPROFILE", std::nullopt}});
        EXPECT_EQ(homeDirectory().error, "%userprofile% is not defined");
    }
    {
        wintest::EnvScope env({{"USERPROFILE", ""}});
        EXPECT_EQ(homeDirectory().error, "%userprofile% is not defined");
    }
    // The trailing slash is kept, since the path must come back exactly as set.
    const std::string home = "C:/Users/d\xC3\xA9v user/";
    wintest::EnvScope env({{"USERPROFILE", home}});
    EXPECT_EQ(homeDirectory().path, home);
    EXPECT_EQ(homeDirectory().error, std::nullopt);
    // The forward slashes turn into backslashes, and the trailing separator of home is not doubled
    // before Projects.
    EXPECT_EQ(workspaceRoot(home), "C:\\Users\\d\xC3\xA9v user\\Projects\\vesk\\repos");
}

TEST(WindowsWorkspace, MakesDirectoriesWithAnyName) {
    TempDir tmp;
    // The directory name holds a blank and non-ASCII bytes, and several levels below tmp are
    // missing at first.
    const std::string root = workspaceRoot(tmp.path() + "\\h\xC3\xB6me d\xE2\x9C\x93");
    EXPECT_EQ(makeDirectoryAll(root), std::nullopt);
    EXPECT_TRUE(wintest::isDirectory(root));
    EXPECT_EQ(makeDirectoryAll(root), std::nullopt); // already there

    // A file where a directory belongs.
    const std::string file = tmp.file("file");
    const std::string message = platform::notDirectoryMessage();
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(makeDirectoryAll(file), "mkdir " + file + ": " + message);
    EXPECT_EQ(makeDirectoryAll(file + "\\below\\deeper"), "mkdir " + file + ": " + message);
}

TEST(WindowsUpdate, TemporaryFilesAreNewAndPrivateToTheRun) {
    TempDir tmp;
    // Pointing both TMP and TEMP at tmp makes createTempFile put its files where the prefix check
    // below and the final listing can see them.
    wintest::EnvScope env({{"TMP", tmp.path()}, {"TEMP", tmp.path()}});
    platform::TempFile a = platform::createTempFile();
    platform::TempFile b = platform::createTempFile();
    ASSERT_EQ(a.error, std::nullopt);
    ASSERT_EQ(b.error, std::nullopt);
    EXPECT_NE(a.path, b.path);
    EXPECT_EQ(a.path.substr(0, tmp.path().size() + 1), tmp.path() + "\\");
    EXPECT_EQ(wintest::readFile(a.path), "");
    platform::removeFile(a.path);
    platform::removeFile(b.path);
    // An empty directory after both removals shows that createTempFile leaves nothing else behind.
    EXPECT_TRUE(wintest::listDirectory(tmp.path()).empty());
}

TEST(WindowsUpdate, Sha256) {
    TempDir tmp;
    const struct {
        std::string text, hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Larger than one read.
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // Each case rewrites the same "input" file, so every digest comes from that case's text
        // alone.
        platform::Digest digest = platform::sha256File(tmp.file("input", c.text));
        EXPECT_EQ(digest.error, std::nullopt);
        EXPECT_EQ(digest.hex, c.hex);
    }
    // A missing file must give an error and not a digest.
    EXPECT_TRUE(platform::sha256File(tmp.path() + "\\missing").error);
}

TEST(WindowsDesktopStart, ParentNameFromTheSnapshot) {
    // The child's parent is this test program.
    wintest::Result r = wintest::start(wintest::childPath(), {"parent"});
    // The child prints the image name of its parent process, and that parent is this test
    // executable.
    EXPECT_EQ(r.out, "zarn_windows_tests.exe\n");
}

// Only the exact lowercase shell name stops the child with the message and exit code 1. The
// capitalised name lets it go on with exit code 0, the same as DesktopStart.OnlyTheExactShellName
// in rules_test.cpp.
TEST(WindowsDesktopStart, MessageWaitAndStatusOnlyForTheDesktopShell) {
    wintest::Result r = wintest::start(wintest::childPath(), {"desktop", "explorer.exe"});
    EXPECT_EQ(r.code, 1u);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n");

    r = wintest::start(wintest::childPath(), {"desktop", "Explorer.exe"});
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(r.out, "went on\n");
    EXPECT_EQ(r.err, "");
}

} // namespace
} // namespace zarn

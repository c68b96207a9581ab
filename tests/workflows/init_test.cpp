// zarn init through real git against the local HTTPS server. git's own messages here do not
// vary (no terminal, so no progress), so whole outputs are compared.
#include "tests/workflows/git_server.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zarn::test {
namespace {

// zarn logs this after each failed clone, so the expected error text repeats it once per
// repository.
const std::string note =
    "<stamp> note that if you are trying to pull changes instead of new copies "
    "of each repository, you must run `zarn fetch`, not `zarn init`.\n";

// git is a parameter: normally it is the resolved path, but it is plain "git" when PATH cannot
// find it, because zarn then logs the bare name.
std::string cloneCommand(const std::string& git, const std::string& home, const std::string& repo) {
    return git + " clone https://git.vesk.internal/vesK/" + repo + " " + workspaceDir(home, repo);
}

class Init : public WithGitServer {};

// A first init clones all four repositories in catalogue order; later runs find each directory
// present, so each clone fails with 128 while the status stays 0.
TEST_F(Init, ClonesEveryRepositoryThenRefusesToCloneOverThem) {
    TempDir home;
    connect(home.path());

    Result fresh = run({.args = {"init"}, .home = home.path()});
    std::string out = banner() + "making dirs\ncloning\n";
    for (const std::string& repo : catalogue)
        out += "Cloning into '" + workspaceDir(home.path(), repo) + "'...\n\n";
    EXPECT_EQ(fresh.out, out);
    EXPECT_EQ(fresh.err, "");
    EXPECT_EQ(fresh.status, 0);

    const std::string git = which("git");
    for (const std::string& repo : catalogue) {
        const std::string dir = workspaceDir(home.path(), repo);
        // The clone keeps the project's address; only the connection went to the local server.
        EXPECT_EQ(tool(git, {"-C", dir, "config", "remote.origin.url"}),
                  "https://git.vesk.internal/vesK/" + repo + "\n");
        // Both outputs keep their trailing newline, so the clone's HEAD is compared with the
        // server's master tip directly.
        EXPECT_EQ(tool(git, {"-C", dir, "rev-parse", "HEAD"}),
                  tool(git, {"--git-dir", server().bareRepository(repo), "rev-parse", "master"}));
    }

    // Again, with and without extra words: the root is there already, and every clone fails.
    out = banner() + "making dirs\ncloning\n";
    std::string err;
    for (const std::string& repo : catalogue) {
        out += "Command failed: exit status 128\nfatal: destination path '" +
               workspaceDir(home.path(), repo) +
               "' already exists and is not an empty directory.\n\n";
        err += "<stamp> Failed to run `" + cloneCommand(git, home.path(), repo) +
               "` with err exit status 128\n" + note;
    }
    for (std::vector<std::string> args :
         {std::vector<std::string>{"init"}, {"init", "extra", "words"}}) {
        Result again = run({.args = args, .home = home.path()});
        EXPECT_EQ(again.out, out);
        EXPECT_EQ(unstamped(again.err), err);
        EXPECT_EQ(again.status, 0);
    }
}

// A regular file in place of the workspace root makes mkdir fail. zarn logs that, still tries
// every clone, each of which fails, and leaves the file untouched.
TEST_F(Init, FileInPlaceOfTheWorkspaceRoot) {
    TempDir home;
    connect(home.path());
    const std::string root = home.path() + "/Projects/vesk/repos";
    std::filesystem::create_directories(home.path() + "/Projects/vesk");
    writeFile(root, "not a directory\n");

    Result r = run({.args = {"init"}, .home = home.path()});
    const std::string git = which("git");
    std::string out = banner() + "making dirs\ncloning\n";
    std::string err =
        "<stamp> Failed to create `" + root + "` with err `mkdir " + root + ": Not a directory`\n";
    for (const std::string& repo : catalogue) {
        out += "Command failed: exit status 128\nfatal: could not create leading directories of '" +
               workspaceDir(home.path(), repo) + "': Not a directory\n\n";
        err += "<stamp> Failed to run `" + cloneCommand(git, home.path(), repo) +
               "` with err exit status 128\n" + note;
    }
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(unstamped(r.err), err);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(root), "not a directory\n");
}

// PATH is an empty directory, so git cannot be found; each clone fails at exec time, yet the
// workspace root is still created.
TEST_F(Init, GitMissingFromPath) {
    TempDir home, emptyBin;
    Result r = run({.args = {"init"}, .env = {{"PATH", emptyBin.path()}}, .home = home.path()});
    std::string out = banner() + "making dirs\ncloning\n";
    std::string err;
    for (const std::string& repo : catalogue) {
        out += "Command failed: exec: \"git\": executable file not found in $PATH\n\n";
        err += "<stamp> Failed to run `" + cloneCommand("git", home.path(), repo) +
               "` with err exec: \"git\": executable file not found in $PATH\n" + note;
    }
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(unstamped(r.err), err);
    EXPECT_EQ(r.status, 0);
    // The root is made before any clone is tried.
    EXPECT_TRUE(std::filesystem::is_directory(home.path() + "/Projects/vesk/repos"));
}

} // namespace
} // namespace zarn::test

// Completion through the built zarn: the requests a loaded script makes, the environment that
// shapes the reply, the debug file, and the script commands. Output meant for a shell carries
// no banner; help and errors of the same commands do.
#include "tests/cli/texts.h"
#include "tests/harness.h"

#include "cli/completion_scripts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace zarn::test {
namespace {

// The directive line on stderr ends every reply. It pairs with ":4" on stdout for NoFileComp and
// ":0" for Default.
const std::string noFileComp = "Completion ended with directive: ShellCompDirectiveNoFileComp\n";
const std::string plainDirective = "Completion ended with directive: ShellCompDirectiveDefault\n";

// The candidates, in alphabetical order, each with a tab and its description.
const std::string rootCandidates =
    "completion\tGenerate the autocompletion script for the specified shell\n"
    "fetch\tfetch all repository updates, utilising `git fetch`. `zarn fetch` also clones any new "
    "repositories you don't have on your system yet.\n"
    "help\tHelp about any command\n"
    "init\tinitialise a complete development environment in ~/Projects/vesk/\n"
    "update\tUpdate `zarn` to current master commit.\n";
const std::string rootNames = "completion\nfetch\nhelp\ninit\nupdate\n";
const std::string shellCandidates =
    "bash\tGenerate the autocompletion script for bash\n"
    "fish\tGenerate the autocompletion script for fish\n"
    "powershell\tGenerate the autocompletion script for powershell\n"
    "zsh\tGenerate the autocompletion script for zsh\n";
// Every flag is listed in both its long and its shorthand form.
const std::string rootFlags = "--help\thelp for zarn\n-h\thelp for zarn\n"
                              "--toggle\tHelp message for toggle\n-t\tHelp message for toggle\n";

struct Case {
    std::vector<std::string> args; // after "zarn"
    std::string out;               // the whole standard output: no banner before a reply
    std::string err;
    // Variables set for the run, on top of the inherited environment.
    std::vector<std::pair<std::string, std::string>> env = {};
    int status = 0;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string shown = "zarn";
        for (const std::string& a : c.args)
            shown += " [" + a + "]";
        for (const auto& [name, value] : c.env)
            shown = name + "=" + value + " " + shown;
        SCOPED_TRACE(shown);
        const Result r = run({.args = c.args, .env = c.env});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

// The last word is the one being completed, and an empty word asks for everything that fits. "-"
// lists long and shorthand flags, and "--" lists only long ones. After "--" no flags are offered.
// Some positions reply ":0" with no candidates, such as after "-t" or "fetch", while others reply
// ":4".
TEST(Completion, Requests) {
    check({
        {{"__complete", ""}, rootCandidates + ":4\n", noFileComp},
        {{"__completeNoDesc", ""}, rootNames + ":4\n", noFileComp},
        {{"__complete", "i"},
         "init\tinitialise a complete development environment in "
         "~/Projects/vesk/\n:4\n",
         noFileComp},
        {{"__completeNoDesc", "i"}, "init\n:4\n", noFileComp},
        {{"__complete", "x"}, ":4\n", noFileComp},
        {{"__complete", "-"}, rootFlags + ":4\n", noFileComp},
        {{"__complete", "--t"}, "--toggle\tHelp message for toggle\n:4\n", noFileComp},
        {{"__complete", "-t", ""}, ":0\n", plainDirective},
        {{"__complete", "-t", "-"}, "--help\thelp for zarn\n-h\thelp for zarn\n:4\n", noFileComp},
        {{"__complete", "-h", ""}, ":4\n", noFileComp},
        {{"__complete", "--help", ""}, ":4\n", noFileComp},
        {{"__complete", "fetch", ""}, ":0\n", plainDirective},
        {{"__complete", "init", "-"}, "--help\thelp for init\n-h\thelp for init\n:4\n", noFileComp},
        {{"__complete", "update", "--"}, "--help\thelp for update\n:4\n", noFileComp},
        {{"__complete", "completion", ""}, shellCandidates + ":4\n", noFileComp},
        {{"__complete", "completion", "p"},
         "powershell\tGenerate the autocompletion script for powershell\n:4\n",
         noFileComp},
        {{"__complete", "completion", "bash", ""}, ":4\n", noFileComp},
        {{"__complete", "completion", "zsh", "-"},
         "--help\thelp for zsh\n-h\thelp for zsh\n--no-descriptions\tdisable completion "
         "descriptions\n:4\n",
         noFileComp},
        {{"__complete", "help", ""}, rootCandidates + ":4\n", noFileComp},
        {{"__complete", "help", "completion", ""}, shellCandidates + ":4\n", noFileComp},
        {{"__complete", "help", "fetch", ""}, ":4\n", noFileComp},
        {{"__complete", "help", "nosuch", ""}, ":4\n", noFileComp},
        {{"__complete", "--", ""}, rootCandidates + ":4\n", noFileComp},
        {{"__complete", "--", "-"}, ":4\n", noFileComp},
        {{"__complete", "--toggle="}, ":0\n", plainDirective},
        {{"__complete", "-h"}, "-h\thelp for zarn\n:4\n", noFileComp},
        {{"__complete", "--help"}, "--help\thelp for zarn\n:4\n", noFileComp},
        // The words may hold anything a shell passes.
        {{"__complete", "\xff", "\n"},
         ":0\n",
         "[Debug] [Error] unable to find a command for arguments: [\xff]\n" + plainDirective},
    });
}

// A failed request still answers on stdout with ":0" and status 0. The error goes to stderr with a
// debug prefix.
TEST(Completion, FailedRequestsStillReply) {
    check({
        {{"__complete", "nosuch", ""},
         ":0\n",
         "[Debug] [Error] unable to find a command for arguments: [nosuch]\n" + plainDirective},
        {{"__complete", "nosuch", "other", ""},
         ":0\n",
         "[Debug] [Error] unable to find a command for arguments: [nosuch other]\n" +
             plainDirective},
        {{"__complete", "--nosuch="},
         ":0\n",
         "[Debug] [Error] Subcommand 'zarn' does not support flag 'nosuch'\n" + plainDirective},
        {{"__complete", "fetch", "--nosuch", ""},
         ":0\n",
         "[Debug] [Error] Error while parsing flags from args [--nosuch]: unknown flag: "
         "--nosuch\n" +
             plainDirective},
        {{"__complete", "--toggle=maybe", ""},
         ":0\n",
         "[Debug] [Error] Error while parsing flags from args [--toggle=maybe]: invalid argument "
         "\"maybe\" for \"-t, --toggle\" flag: parseBool: parsing \"maybe\": invalid syntax\n" +
             plainDirective},
        // After "--" an unknown flag is just an argument.
        {{"__complete", "--", "--nosuch=x"}, ":4\n", noFileComp},
    });
}

// ZARN_COMPLETION_DESCRIPTIONS can turn descriptions off with "false" or "0", but "true" cannot
// turn them on for __completeNoDesc, and "maybe" is ignored. When it is empty,
// CLICOMP_COMPLETION_DESCRIPTIONS decides, which accepts "f". When it is set, it wins over the
// CLICOMP variable.
TEST(Completion, DescriptionsFromTheEnvironment) {
    const std::string names = rootNames + ":4\n";
    const std::string described = rootCandidates + ":4\n";
    check({
        {{"__complete", ""}, names, noFileComp, {{"ZARN_COMPLETION_DESCRIPTIONS", "false"}}},
        {{"__complete", ""}, names, noFileComp, {{"ZARN_COMPLETION_DESCRIPTIONS", "0"}}},
        {{"__completeNoDesc", ""}, names, noFileComp, {{"ZARN_COMPLETION_DESCRIPTIONS", "true"}}},
        {{"__complete", ""}, described, noFileComp, {{"ZARN_COMPLETION_DESCRIPTIONS", "maybe"}}},
        {{"__complete", ""},
         names,
         noFileComp,
         {{"ZARN_COMPLETION_DESCRIPTIONS", ""}, {"CLICOMP_COMPLETION_DESCRIPTIONS", "false"}}},
        {{"__complete", ""},
         described,
         noFileComp,
         {{"ZARN_COMPLETION_DESCRIPTIONS", "1"}, {"CLICOMP_COMPLETION_DESCRIPTIONS", "false"}}},
        {{"__complete", ""}, names, noFileComp, {{"CLICOMP_COMPLETION_DESCRIPTIONS", "f"}}},
        // Active help removes only marked lines, of which zarn has none.
        {{"__complete", ""}, described, noFileComp, {{"ZARN_ACTIVE_HELP", "0"}}},
    });
}

// Without a word to complete, the request command fails like any command: banner, error, usage and
// status 1.
TEST(Completion, HelpAndErrorsOfTheRequestCommandHaveTheBanner) {
    check({
        {{"__complete"},
         banner(),
         "Error: requires at least 1 arg(s), only received 0\n" + texts::completeUsage + "\n",
         {},
         1},
        {{"__completeNoDesc"},
         banner(),
         "Error: requires at least 1 arg(s), only received 0\n" + texts::completeUsage + "\n",
         {},
         1},
    });
}

// Scripts must match completionScript exactly. "--no-descriptions=0" keeps the descriptions. After
// "--", "fish" is only an argument, so the completion help is shown with its banner.
TEST(Completion, ScriptsHaveNoBanner) {
    using cli::Shell;
    check({
        {{"completion", "bash"}, cli::completionScript(Shell::bash, "zarn", true), ""},
        {{"completion", "zsh"}, cli::completionScript(Shell::zsh, "zarn", true), ""},
        {{"completion", "fish"}, cli::completionScript(Shell::fish, "zarn", true), ""},
        {{"completion", "powershell"}, cli::completionScript(Shell::powershell, "zarn", true), ""},
        {{"completion", "bash", "--no-descriptions"},
         cli::completionScript(Shell::bash, "zarn", false),
         ""},
        {{"completion", "zsh", "--no-descriptions=true"},
         cli::completionScript(Shell::zsh, "zarn", false),
         ""},
        {{"completion", "--", "fish"}, banner() + texts::completionHelp, ""},
        {{"completion", "powershell", "--no-descriptions=0"},
         cli::completionScript(Shell::powershell, "zarn", true),
         ""},
    });
    const Result zsh = run({.args = {"completion", "zsh"}});
    // The 14 characters are "#compdef zarn\n", which shows that nothing precedes the script that
    // zsh reads.
    EXPECT_EQ(zsh.out.substr(0, 14), "#compdef zarn\n");
}

TEST(Completion, ScriptWriteFailureIsARunError) {
    const Result r =
        run({.args = {"-c", "exec \"$0\" completion bash >&-", zarnPath()}, .program = "/bin/sh"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: write /dev/stdout: Bad file descriptor\n" + texts::bashUsage + "\n");
    EXPECT_EQ(r.status, 1);
}

TEST(Completion, DebugFile) {
    ::umask(022);
    TempDir dir;
    const std::string log = dir.path() + "/debug.log";
    const std::string line = "[Debug] [Error] unable to find a command for arguments: [nosuch]\n";

    // A good request writes nothing there.
    Result r = run({.args = {"__complete", "i"}, .env = {{"BASH_COMP_DEBUG_FILE", log}}});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(log));

    // A failed one creates the file, 0644, and appends to it.
    for (int i = 1; i <= 2; ++i) {
        r = run({.args = {"__complete", "nosuch", ""}, .env = {{"BASH_COMP_DEBUG_FILE", log}}});
        EXPECT_EQ(r.out, ":0\n");
        EXPECT_EQ(r.err, line + plainDirective);
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_EQ(readFile(log), line + line);
    struct stat st {};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    // A file that cannot be opened is skipped; an empty name means none.
    for (const std::string& path : {dir.path(), dir.path() + "/missing/debug.log", std::string()}) {
        r = run({.args = {"__complete", "nosuch", ""}, .env = {{"BASH_COMP_DEBUG_FILE", path}}});
        EXPECT_EQ(r.out, ":0\n");
        EXPECT_EQ(r.err, line + plainDirective);
        EXPECT_EQ(r.status, 0);
    }

    // A file that cannot take the line ends the run before the reply.
    r = run({.args = {"__complete", "nosuch", ""}, .env = {{"BASH_COMP_DEBUG_FILE", "/dev/full"}}});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: write /dev/full: No space left on device\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
} // namespace zarn::test

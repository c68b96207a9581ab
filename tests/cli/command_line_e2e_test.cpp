// The whole command line through the built zarn: help, usage, dispatch and every command-line
// error, compared whole on both streams with the exit status.
#include "tests/cli/texts.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

namespace zarn::test {
namespace {

using namespace texts;

// One invocation and everything it must produce. out excludes the banner, which check prepends.
// unset lists environment variables removed for the run.
struct Case {
    std::vector<std::string> args;
    std::string out; // after the banner
    std::string err;
    int status = 0;
    std::vector<std::string> unset = {};
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Each word is shown in brackets so that empty words or words with spaces are visible in a
        // failure trace.
        std::string shown = "zarn";
        for (const std::string& a : c.args)
            shown += " [" + a + "]";
        SCOPED_TRACE(shown);
        const Result r = run({.args = c.args, .unset = c.unset});
        EXPECT_EQ(r.out, banner() + c.out);
        // The expectations write the stamp of a log line as "<stamp>", as ActionsRunWithTheirWords
        // shows.
        EXPECT_EQ(unstamped(r.err), c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

// A flag error at the root prints the message and the root usage on stderr, with status 1 and
// nothing after the banner on stdout.
Case rootError(std::vector<std::string> args, const std::string& message) {
    return {std::move(args), "", "Error: " + message + "\n" + rootUsage + "\n", 1};
}

Case initError(std::vector<std::string> args, const std::string& message) {
    return {std::move(args), "", "Error: " + message + "\n" + leafUsage("init") + "\n", 1};
}

// An unknown command prints no usage, only a pointer to --help.
Case searchError(std::vector<std::string> args, const std::string& message) {
    return {std::move(args), "", "Error: " + message + "\nRun 'zarn --help' for usage.\n", 1};
}

// A suggestion block follows the unknown-command message when the name is close to a command.
std::string suggesting(const std::string& name) {
    return "\n\nDid you mean this?\n\t" + name + "\n";
}

// With no runnable action, the root shows its help for any words that leave it selected: no words,
// the help or toggle flag with any boolean value, a combined "-th", a lone "-", an empty word, or
// "--". Extra words after a subcommand's help request are ignored, and "completion" with an
// unknown shell shows its own help.
TEST(CommandLine, HelpOfEveryCommand) {
    check({
        {{}, rootHelp(), ""},
        {{"-h"}, rootHelp(), ""},
        {{"--help"}, rootHelp(), ""},
        {{"-t"}, rootHelp(), ""},
        {{"--toggle"}, rootHelp(), ""},
        {{"help"}, rootHelp(), ""},
        {{"-th"}, rootHelp(), ""},
        {{"-t=false"}, rootHelp(), ""},
        {{"--toggle=0"}, rootHelp(), ""},
        {{"--help=false"}, rootHelp(), ""},
        // "--help" and "-h" before a name take it as their value during the search.
        {{"--help", "init"}, rootHelp(), ""},
        {{"-h", "init"}, rootHelp(), ""},
        {{"--", "init"}, rootHelp(), ""},
        {{"-"}, rootHelp(), ""},
        {{""}, rootHelp(), ""},
        {{"init", "--help"}, initHelp, ""},
        {{"init", "-h"}, initHelp, ""},
        {{"help", "init"}, initHelp, ""},
        {{"help", "init", "extra"}, initHelp, ""},
        {{"init", "extra", "--help"}, initHelp, ""},
        {{"fetch", "--help"}, fetchHelp, ""},
        {{"update", "-h"}, updateHelp, ""},
        {{"help", "help"}, helpHelp, ""},
        {{"help", "--help"}, helpHelp, ""},
        {{"completion"}, completionHelp, ""},
        {{"completion", "nosuch"}, completionHelp, ""},
        {{"help", "completion", "nosuch"}, completionHelp, ""},
        {{"completion", "bash", "--help"}, bashHelp, ""},
        {{"help", "completion", "zsh"}, zshHelp, ""},
        {{"completion", "fish", "-h"}, fishHelp, ""},
        {{"completion", "powershell", "--help"}, powershellHelp, ""},
    });
}

// An unknown topic is reported on stderr with status 0, followed by the root usage without the
// help flag. A topic is shown in backticks unless it holds a backtick or an unprintable character,
// in which case it is double-quoted with escapes, as "\xff" shows. "-t" belongs only to the root,
// so "help -t" fails with the help command's own usage.
TEST(CommandLine, HelpTopicsThatNameNoCommand) {
    const std::string root = rootUsageWithoutHelpFlag;
    check({
        {{"help", "nosuch"}, "", "Unknown help topic [`nosuch`]\n" + root},
        {{"help", "nosuch", "other"}, "", "Unknown help topic [`nosuch` `other`]\n" + root},
        {{"help", "a`b"}, "", "Unknown help topic [\"a`b\"]\n" + root},
        {{"help", "tab\there", "nl\n", "\xff"},
         "",
         "Unknown help topic [`tab\there` \"nl\\n\" \"\\xff\"]\n" + root},
        {{"help", "-t"},
         "",
         "Error: unknown shorthand flag: 't' in -t\nUsage:\n  zarn help [command] [flags]\n\n"
         "Flags:\n  -h, --help   help for help\n\n",
         1},
    });
}

// Case is not ignored in matching, yet "INIT" still gets a suggestion, while "hlep" gets none.
// Because toggle is boolean, "false" after "--toggle" is taken as a command word, not as its
// value.
TEST(CommandLine, UnknownCommandsAndSuggestions) {
    check({
        searchError({"foo"}, "unknown command \"foo\" for \"zarn\""),
        searchError({"inti"}, "unknown command \"inti\" for \"zarn\"" + suggesting("init")),
        searchError({"fetc"}, "unknown command \"fetc\" for \"zarn\"" + suggesting("fetch")),
        searchError({"upd"}, "unknown command \"upd\" for \"zarn\"" + suggesting("update")),
        searchError({"comp"}, "unknown command \"comp\" for \"zarn\"" + suggesting("completion")),
        searchError({"INIT"}, "unknown command \"INIT\" for \"zarn\"" + suggesting("init")),
        searchError({"hlep"}, "unknown command \"hlep\" for \"zarn\""),
        searchError({"--toggle", "false"}, "unknown command \"false\" for \"zarn\""),
        // A search error wins over a bad flag and over the help flag.
        searchError({"nosuch", "--bogus"}, "unknown command \"nosuch\" for \"zarn\""),
        searchError({"nosuch", "--help"}, "unknown command \"nosuch\" for \"zarn\""),
        searchError({"\xff\""}, "unknown command \"\\xff\\\"\" for \"zarn\""),
    });
}

// A shorthand group is read one letter at a time: "-toggle" accepts "t" and then fails on "o", and
// the error shows the rest as "-oggle". Flags are parsed for the command that was found, so the
// root-only toggle fails with init's usage whether it comes before or after "init".
TEST(CommandLine, FlagErrors) {
    check({
        rootError({"--bogus"}, "unknown flag: --bogus"),
        rootError({"--bogus", "init"}, "unknown flag: --bogus"),
        rootError({"--bogus=1"}, "unknown flag: --bogus"),
        rootError({"-x"}, "unknown shorthand flag: 'x' in -x"),
        rootError({"-toggle"}, "unknown shorthand flag: 'o' in -oggle"),
        rootError({"-hx"}, "unknown shorthand flag: 'x' in -x"),
        rootError({"-t="}, "unknown shorthand flag: '=' in -="),
        rootError({"-\xc3\xa9"}, "unknown shorthand flag: '\\xc3' in -\xc3\xa9"),
        rootError({"-'"}, "unknown shorthand flag: '\\'' in -'"),
        rootError({"---x"}, "bad flag syntax: ---x"),
        rootError({"--=x"}, "bad flag syntax: --=x"),
        rootError({"--toggle=maybe"}, "invalid argument \"maybe\" for \"-t, --toggle\" flag: "
                                      "parseBool: parsing \"maybe\": invalid syntax"),
        rootError({"--toggle="}, "invalid argument \"\" for \"-t, --toggle\" flag: "
                                 "parseBool: parsing \"\": invalid syntax"),
        rootError({"-t=yes"}, "invalid argument \"yes\" for \"-t, --toggle\" flag: "
                              "parseBool: parsing \"yes\": invalid syntax"),
        // The first failure ends the parse, before the help flag is looked at.
        rootError({"--bogus", "--help"}, "unknown flag: --bogus"),
        initError({"init", "--bogus"}, "unknown flag: --bogus"),
        initError({"-t", "init"}, "unknown shorthand flag: 't' in -t"),
        initError({"--toggle", "init"}, "unknown flag: --toggle"),
        initError({"init", "-t"}, "unknown shorthand flag: 't' in -t"),
        initError({"init", "--help=maybe"}, "invalid argument \"maybe\" for \"-h, --help\" flag: "
                                            "parseBool: parsing \"maybe\": invalid syntax"),
        {{"completion", "bash", "extra"},
         "",
         "Error: unknown command \"extra\" for \"zarn completion bash\"\n" + bashUsage + "\n",
         1},
        {{"completion", "zsh", "--no-descriptions=maybe"},
         "",
         "Error: invalid argument \"maybe\" for \"--no-descriptions\" flag: parseBool: parsing "
         "\"maybe\": invalid syntax\nUsage:\n  zarn completion zsh [flags]\n\n" +
             scriptFlags("zsh") + "\n",
         1},
    });
}

// The actions end at once on a missing home directory, which shows that they ran and costs no
// child process.
TEST(CommandLine, ActionsRunWithTheirWords) {
    // This is how the expectations write the fatal log line for a missing home directory.
    const std::string stamp = "<stamp> $HOME is not defined\n";
    // Removing HOME makes the home lookup fail right after the action has printed its first line.
    const std::vector<std::string> noHome = {"HOME"};
    check({
        {{"init"}, "making dirs\n", stamp, 1, noHome},
        {{"init", "extra", "args"}, "making dirs\n", stamp, 1, noHome},
        {{"init", "init"}, "making dirs\n", stamp, 1, noHome},
        {{"init", "--", "--bogus"}, "making dirs\n", stamp, 1, noHome},
        {{"init", "-"}, "making dirs\n", stamp, 1, noHome},
        {{"init", ""}, "making dirs\n", stamp, 1, noHome},
        {{"init", "--help=false"}, "making dirs\n", stamp, 1, noHome},
        {{"fetch", "x"}, "fetch called\n", stamp, 1, noHome},
    });
}

} // namespace
} // namespace zarn::test

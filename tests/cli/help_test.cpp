// Help and usage layout over a small tree with the shapes that zarn's own tree lacks: a long
// name, a multi-line flag usage, a value name, hidden and empty commands; and the suggestions.
#include "cli/command.h"
#include "cli/help.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

// Renders help, usage, flag tables and suggestion blocks for small hand-built trees and compares
// them with exact strings. Tree wires a root with a leaf taking an argument, a long-named leaf, a
// hidden leaf, a group holding a member, and a command with neither action nor children, plus two
// root flags. This tree drives column widths, multi-line flag usage and value names. nothing
// serves as an action that does no work, so that commands have one.
ActionResult nothing(const Call&) {
    return {};
}

struct Tree {
    // Only trailing white space is trimmed from the description: help shows "  the tool" with its
    // leading spaces intact.
    Command root{{.use = "tool", .shortDescription = "  the tool \n\t "}};
    Command a{{.use = "a <file>", .shortDescription = "short a", .action = nothing}};
    Command longName{{.use = "very-long-name", .shortDescription = "long one", .action = nothing}};
    Command hidden{
        {.use = "hidden", .shortDescription = "not shown", .action = nothing, .hidden = true}};
    Command group{{.use = "group", .shortDescription = "group of things"}};
    Command member{{.use = "member", .longDescription = "", .action = nothing}};
    Command empty{{.use = "empty", .shortDescription = "neither action nor subcommands\n"}};

    Tree() {
        root.addCommand(a);
        root.addCommand(longName);
        root.addCommand(hidden);
        root.addCommand(group);
        root.addCommand(empty);
        group.addCommand(member);
        // The backquoted word in the usage becomes the flag's value name, shown as "--beta name",
        // and the backquotes are dropped from the text.
        root.flags().addBool("beta", 0, "value `name` here");
        // Added after beta yet listed first, because the flag table sorts by long name.
        root.flags().addBool("alpha", 'a', "line one\nline two");
    }
};

// The command column is set by the longest visible name, very-long-name, and hidden never appears.
// Flag descriptions share one column, and alpha's second usage line is indented to that column.
TEST(Help, LongNamesMultiLineUsageAndHiddenCommands) {
    Tree t;
    EXPECT_EQ(helpText(t.root),
              "  the tool\n\n"
              "Usage:\n"
              "  tool [command]\n"
              "\n"
              "Available Commands:\n"
              "  a              short a\n"
              "  group          group of things\n"
              "  very-long-name long one\n"
              "\n"
              "Flags:\n"
              "  -a, --alpha       line one\n"
              "                    line two\n"
              "      --beta name   value name here\n"
              "\n"
              "Use \"tool [command] --help\" for more information about a command.\n");
    // Detaching the longest name narrows the column back to 11.
    t.root.removeCommand(t.longName);
    EXPECT_EQ(t.root.nameColumnWidth(), 11u);
}

TEST(Help, UseLinesAndDescriptions) {
    Tree t;
    // No description: the help text starts at "Usage:"; no flags: no " [flags]".
    EXPECT_EQ(helpText(t.member), "Usage:\n  tool group member\n");
    // Without this call a has no help flag. With it, help gains the "-h, --help" row described as
    // "help for a".
    t.a.ensureHelpFlag();
    EXPECT_EQ(helpText(t.a), "short a\n\nUsage:\n  tool a <file> [flags]\n\n"
                             "Flags:\n  -h, --help   help for a\n");
    // Neither action nor subcommands: the description alone.
    EXPECT_EQ(helpText(t.empty), "neither action nor subcommands\n\n");
    // A command that is neither runnable nor has listed subcommands shows no command lines.
    EXPECT_EQ(usageText(t.empty), "Usage:\n");
}

// An empty set gives an empty table. The rows are sorted by long name, and adding
// --no-descriptions widens the description column of every row. other asks for the short name t,
// which toggle already holds.
TEST(Help, FlagTable) {
    FlagSet flags;
    EXPECT_EQ(flagTable(flags), "");
    flags.addBool("toggle", 't', "Help message for toggle");
    flags.addBool("help", 'h', "help for zarn");
    EXPECT_EQ(flagTable(flags), "  -h, --help     help for zarn\n"
                                "  -t, --toggle   Help message for toggle\n");
    flags.addBool("no-descriptions", 0, "disable completion descriptions");
    flags.addBool("other", 't', "a taken short name is left out");
    EXPECT_EQ(flagTable(flags), "  -h, --help              help for zarn\n"
                                "      --no-descriptions   disable completion descriptions\n"
                                "      --other             a taken short name is left out\n"
                                "  -t, --toggle            Help message for toggle\n");
}

// editDistance counts byte insertions, deletions and substitutions. Suggestions come from names a
// small distance away or names the typed word starts, compared without regard to case. Hidden
// commands and the help command are skipped.
TEST(Suggestions, DistanceAndPrefix) {
    EXPECT_EQ(editDistance("kitten", "sitting"), 3u);
    EXPECT_EQ(editDistance("", "abc"), 3u);
    EXPECT_EQ(editDistance("ab", "ba"), 2u);      // no transposition
    EXPECT_EQ(editDistance("\xc3\xa9", "e"), 2u); // bytes, not characters

    Command root{{.use = "zarn"}};
    Command fetch{{.use = "fetch", .action = nothing}};
    Command init{{.use = "init", .action = nothing}};
    Command inlet{{.use = "inlet", .action = nothing}};
    Command secret{{.use = "secret", .action = nothing, .hidden = true}};
    Command help{{.use = "help", .action = nothing}};
    for (Command* c : {&fetch, &init, &inlet, &secret, &help})
        root.addCommand(*c);
    // Marks help as the help command, which the "hepl" case shows is never suggested.
    root.setHelpCommand(&help);

    EXPECT_EQ(suggestionBlock(root, "inet"), "\n\nDid you mean this?\n\tinit\n\tinlet\n");
    EXPECT_EQ(suggestionBlock(root, "FETCHX"), "\n\nDid you mean this?\n\tfetch\n");
    EXPECT_EQ(suggestionBlock(root, "in"), "\n\nDid you mean this?\n\tinit\n\tinlet\n");
    EXPECT_EQ(suggestionBlock(root, "secre"), "");
    EXPECT_EQ(suggestionBlock(root, "hepl"), "");
    // A very long word still yields an empty block rather than a match.
    EXPECT_EQ(suggestionBlock(root, std::string(100000, 'x')), "");
}

} // namespace
} // namespace cli

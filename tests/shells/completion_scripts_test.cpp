/*
 * Checks the shell completion scripts from cli::completionScript by comparing them against each
 * other rather than whole stored texts. Headers are compared on their first bytes only. The
 * variant without descriptions, and a script for another program name, must equal the zarn script
 * after plain text substitution, which proves they differ nowhere else. activeHelpVariable's name
 * mangling is checked directly and through the fish script.
 */
#include "cli/completion_scripts.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>

namespace {

using cli::Shell;

// Every shell the tests loop over; a new shell must be added here to be covered.
constexpr Shell allShells[] = {Shell::bash, Shell::zsh, Shell::fish, Shell::powershell};

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::size_t count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}

// The script's first bytes, as long as the expected text.
std::string head(Shell shell, std::string_view name, std::string_view expected) {
    // Only as many bytes as the expectation are compared, so later script text does not matter; a
    // shorter script is returned whole and fails the comparison.
    return cli::completionScript(shell, name, true).substr(0, expected.size());
}

TEST(CompletionScripts, BeginWithTheirHeaderLines) {
    // With the four-letter name "zarn" the header has 32 spaces before the marker, while the
    // 40-letter name below gets a single space, so a long name is never cut to fit.
    const std::string pad(32, ' ');
    const std::string bash = "# bash completion V2 for zarn" + pad + " -*- shell-script -*-\n\n";
    const std::string zsh = "#compdef zarn\ncompdef _zarn zarn\n\n# zsh completion for zarn" + pad +
                            " -*- shell-script -*-\n\n";
    const std::string fish = "# fish completion for zarn" + pad + " -*- shell-script -*-\n\n";
    const std::string powershell =
        "# powershell completion for zarn" + pad + " -*- shell-script -*-\n\n";
    EXPECT_EQ(head(Shell::bash, "zarn", bash), bash);
    EXPECT_EQ(head(Shell::zsh, "zarn", zsh), zsh);
    EXPECT_EQ(head(Shell::fish, "zarn", fish), fish);
    EXPECT_EQ(head(Shell::powershell, "zarn", powershell), powershell);
}

TEST(CompletionScripts, HeaderKeepsALongNameWhole) {
    const std::string name(40, 'x');
    const std::string fish = "# fish completion for " + name + " -*- shell-script -*-\n\n";
    EXPECT_EQ(head(Shell::fish, name, fish), fish);
}

TEST(CompletionScripts, NoDescriptionsChangesOnlyTheRequestName) {
    for (Shell shell : allShells) {
        const std::string with = cli::completionScript(shell, "zarn", true);
        const std::string without = cli::completionScript(shell, "zarn", false);
        // Because with contains __complete and no __completeNoDesc, replacing every occurrence
        // must give exactly the other variant, so nothing but the request name may differ.
        EXPECT_GE(count(with, "__complete"), 1U);
        EXPECT_EQ(count(with, "__completeNoDesc"), 0U);
        EXPECT_EQ(replaceAll(with, "__complete", "__completeNoDesc"), without);
    }
}

TEST(CompletionScripts, NamesComeFromTheProgramNameAlone) {
    // A script for another program is the same text with the other name: nothing of zarn is
    // built in, and no placeholder is left over.
    const std::regex placeholder("@[A-Z_]+@");
    for (Shell shell : allShells) {
        for (bool descriptions : {true, false}) {
            const std::string zarn = cli::completionScript(shell, "zarn", descriptions);
            const std::string other = cli::completionScript(shell, "qwop", descriptions);
            EXPECT_EQ(count(other, "zarn"), 0U);
            EXPECT_EQ(count(other, "ZARN"), 0U);
            // The uppercase form comes from the active-help variable, so both cases must follow
            // the program name.
            EXPECT_EQ(replaceAll(replaceAll(zarn, "zarn", "qwop"), "ZARN", "QWOP"), other);
            // A leftover "@NAME@" style marker would mean a template slot was never filled.
            EXPECT_FALSE(std::regex_search(zarn, placeholder));
            EXPECT_NE(zarn.find("__zarn_debug"), std::string::npos);
        }
    }
    const std::string bash = cli::completionScript(Shell::bash, "zarn", true);
    EXPECT_NE(bash.find("__start_zarn()"), std::string::npos);
    EXPECT_NE(bash.find(" zarn\n"), std::string::npos);
    const std::string fish = cli::completionScript(Shell::fish, "zarn", true);
    EXPECT_NE(fish.find("$__zarn_comp_results"), std::string::npos);
    EXPECT_NE(fish.find("__zarn_perform_completion_once_result"), std::string::npos);
    EXPECT_NE(fish.find("set -lx ZARN_ACTIVE_HELP 0"), std::string::npos);
    const std::string powershell = cli::completionScript(Shell::powershell, "zarn", true);
    EXPECT_NE(powershell.find("${__zarnCompleterBlock}"), std::string::npos);
    EXPECT_NE(powershell.find("$env:ZARN_ACTIVE_HELP = 0"), std::string::npos);
}

TEST(CompletionScripts, ActiveHelpVariableName) {
    const struct {
        std::string_view root;
        std::string_view variable;
    } cases[] = {
        {"zarn", "ZARN_ACTIVE_HELP"},
        {"my-tool.v2", "MY_TOOL_V2_ACTIVE_HELP"},
        {"Tool_9", "TOOL_9_ACTIVE_HELP"},
        {"t\xc3\xa9", "T___ACTIVE_HELP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::activeHelpVariable(c.root), c.variable) << c.root;
    }
    // The fish script sets the derived variable name, not one built from zarn.
    EXPECT_NE(cli::completionScript(Shell::fish, "my-tool.v2", true)
                  .find("set -lx MY_TOOL_V2_ACTIVE_HELP 0"),
              std::string::npos);
}

} // namespace

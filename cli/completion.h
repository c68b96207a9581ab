// Shell completion, the program's side: the `completion` command with one script command per
// shell, and the hidden `__complete` command (alias `__completeNoDesc`) that a loaded script runs
// on every Tab press with the words typed so far.
//
// The reply on standard output is one candidate per line ("word" or "word<TAB>description"),
// then ":<directive>"; standard error gets "Completion ended with directive: <name>".
//
//   $ zarn __complete i
//   init	initialise a complete development environment in ~/Projects/vesk/
//   :4
#pragma once

#include "cli/command.h"

#include <span>
#include <string>
#include <string_view>

namespace cli {

// Completion directive bits.
enum Directive : unsigned {
    directiveError = 1,
    directiveNoSpace = 2,
    directiveNoFileComp = 4,
    directiveFilterFileExt = 8,
    directiveFilterDirs = 16,
    directiveKeepOrder = 32,
};

// The prefix of the variables shared by every program that completes this way:
// CLICOMP_COMPLETION_DESCRIPTIONS and CLICOMP_ACTIVE_HELP.
inline constexpr std::string_view globalVariablePrefix = "CLICOMP";

// "<prefix>_<suffix>" upper-cased, every character but A-Z, 0-9 and "_" replaced by "_".
std::string variableName(std::string_view prefix, std::string_view suffix);

// The names of the set bits joined by ", ", "ShellCompDirectiveDefault" for none.
std::string directiveName(unsigned directive);

// Attaches the completion-request command to root when the words call it (by name or alias).
void attachCompletionRequest(Command& root, std::span<const std::string> args);

// Attaches `completion` and its script commands, unless root already has a command of that name.
void ensureCompletionCommand(Command& root);

// The help command's argument completer: the subcommands of the command that args name.
Completions completeHelpTopics(Command& help, std::span<const std::string> args,
                               std::string_view word);

struct CompletionAnswer {
    Completions completions;
    Error failure; // the request failed: no candidates, directive 0
};

// The answer to a request with the given words (the last one being completed), from root.
CompletionAnswer answerCompletion(Command& root, std::span<const std::string> words);

} // namespace cli

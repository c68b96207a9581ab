// Command records and the command tree.
//
// A command is data: its texts, its action and a few marks. Subcommands are commands of the same
// type, attached to a parent. The records a program declares live as long as the program; the
// commands this layer generates (help, completion) are owned by the root they are attached to.
//
//   cli::Command initCmd({.use = "init", .shortDescription = "...", .action = ...});
//   rootCmd.addCommand(initCmd);
//
// The name is the first word of the use line; the command path is the names from the root down,
// joined by blanks ("zarn completion bash").
#pragma once

#include "cli/flags.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class Command;
class Output;

// What an action receives: its command, the positional words left once the subcommand names and
// flags are gone, the name or alias by which the command was called, and the run's output.
struct Call {
    Command& command;
    const std::vector<std::string>& args;
    std::string_view calledAs;
    Output& output;
};

// What an action gives back: nothing, a run error (reported with the command's usage), or a
// failure that the action has already reported itself, which only makes the run fail.
struct ActionResult {
    Error error = {};
    bool failed = false;
};

using Action = std::function<ActionResult(const Call&)>;

// Checks a command's positional words before its action runs.
using ArgumentValidator = std::function<Error(const Command&, std::span<const std::string>)>;

// Candidates for the word being completed (each a word, or a word, a tab and a description),
// and the completion directive bits that tell the shell what to do with them.
struct Completions {
    std::vector<std::string> candidates;
    unsigned directive = 0;
};

// Completes the argument after the command's positional words.
using ArgumentCompleter =
    std::function<Completions(Command&, std::span<const std::string> args, std::string_view word)>;

struct CommandRecord {
    std::string use = {}; // the name, optionally followed by a blank and an argument synopsis
    std::string shortDescription = {};
    std::string longDescription = {};
    std::vector<std::string> aliases = {};
    Action action = {};               // none: choosing the command prints its help
    ArgumentValidator validator = {}; // none: the default rules of the command search apply
    ArgumentCompleter completer = {};
    bool hidden = false;              // left out of lists, suggestions and completions
    bool flagsOutOfUseLine = false;   // no " [flags]" after the use line
    bool flagParsingDisabled = false; // every word, flags included, reaches the action
    // The action's output is read by a machine (a completion reply, a script): when the action
    // runs, the run's preamble is not printed. Help and errors of the command still get it.
    bool machineOutput = false;
};

class Command : public CommandRecord {
public:
    explicit Command(CommandRecord record = {});
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    std::string_view name() const;
    std::string commandPath() const;
    bool runnable() const { return static_cast<bool>(action); }
    bool hasAlias(std::string_view word) const;

    Command* parent() const { return parent_; }
    Command& root();
    // In attachment order, or in name order once listed (see sortedSubcommands).
    const std::vector<Command*>& subcommands() const { return subcommands_; }
    // Sorts the list by name in place; it stays sorted until the next attach.
    const std::vector<Command*>& sortedSubcommands();

    void addCommand(Command& sub);
    void removeCommand(Command& sub);
    // Attaches a command that this one owns from now on.
    Command& addOwnedCommand(std::unique_ptr<Command> sub);

    // The greatest byte length of a subcommand's name; the name column is at least 11 wide.
    std::size_t longestName() const { return longestName_; }
    std::size_t nameColumnWidth() const { return longestName_ < 11 ? 11 : longestName_; }

    FlagSet& flags() { return flags_; }
    const FlagSet& flags() const { return flags_; }
    // Adds the help flag (-h, --help) unless a flag named help exists.
    void ensureHelpFlag();

    // Not hidden, and runnable or with a listed subcommand; never the parent's help command.
    bool listed() const;
    // This command's generated help command, once made.
    Command* helpCommand() const { return helpCommand_; }
    void setHelpCommand(Command* help) { helpCommand_ = help; }

private:
    Command* parent_ = nullptr;
    std::vector<Command*> subcommands_;
    std::vector<std::unique_ptr<Command>> owned_;
    std::size_t longestName_ = 0;
    bool sorted_ = false;
    FlagSet flags_;
    Command* helpCommand_ = nullptr;
};

struct SearchResult {
    Command* command = nullptr;     // where the search stopped, also on error
    std::vector<std::string> words; // the words left for it
    std::string calledAs;           // the word that selected it ("" for the root)
    Error error;
};

// Finds the command that the words name, starting at root: subcommand names are picked out of
// the words (flags of the command reached so far, and their values, passed over) and removed.
// Fails when the root is chosen while a word still names no subcommand.
SearchResult findCommand(Command& root, std::span<const std::string> words);

// The "\n\nDid you mean this?\n\t<name>\n..." block for a word that named no subcommand of
// command, or "" when nothing is close (byte edit distance at most 2, or a prefix).
std::string suggestionBlock(const Command& command, std::string_view word);

// The edit distance between two byte strings (insert, delete, replace; no transposition).
std::size_t editDistance(std::string_view a, std::string_view b);

} // namespace cli

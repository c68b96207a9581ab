// Help and usage texts: pure functions of a command record that return the whole text; the
// caller writes it. Listing a command's subcommands sorts them in place, so the command is not
// const.
//
// Help text:  description (trailing white space removed), an empty line, the usage block.
// Usage block:
//   Usage:
//     zarn init [flags]            the use line, when the command has an action
//     zarn [command]               when it has listed subcommands
//
//   Aliases: / Available Commands: / Flags: sections, each after one empty line
//
//   Use "zarn [command] --help" for more information about a command.
#pragma once

#include "cli/command.h"

#include <string>

namespace cli {

std::string helpText(Command& command);

// Ends with exactly one line end.
std::string usageText(Command& command);

// One line per flag, by long name: "  -t, --toggle   usage", the usage texts in one column three
// blanks after the longest left part. Empty when the set has no flag.
std::string flagTable(const FlagSet& flags);

} // namespace cli

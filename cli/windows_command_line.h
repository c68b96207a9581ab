// Windows hands a program one command line, and the program's C runtime splits it into
// arguments. These are both directions of that, as plain functions so that every system's unit
// tests check them: zarn splits its own command line, and builds its children's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli::windows {

// One argument quoted so that the runtime's splitting gives it back unchanged: untouched when
// it has no blank, tab, line end or double quote; otherwise in double quotes, with quotes
// escaped and the backslashes before a quote (or before the closing quote) doubled.
std::string quoteArgument(std::string_view arg);

// The command line for a program name and its arguments. The program name is split by other
// rules (no escapes), so it is only put in quotes when it holds a blank.
std::string commandLine(std::string_view program, const std::vector<std::string>& args);

// Splits a command line as the C runtime does: the program name up to the first blank or
// between quotes, then arguments separated by blanks and tabs, where quotes group, a
// backslash escapes a quote, and backslashes before a quote are halved.
std::vector<std::string> splitCommandLine(std::string_view line);

} // namespace cli::windows

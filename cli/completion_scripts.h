// The shell completion scripts that `completion bash|zsh|fish|powershell` prints.
//
// Each script is a fixed template for its shell with a few values filled in: the program's
// name (and the names formed from it), the name of the completion-request command the script
// runs, and the program's active-help variable. The scripts know nothing of the command tree:
// they pass the words typed so far to the request command and hand its reply to the shell.
#pragma once

#include <string>
#include <string_view>

namespace cli {

enum class Shell { bash, zsh, fish, powershell };

// The whole completion script for the shell; requests use "__complete", or
// "__completeNoDesc" when descriptions are not wanted.
std::string completionScript(Shell shell, std::string_view rootName, bool descriptions);

// The program's active-help variable: the upper-cased name with "_ACTIVE_HELP" appended, every
// character other than A-Z, 0-9 and "_" replaced by "_".
std::string activeHelpVariable(std::string_view rootName);

} // namespace cli

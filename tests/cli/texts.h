// zarn's help and usage texts as users see them, written out in full for the end-to-end tables.
#pragma once

#include "cmd/workspace.h"

#include <string>

namespace zarn::test::texts {

// Holds zarn's expected help and usage output as string constants and small builders. They are
// composed from shared pieces so that the root, leaf, completion and __complete texts keep one
// layout. Builders that take a name put it into the use line and the help-flag description.
// rootHelp is assembled on each call because it includes devtoolsUrl(). Constants that concatenate
// others, such as rootUsage, rely on the earlier inline definitions in this header being
// initialized first.
inline const std::string rootCommands =
    "Available Commands:\n"
    "  completion  Generate the autocompletion script for the specified shell\n"
    "  fetch       fetch all repository updates, utilising `git fetch`. `zarn fetch` also clones "
    "any new repositories you don't have on your system yet.\n"
    "  help        Help about any command\n"
    "  init        initialise a complete development environment in ~/Projects/vesk/\n"
    "  update      Update `zarn` to current master commit.\n";

// The closing line shared by usages that list subcommands, naming the command path plus [command].
inline const std::string rootClosing =
    "\nUse \"zarn [command] --help\" for more information about a command.\n";

// Flags are sorted with help before toggle and padded to the wider --toggle, which leaves three
// spaces after "--help".
inline const std::string rootUsage = "Usage:\n  zarn [command]\n\n" + rootCommands +
                                     "\nFlags:\n"
                                     "  -h, --help     help for zarn\n"
                                     "  -t, --toggle   Help message for toggle\n" +
                                     rootClosing;

// The root's usage as the help command prints it: the root was never run, so it has no help flag.
inline const std::string rootUsageWithoutHelpFlag = "Usage:\n  zarn [command]\n\n" + rootCommands +
                                                    "\nFlags:\n"
                                                    "  -t, --toggle   Help message for toggle\n" +
                                                    rootClosing;

// The root's first description line, the devtools URL on its own line, and a blank line come
// before the root usage.
inline std::string rootHelp() {
    return "zarn - vesK developer interface\n" + devtoolsUrl() + "\n\n" + rootUsage;
}

// The usage of a leaf whose only flag is help. The name fills both the use line and the flag text,
// so leafUsage("init") ends with "help for init\n".
inline std::string leafUsage(const std::string& name) {
    return "Usage:\n  zarn " + name + " [flags]\n\nFlags:\n  -h, --help   help for " + name + "\n";
}

// A leaf's help is its description, one blank line, then its usage.
inline const std::string initHelp =
    "initialise a complete development environment in ~/Projects/vesk/\n\n" + leafUsage("init");
inline const std::string fetchHelp =
    "fetch all repository updates, utilising `git fetch`. `zarn fetch` also clones any new "
    "repositories you don't have on your system yet.\n\n" +
    leafUsage("fetch");
inline const std::string updateHelp =
    "Update `zarn` to current master commit.\n\n" + leafUsage("update");

// The help command's use line shows both [command] and [flags], yet no subcommands are listed
// under it.
inline const std::string helpHelp = "Help provides help for any command in the application.\n"
                                    "Simply type zarn help [path to command] for full details.\n\n"
                                    "Usage:\n  zarn help [command] [flags]\n\n"
                                    "Flags:\n  -h, --help   help for help\n";

// Unlike the leaves, completion lists its four shell subcommands, pads them to the powershell
// name, and ends with a closing line that names its own path.
inline const std::string completionHelp =
    "Generate the autocompletion script for zarn for the specified shell.\n"
    "See each sub-command's help for details on how to use the generated script.\n\n"
    "Usage:\n  zarn completion [command]\n\n"
    "Available Commands:\n"
    "  bash        Generate the autocompletion script for bash\n"
    "  fish        Generate the autocompletion script for fish\n"
    "  powershell  Generate the autocompletion script for powershell\n"
    "  zsh         Generate the autocompletion script for zsh\n\n"
    "Flags:\n  -h, --help   help for completion\n\n"
    "Use \"zarn completion [command] --help\" for more information about a command.\n";

// Shared by the four script commands. --no-descriptions has no short name, so its row is indented
// past the short-name slot, and its length widens the column.
inline std::string scriptFlags(const std::string& shell) {
    return "Flags:\n  -h, --help              help for " + shell +
           "\n      --no-descriptions   disable completion descriptions\n";
}

// Unlike zsh, fish and powershell, the bash use line has no [flags]. bashHelp puts the description
// in front of it.
inline const std::string bashUsage = "Usage:\n  zarn completion bash\n\n" + scriptFlags("bash");

inline const std::string bashHelp =
    "Generate the autocompletion script for the bash shell.\n\n"
    "This script depends on the 'bash-completion' package.\n"
    "If it is not installed already, you can install it via your OS's package manager.\n\n"
    "To load completions in your current shell session:\n\n"
    "\tsource <(zarn completion bash)\n\n"
    "To load completions for every new session, execute once:\n\n"
    "#### Linux:\n\n"
    "\tzarn completion bash > /etc/bash_completion.d/zarn\n\n"
    "#### macOS:\n\n"
    "\tzarn completion bash > $(brew --prefix)/etc/bash_completion.d/zarn\n\n"
    "You will need to start a new shell for this setup to take effect.\n\n" +
    bashUsage;

inline const std::string zshHelp =
    "Generate the autocompletion script for the zsh shell.\n\n"
    "If shell completion is not already enabled in your environment you will need\n"
    "to enable it.  You can execute the following once:\n\n"
    "\techo \"autoload -U compinit; compinit\" >> ~/.zshrc\n\n"
    "To load completions in your current shell session:\n\n"
    "\tsource <(zarn completion zsh)\n\n"
    "To load completions for every new session, execute once:\n\n"
    "#### Linux:\n\n"
    "\tzarn completion zsh > \"${fpath[1]}/_zarn\"\n\n"
    "#### macOS:\n\n"
    "\tzarn completion zsh > $(brew --prefix)/share/zsh/site-functions/_zarn\n\n"
    "You will need to start a new shell for this setup to take effect.\n\n"
    "Usage:\n  zarn completion zsh [flags]\n\n" +
    scriptFlags("zsh");

inline const std::string fishHelp =
    "Generate the autocompletion script for the fish shell.\n\n"
    "To load completions in your current shell session:\n\n"
    "\tzarn completion fish | source\n\n"
    "To load completions for every new session, execute once:\n\n"
    "\tzarn completion fish > ~/.config/fish/completions/zarn.fish\n\n"
    "You will need to start a new shell for this setup to take effect.\n\n"
    "Usage:\n  zarn completion fish [flags]\n\n" +
    scriptFlags("fish");

inline const std::string powershellHelp =
    "Generate the autocompletion script for powershell.\n\n"
    "To load completions in your current shell session:\n\n"
    "\tzarn completion powershell | Out-String | Invoke-Expression\n\n"
    "To load completions for every new session, add the output of the above command\n"
    "to your powershell profile.\n\n"
    "Usage:\n  zarn completion powershell [flags]\n\n" +
    scriptFlags("powershell");

// __complete shows its aliases between the use line and the flags, with no description above.
inline const std::string completeUsage = "Usage:\n  zarn __complete [command-line]\n\n"
                                         "Aliases:\n  __complete, __completeNoDesc\n\n"
                                         "Flags:\n  -h, --help   help for __complete\n";

} // namespace zarn::test::texts

/*
 * Adds the completion side of a command tree: a "completion" command with one script subcommand
 * per shell, and a hidden request command whose action answers the shell's Tab press.
 * answerCompletion does the deciding: it finds the command named by all but the last word, works
 * out whether that last word is a flag's value, a flag name or an argument, and gathers candidates
 * from flags, subcommands and the command's completer. completeAction then filters them by the
 * description and active-help settings in the environment and writes one per line, then the
 * ":directive" line. attachCompletionRequest needs the command line's words, because the request
 * command stays attached only when those words select it.
 */
#include "cli/completion.h"

#include "cli/completion_scripts.h"
#include "cli/output.h"
#include "cli/text.h"

#include <algorithm>
#include <array>

namespace cli {
namespace {

constexpr std::string_view requestName = "__complete";
constexpr std::string_view requestNoDescriptionsName = "__completeNoDesc";
// Candidates starting with this marker are active-help messages, dropped when active help is
// switched off.
constexpr std::string_view activeHelpMarker = "_activeHelp_ ";

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Replaces every "{name}" in text with the program's name.
std::string withName(std::string_view text, std::string_view name) {
    constexpr std::string_view placeholder = "{name}";
    std::string out;
    out.reserve(text.size() + 4 * name.size());
    // Each pass copies the text up to the next placeholder, then the name, and drops the
    // placeholder; the tail after the last one is appended at the end. "{name} completion bash"
    // with "zarn" gives "zarn completion bash".
    for (std::size_t at; (at = text.find(placeholder)) != std::string_view::npos;) {
        out.append(text.substr(0, at)).append(name);
        text.remove_prefix(at + placeholder.size());
    }
    out.append(text);
    return out;
}

Completions noFileCompletions(Command&, std::span<const std::string>, std::string_view) {
    // For commands that have no argument candidates: an empty list, and NoFileComp so the shell
    // offers no file names either.
    return {{}, directiveNoFileComp};
}

// The subcommands of command offered for completion, in name order: the listed ones and the
// command's own help command.
void addSubcommandCandidates(Command& command, std::string_view word, Completions& out) {
    for (const Command* sub : command.sortedSubcommands()) {
        if (!sub->listed() && sub != command.helpCommand())
            continue;
        // The directive is set as soon as any subcommand is offerable, even if none matches the
        // typed prefix.
        out.directive = directiveNoFileComp;
        if (startsWith(sub->name(), word))
            out.candidates.push_back(std::string(sub->name()) + "\t" + sub->shortDescription);
    }
}

// A word that could be a flag waiting for its value: "--x..." or "-x..." (not "--").
bool looksLikeFlag(std::string_view word) {
    // The length checks keep out "-" and "--" on their own; "-x" counts, as does any longer "-..."
    // word.
    return (word.size() >= 3 && startsWith(word, "--")) ||
           (word.size() >= 2 && word[0] == '-' && word[1] != '-');
}

const Flag* findFlag(const Command& command, std::string_view name) {
    // A one-character name is taken as a shorthand: "-o" leaves "o" and is looked up by letter.
    if (name.size() == 1)
        return command.flags().lookupShort(name[0]);
    return command.flags().lookup(name);
}

Completions flagNameCompletions(const Command& command, std::string_view word) {
    Completions out;
    for (const Flag* flag : command.flags().sorted()) {
        // Flags already marked changed by parsing the command line are not offered again.
        if (flag->changed)
            continue;
        const std::string longForm = "--" + flag->name;
        if (startsWith(longForm, word))
            out.candidates.push_back(longForm + "\t" + flag->usage);
        if (flag->shorthand != 0) {
            const std::string shortForm = std::string("-") + flag->shorthand;
            if (startsWith(shortForm, word))
                out.candidates.push_back(shortForm + "\t" + flag->usage);
        }
    }
    out.directive = directiveNoFileComp;
    if (out.candidates.size() == 1 && out.candidates[0].ends_with('='))
        out.directive = directiveNoSpace;
    return out;
}

ActionResult completeAction(const Call& call) {
    Command& root = call.command.root();
    const Io& io = call.output.io();
    // call.args are the words after the request command's name; flag parsing is disabled for it,
    // so flags arrive untouched.
    const CompletionAnswer answer = answerCompletion(root, call.args);

    // A failure always goes to standard error; when BASH_COMP_DEBUG_FILE is set and non-empty it
    // is appended there first, and a failed append ends the run before the stderr line.
    if (answer.failure) {
        const std::string line = cat({"[Debug] [Error] ", *answer.failure, "\n"});
        const std::optional<std::string> debugFile = io.getEnv("BASH_COMP_DEBUG_FILE");
        if (debugFile && !debugFile->empty()) {
            const AppendResult appended = io.appendFile(*debugFile, line);
            if (appended.writeError) {
                call.output.write(Stream::err, cat({"Error: ", *appended.writeError, "\n"}));
                return {.failed = true};
            }
        }
        call.output.write(Stream::err, line);
    }

    // Calling the request by its no-descriptions alias turns descriptions off outright. Otherwise
    // the program's own variable wins, the CLICOMP one is read only when that is unset or empty,
    // and a value parseBool rejects keeps descriptions on. Example:
    // ZARN_COMPLETION_DESCRIPTIONS=false for the root "zarn".
    bool descriptions = call.calledAs != requestNoDescriptionsName;
    if (descriptions) {
        std::optional<std::string> setting =
            io.getEnv(variableName(root.name(), "COMPLETION_DESCRIPTIONS"));
        if (!setting || setting->empty())
            setting = io.getEnv(variableName(globalVariablePrefix, "COMPLETION_DESCRIPTIONS"));
        if (setting)
            descriptions = parseBool(*setting).value_or(true);
    }
    // Active help stays on unless either variable is exactly "0"; an unset variable compares
    // unequal to "0".
    const bool activeHelp = io.getEnv(variableName(globalVariablePrefix, "ACTIVE_HELP")) != "0" &&
                            io.getEnv(variableName(root.name(), "ACTIVE_HELP")) != "0";

    std::string reply;
    for (std::string_view candidate : answer.completions.candidates) {
        if (!activeHelp && startsWith(candidate, activeHelpMarker))
            continue;
        if (!descriptions)
            candidate = candidate.substr(0, candidate.find('\t'));
        // Each candidate is cut at its first newline and trimmed so it fills exactly one reply
        // line.
        candidate = trimSpace(candidate.substr(0, candidate.find('\n')));
        reply.append(candidate).append("\n");
    }
    // The directive is written in decimal, e.g. ":4" for NoFileComp or ":6" for NoSpace plus
    // NoFileComp; a failed answer still writes its empty list and ":0".
    reply.append(":").append(std::to_string(answer.completions.directive)).append("\n");
    call.output.write(Stream::out, reply);
    call.output.write(Stream::err, cat({"Completion ended with directive: ",
                                        directiveName(answer.completions.directive), "\n"}));
    // A completion failure does not fail the run; only a failed debug-file append does.
    return {};
}

Error requireOneWord(const Command&, std::span<const std::string> args) {
    // The request always carries at least the word being completed, possibly an empty one.
    if (args.empty())
        return "requires at least 1 arg(s), only received 0";
    return std::nullopt;
}

Error noArguments(const Command& command, std::span<const std::string> args) {
    // Script commands take no positional words; the first stray one is named in the error.
    if (!args.empty())
        return cat({"unknown command ", quote(args[0]), " for ", quote(command.commandPath())});
    return std::nullopt;
}

struct ScriptCommand {
    Shell shell;
    std::string_view name;
    std::string_view longDescription;
};

// Each entry becomes one subcommand of "completion"; "{name}" in its long description is replaced
// by the root's name.
constexpr std::array<ScriptCommand, 4> scriptCommands = {{
    {Shell::bash, "bash",
     "Generate the autocompletion script for the bash shell.\n\n"
     "This script depends on the 'bash-completion' package.\n"
     "If it is not installed already, you can install it via your OS's package manager.\n\n"
     "To load completions in your current shell session:\n\n"
     "\tsource <({name} completion bash)\n\n"
     "To load completions for every new session, execute once:\n\n"
     "#### Linux:\n\n"
     "\t{name} completion bash > /etc/bash_completion.d/{name}\n\n"
     "#### macOS:\n\n"
     "\t{name} completion bash > $(brew --prefix)/etc/bash_completion.d/{name}\n\n"
     "You will need to start a new shell for this setup to take effect.\n"},
    {Shell::zsh, "zsh",
     "Generate the autocompletion script for the zsh shell.\n\n"
     "If shell completion is not already enabled in your environment you will need\n"
     "to enable it.  You can execute the following once:\n\n"
     "\techo \"autoload -U compinit; compinit\" >> ~/.zshrc\n\n"
     "To load completions in your current shell session:\n\n"
     "\tsource <({name} completion zsh)\n\n"
     "To load completions for every new session, execute once:\n\n"
     "#### Linux:\n\n"
     "\t{name} completion zsh > \"${fpath[1]}/_{name}\"\n\n"
     "#### macOS:\n\n"
     "\t{name} completion zsh > $(brew --prefix)/share/zsh/site-functions/_{name}\n\n"
     "You will need to start a new shell for this setup to take effect.\n"},
    {Shell::fish, "fish",
     "Generate the autocompletion script for the fish shell.\n\n"
     "To load completions in your current shell session:\n\n"
     "\t{name} completion fish | source\n\n"
     "To load completions for every new session, execute once:\n\n"
     "\t{name} completion fish > ~/.config/fish/completions/{name}.fish\n\n"
     "You will need to start a new shell for this setup to take effect.\n"},
    {Shell::powershell, "powershell",
     "Generate the autocompletion script for powershell.\n\n"
     "To load completions in your current shell session:\n\n"
     "\t{name} completion powershell | Out-String | Invoke-Expression\n\n"
     "To load completions for every new session, add the output of the above command\n"
     "to your powershell profile.\n"},
}};

} // namespace

std::string variableName(std::string_view prefix, std::string_view suffix) {
    std::string name;
    name.reserve(prefix.size() + 1 + suffix.size());
    name.append(prefix).append("_").append(suffix);
    // Example: ("zarn-cli", "active_help") gives "ZARN_CLI_ACTIVE_HELP".
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            c = '_';
    }
    return name;
}

std::string directiveName(unsigned directive) {
    // Only bits 0 to 5 have names; any value from 64 up gets this error text instead of a list.
    if (directive >= 64)
        return "ERROR: unexpected ShellCompDirective value: " + std::to_string(directive);
    static constexpr std::string_view names[] = {
        "ShellCompDirectiveError",      "ShellCompDirectiveNoSpace",
        "ShellCompDirectiveNoFileComp", "ShellCompDirectiveFilterFileExt",
        "ShellCompDirectiveFilterDirs", "ShellCompDirectiveKeepOrder",
    };
    std::string out;
    // Set bits are named from low to high: 6 gives "ShellCompDirectiveNoSpace,
    // ShellCompDirectiveNoFileComp".
    for (unsigned bit = 0; bit < 6; ++bit) {
        if (!(directive & (1u << bit)))
            continue;
        if (!out.empty())
            out += ", ";
        out += names[bit];
    }
    return out.empty() ? "ShellCompDirectiveDefault" : out;
}

void attachCompletionRequest(Command& root, std::span<const std::string> args) {
    // Attached before the search so that findCommand can select it by name or alias; hidden keeps
    // it out of lists, suggestions and completions.
    Command& request = root.addOwnedCommand(std::make_unique<Command>(CommandRecord{
        .use = std::string(requestName) + " [command-line]",
        .shortDescription = "Request shell completion choices for the specified command-line",
        .longDescription = std::string(requestName) +
                           " is a special command that is used by the shell completion logic\n"
                           "to request completion choices for the specified command-line.",
        .aliases = {std::string(requestNoDescriptionsName)},
        .action = completeAction,
        .validator = requireOneWord,
        .hidden = true,
        .flagsOutOfUseLine = true,
        .flagParsingDisabled = true,
        .machineOutput = true,
    }));
    const SearchResult found = findCommand(root, args);
    // Detached again when the words select anything else or fail; the object itself stays in
    // root's owned list.
    if (found.error || found.command != &request)
        root.removeCommand(request);
}

void ensureCompletionCommand(Command& root) {
    // A command already named or aliased "completion" wins, and nothing is added.
    for (const Command* sub : root.subcommands())
        if (sub->name() == "completion" || sub->hasAlias("completion"))
            return;
    const std::string_view rootName = root.name();
    Command& completion = root.addOwnedCommand(std::make_unique<Command>(CommandRecord{
        .use = "completion",
        .shortDescription = "Generate the autocompletion script for the specified shell",
        .longDescription = withName("Generate the autocompletion script for {name} for the "
                                    "specified shell.\nSee each sub-command's help for details on "
                                    "how to use the generated script.\n",
                                    rootName),
        .completer = noFileCompletions,
    }));
    for (const ScriptCommand& script : scriptCommands) {
        // Each script command's action captures its shell by value.
        const Shell shell = script.shell;
        Command& command = completion.addOwnedCommand(std::make_unique<Command>(CommandRecord{
            .use = std::string(script.name),
            .shortDescription = cat({"Generate the autocompletion script for ", script.name}),
            .longDescription = withName(script.longDescription, rootName),
            .action = [shell](const Call& call) -> ActionResult {
                // Read when the action runs, after parsing; descriptions go into the script unless
                // --no-descriptions is true.
                const Flag* off = call.command.flags().lookup("no-descriptions");
                const std::string text =
                    completionScript(shell, call.command.root().name(), !(off && off->isTrue()));
                // A failed write becomes the run error.
                return {call.output.write(Stream::out, text)};
            },
            .validator = noArguments,
            .completer = noFileCompletions,
            .flagsOutOfUseLine = shell == Shell::bash,
            .machineOutput = true,
        }));
        // Flags are not part of the record, so the flag is added once the command exists.
        command.flags().addBool("no-descriptions", 0, "disable completion descriptions");
    }
}

Completions completeHelpTopics(Command& help, std::span<const std::string> args,
                               std::string_view word) {
    // Whatever the words, no file name is a help topic.
    Completions out{{}, directiveNoFileComp};
    // The words after "help" name a command, and its subcommands are the topics offered; a failed
    // search leaves only the NoFileComp directive.
    const SearchResult found = findCommand(help.root(), args);
    if (!found.error)
        addSubcommandCandidates(*found.command, word, out);
    return out;
}

CompletionAnswer answerCompletion(Command& root, std::span<const std::string> words) {
    // All words but the last select the command and the last one is being completed; with no words
    // at all, the search starts from the root with an empty typed word.
    const std::span<const std::string> before = words.first(words.empty() ? 0 : words.size() - 1);
    const std::string typed = words.empty() ? std::string() : words.back();

    const SearchResult found = findCommand(root, before);
    if (found.error)
        return {{}, cat({"unable to find a command for arguments: ", plainWords(before)})};
    Command& command = *found.command;
    // Added here so that -h and --help are parsed and offered like any other flag.
    command.ensureHelpFlag();

    // Is a flag's value being completed? "--flag=<word>", "-f=<word>", or "--flag <word>".
    std::vector<std::string> rest = found.words;
    std::string word = typed;
    std::string flagName;
    bool valueOfFlag = false;
    Error unknownFlag;
    const bool dashWord = startsWith(typed, "-");
    const std::size_t eq = typed.find('=');
    // A dash word without "=" skips this block: it is a flag name still being typed.
    if (!dashWord || eq != std::string::npos) {
        const bool withEqual = dashWord;
        if (withEqual) {
            // "--out=x" gives "out" and "-o=x" gives the letter just before "="; the word to
            // complete becomes "x".
            flagName = startsWith(typed, "--") ? typed.substr(2, eq - 2) : typed.substr(eq - 1, 1);
            word = typed.substr(eq + 1);
        }
        bool setAside = false;
        // A plain word right after "--out" or "-o" among the leftover words may be that flag's
        // value; for a short group such as "-abo" the last letter is used.
        if (flagName.empty() && !rest.empty()) {
            const std::string& previous = rest.back();
            if (looksLikeFlag(previous) && previous.find('=') == std::string::npos) {
                flagName = startsWith(previous, "--") ? previous.substr(2)
                                                      : previous.substr(previous.size() - 1);
                setAside = true;
            }
        }
        // A boolean given alone takes no value, so its word stays among the flags.
        if (!flagName.empty()) {
            const Flag* flag = findFlag(command, flagName);
            // The error is kept, not returned, until it is known whether flags are still open;
            // completion goes on with the whole typed word.
            if (!flag) {
                unknownFlag = cat(
                    {"Subcommand '", command.name(), "' does not support flag '", flagName, "'"});
                word = typed;
            } else if (withEqual || flag->noValueDefault.empty()) {
                valueOfFlag = true;
                if (setAside)
                    rest.pop_back();
            }
        }
    }

    // A "--" already on the command line ends the flags: then even a dash word is an argument.
    std::vector<std::string> withEnd = rest;
    withEnd.push_back("--");
    // If the words hold no "--", the appended one is consumed as the end of flags and the count
    // matches; if they already hold one, the extra "--" becomes positional and the count grows, so
    // flagsOpen means no "--" has been seen.
    const std::size_t countWithEnd = parseFlags(command.flags(), withEnd).positional.size();
    ParseResult parsed = parseFlags(command.flags(), rest);
    if (parsed.error)
        return {
            {},
            cat({"Error while parsing flags from args ", plainWords(rest), ": ", *parsed.error})};
    const bool flagsOpen = countWithEnd <= parsed.positional.size();
    if (unknownFlag && flagsOpen)
        return {{}, unknownFlag};

    // Asking for help ends the command line: nothing more to offer.
    const Flag* help = command.flags().lookup("help");
    // --help parsed from the command line means nothing more is offered, and no files either.
    if (help && help->changed)
        return {{{}, directiveNoFileComp}, std::nullopt};

    // Flag names are offered only for a dash word that is no flag's value, carries no "=", and
    // comes while flags are open.
    if (!valueOfFlag && startsWith(word, "-") && word.find('=') == std::string::npos && flagsOpen)
        return {flagNameCompletions(command, word), std::nullopt};

    // No flag of this layer's kinds offers values: the shell falls back to file names.
    Completions out;
    // A flag's value gets no candidates and directive 0, leaving the shell to its default
    // file-name completion.
    if (valueOfFlag)
        return {out, std::nullopt};
    // Subcommand names fit only where no positional word and no flag of the command came first.
    const auto& flags = command.flags().all();
    const bool localFlagGiven =
        std::any_of(flags.begin(), flags.end(), [](const auto& f) { return f->changed; });
    // Flags marked changed by the parse count as given; any of them, or any positional word, rules
    // subcommand names out.
    if (parsed.positional.empty() && !localFlagGiven)
        addSubcommandCandidates(command, word, out);
    if (command.completer) {
        Completions more = command.completer(command, parsed.positional, word);
        out.candidates.insert(out.candidates.end(), more.candidates.begin(), more.candidates.end());
        // The completer's directive replaces the one set for subcommand candidates, while its
        // candidates are appended after them.
        out.directive = more.directive;
    }
    return {out, std::nullopt};
}

} // namespace cli

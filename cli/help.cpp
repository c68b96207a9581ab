/*
 * Renders help and usage text from a Command. helpText puts the trimmed description before
 * usageText, which emits the use lines, aliases, subcommand column, flag table and closing hint in
 * that order. flagTable lays each flag out as a left part and a usage part, padding every left
 * part to one shared width. unquoteUsage supplies the value name shown after a flag's names.
 */
#include "cli/help.h"

#include "cli/text.h"

#include <algorithm>

namespace cli {
namespace {

std::string useLine(const Command& command) {
    std::string line;
    // A subcommand's line starts with its parent's full path, so "init" under "zarn" reads "zarn
    // init".
    if (command.parent())
        line = command.parent()->commandPath() + " ";
    line += command.use;
    // " [flags]" is added only when the command has flags, has not opted out, and its use text
    // does not already contain it.
    if (!command.flagsOutOfUseLine && !command.flags().empty() &&
        line.find("[flags]") == std::string::npos)
        line += " [flags]";
    return line;
}

bool hasListedSubcommand(const Command& command) {
    const auto& subs = command.subcommands();
    return std::any_of(subs.begin(), subs.end(), [](const Command* c) { return c->listed(); });
}

// Splits a usage text into the value name between its first two backquotes (the backquotes
// removed, the name kept in the text) and the text; without a pair, the name comes from the kind.
std::pair<std::string, std::string> unquoteUsage(const Flag& flag) {
    const std::string& usage = flag.usage;
    const std::size_t open = usage.find('`');
    if (open != std::string::npos) {
        const std::size_t close = usage.find('`', open + 1);
        if (close != std::string::npos) {
            // Example: usage "read from `file` now" gives the name "file" and the text "read from
            // file now". A single backquote with no partner leaves the usage unchanged.
            std::string name = usage.substr(open + 1, close - open - 1);
            return {name, usage.substr(0, open) + name + usage.substr(close + 1)};
        }
    }
    return {std::string(flag.value->valueName()), usage};
}

} // namespace

std::string flagTable(const FlagSet& flags) {
    struct Line {
        std::string left;
        std::string right;
    };
    std::vector<Line> lines;
    std::size_t width = 0;
    for (const Flag* flag : flags.sorted()) {
        Line line;
        if (flag->shorthand != 0)
            line.left = std::string("  -") + flag->shorthand + ", --" + flag->name;
        else
            line.left = "      --" + flag->name;
        auto [valueName, usage] = unquoteUsage(*flag);
        if (!valueName.empty())
            line.left += " " + valueName;
        // Booleans, whose noValueDefault is "true", show nothing here; any other no-value default
        // is shown as "[=value]".
        if (!flag->noValueDefault.empty() && flag->noValueDefault != "true")
            line.left += "[=" + flag->noValueDefault + "]";
        line.right = std::move(usage);
        // The value's kind decides what counts as zero; for a boolean, an empty or "false" default
        // is left out.
        if (!flag->value->isZero(flag->defaultText))
            line.right += " (default " + flag->defaultText + ")";
        // Example: left parts of 10 and 14 bytes give width 15; the padding below adds width + 2 -
        // size, so they get 7 and 3 blanks and both usage texts start at column 17.
        width = std::max(width, line.left.size() + 1);
        lines.push_back(std::move(line));
    }
    // A line end inside a usage text continues on a new line indented by width + 2 blanks, under
    // the usage column.
    std::string continuation(width + 3, ' ');
    continuation[0] = '\n';
    std::string out;
    for (const Line& line : lines) {
        out += line.left;
        out.append(width + 2 - line.left.size(), ' ');
        for (char c : line.right) {
            if (c == '\n')
                out += continuation;
            else
                out += c;
        }
        out += '\n';
    }
    return out;
}

std::string usageText(Command& command) {
    std::string out = "Usage:";
    const bool listsCommands = hasListedSubcommand(command);
    if (command.runnable())
        out.append("\n  ").append(useLine(command));
    if (listsCommands)
        out += "\n  " + command.commandPath() + " [command]";
    if (!command.aliases.empty()) {
        out += "\n\nAliases:\n  ";
        out += command.name();
        for (const std::string& alias : command.aliases)
            out += ", " + alias;
    }
    if (listsCommands) {
        out += "\n\nAvailable Commands:";
        const std::size_t width = command.nameColumnWidth();
        for (const Command* sub : command.sortedSubcommands()) {
            // The help command is listed even when it is not marked listed.
            if (!sub->listed() && sub->name() != "help")
                continue;
            out += "\n  ";
            out += sub->name();
            // The guard keeps a name longer than the column from underflowing the count; such a
            // name gets only the one space after it.
            out.append(width > sub->name().size() ? width - sub->name().size() : 0, ' ');
            out += ' ';
            out += sub->shortDescription;
        }
    }
    if (!command.flags().empty()) {
        out += "\n\nFlags:\n";
        // The table's trailing line end is trimmed here so that the final '\n' gives the block
        // exactly one.
        out += trimRightSpace(flagTable(command.flags()));
    }
    if (listsCommands)
        out += "\n\nUse \"" + command.commandPath() +
               " [command] --help\" for more information about a command.";
    out += '\n';
    return out;
}

std::string helpText(Command& command) {
    std::string out;
    const std::string_view description = trimRightSpace(
        command.longDescription.empty() ? command.shortDescription : command.longDescription);
    if (!description.empty()) {
        out += description;
        out += "\n\n";
    }
    // A command with neither an action nor subcommands gets its description alone, with no usage
    // block.
    if (command.runnable() || !command.subcommands().empty())
        out += usageText(command);
    return out;
}

} // namespace cli

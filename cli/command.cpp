/*
 * Implements the command tree: names and paths derived from use lines, parent links kept by
 * attaching and detaching, ownership of generated subcommands, and the search from the root down
 * to the command the words name. The search repeats two scans that must agree, firstCandidate and
 * withoutFirst, both skipping flag values by asking the current command's flag set which flags
 * need one. Each matched name is removed from the words and the search goes on from that
 * subcommand. A root left with an unmatched word gets an "unknown command" error whose suggestions
 * come from editDistance.
 */
#include "cli/command.h"

#include "cli/text.h"

#include <algorithm>

namespace cli {

Command::Command(CommandRecord record) : CommandRecord(std::move(record)) {}

std::string_view Command::name() const {
    const std::string_view u = use;
    // With no blank, find gives npos and substr keeps the whole use line, so "init [dir]" and
    // "init" both give "init".
    return u.substr(0, u.find(' '));
}

std::string Command::commandPath() const {
    // The root's path is its bare name; each level below appends a blank and its own name, e.g.
    // "zarn", then "zarn completion", then "zarn completion bash".
    if (!parent_)
        return std::string(name());
    std::string path = parent_->commandPath();
    path += ' ';
    path += name();
    return path;
}

bool Command::hasAlias(std::string_view word) const {
    return std::find(aliases.begin(), aliases.end(), word) != aliases.end();
}

Command& Command::root() {
    Command* c = this;
    while (c->parent_)
        c = c->parent_;
    return *c;
}

// Sorting is lazy, done at most once between attaches, and in place, so subcommands() also returns
// name order afterwards; stable_sort keeps attachment order among equal names.
const std::vector<Command*>& Command::sortedSubcommands() {
    if (!sorted_) {
        std::stable_sort(subcommands_.begin(), subcommands_.end(),
                         [](const Command* a, const Command* b) { return a->name() < b->name(); });
        sorted_ = true;
    }
    return subcommands_;
}

void Command::addCommand(Command& sub) {
    sub.parent_ = this;
    subcommands_.push_back(&sub);
    // On attach the maximum can only grow; removal is what has to recompute it.
    longestName_ = std::max(longestName_, sub.name().size());
    sorted_ = false;
}

void Command::removeCommand(Command& sub) {
    const auto it = std::find(subcommands_.begin(), subcommands_.end(), &sub);
    // A command not attached here is ignored and its parent link is left as it was.
    if (it == subcommands_.end())
        return;
    subcommands_.erase(it);
    sub.parent_ = nullptr;
    // Recomputed from the remaining subcommands; with none left it stays 0, and nameColumnWidth
    // falls back to 11.
    longestName_ = 0;
    for (const Command* c : subcommands_)
        longestName_ = std::max(longestName_, c->name().size());
}

Command& Command::addOwnedCommand(std::unique_ptr<Command> sub) {
    // owned_ holds the object for as long as this command lives, so the raw pointer pushed by
    // addCommand stays valid.
    owned_.push_back(std::move(sub));
    addCommand(*owned_.back());
    return *owned_.back();
}

void Command::ensureHelpFlag() {
    if (flags_.lookup("help"))
        return;
    const std::string_view n = name();
    // An empty name gives "help for this command".
    flags_.addBool("help", 'h', cat({"help for ", n.empty() ? "this command" : n}));
}

bool Command::listed() const {
    // A command hidden itself, or serving as its parent's help command, is never listed, whatever
    // its subcommands.
    if (hidden || (parent_ && parent_->helpCommand_ == this))
        return false;
    if (runnable())
        return true;
    // A command without an action is listed only through a listed descendant, checked recursively
    // down the tree.
    return std::any_of(subcommands_.begin(), subcommands_.end(),
                       [](const Command* c) { return c->listed(); });
}

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

// Whether a flag word is taken, during the search, as a flag followed by its value: a long form
// or a two-character short form without "=", naming no flag that can stand alone.
bool takesNextWord(const FlagSet& flags, std::string_view word) {
    // "--out=x" or "-o=x" carries its value in the same word, so the next word is free.
    if (contains(word, '='))
        return false;
    if (startsWith(word, "--")) {
        const Flag* flag = flags.lookup(word.substr(2));
        // Unknown flags are also assumed to take a value; only a known flag with a no-value
        // default (a boolean) stands alone.
        return !flag || flag->noValueDefault.empty();
    }
    // Only "-x" exactly; grouped or glued forms such as "-ab" or "-ox" take nothing from the next
    // word.
    if (word.size() == 2 && word[0] == '-') {
        const Flag* flag = flags.lookupShort(word[1]);
        return !flag || flag->noValueDefault.empty();
    }
    return false;
}

// The first word that may name a subcommand: not a flag, not a flag's value, not after "--".
std::optional<std::string> firstCandidate(const FlagSet& flags,
                                          std::span<const std::string> words) {
    for (std::size_t i = 0; i < words.size();) {
        const std::string& word = words[i++];
        if (word == "--")
            break;
        if (takesNextWord(flags, word)) {
            // With at most one word after the flag, that word is its value and nothing is left:
            // ["--out", "x"] gives no candidate, ["--out", "x", "init"] skips "x" and returns
            // "init".
            if (words.size() - i <= 1)
                break;
            ++i;
            continue;
        }
        // Empty words are passed over.
        if (!word.empty() && word[0] != '-')
            return word;
    }
    return std::nullopt;
}

// The words without the first occurrence of name, found by the same scan.
std::vector<std::string> withoutFirst(const FlagSet& flags, std::span<const std::string> words,
                                      std::string_view name) {
    std::vector<std::string> out(words.begin(), words.end());
    // out stays a full copy and only the matched word is erased, so the flag words and their
    // values keep their places.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--")
            break;
        if (takesNextWord(flags, word)) {
            // Together with the loop's own increment this skips the flag's value.
            ++i;
            continue;
        }
        if (!startsWith(word, "-") && word == name) {
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    return out;
}

} // namespace

SearchResult findCommand(Command& root, std::span<const std::string> words) {
    SearchResult result;
    Command* current = &root;
    std::vector<std::string> rest(words.begin(), words.end());
    for (;;) {
        const std::optional<std::string> candidate = firstCandidate(current->flags(), rest);
        if (!candidate)
            break;
        Command* next = nullptr;
        // Within each subcommand the name is tried before the aliases, and the first match in list
        // order wins.
        for (Command* sub : current->subcommands())
            if (sub->name() == *candidate || sub->hasAlias(*candidate)) {
                next = sub;
                break;
            }
        if (!next)
            break;
        rest = withoutFirst(current->flags(), rest, *candidate);
        // calledAs ends as the last word matched, so an alias shows up here as typed.
        result.calledAs = *candidate;
        current = next;
    }
    result.command = current;
    // Only a search stopped at the root itself, with subcommands and no validator, reports an
    // unknown word; a deeper command's leftover words go to its validator and action.
    if (!current->validator && !current->parent() && !current->subcommands().empty()) {
        if (const std::optional<std::string> word = firstCandidate(current->flags(), rest))
            result.error = cat({"unknown command ", quote(*word), " for ",
                                quote(current->commandPath()), suggestionBlock(*current, *word)});
    }
    result.words = std::move(rest);
    return result;
}

std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // A single row is kept: diagonal holds the previous row's value at j-1 before it is
        // overwritten. Example: "init" against "int" gives 1.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] =
                std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string suggestionBlock(const Command& command, std::string_view word) {
    // Matching ignores ASCII case but the names are shown as declared; a name already collected is
    // not added twice.
    const std::string typed = toLowerAscii(word);
    std::vector<std::string_view> names;
    for (const Command* sub : command.subcommands()) {
        if (!sub->listed())
            continue;
        const std::string name = toLowerAscii(sub->name());
        // A prefix also counts however far off it is, so "comp" suggests "completion".
        const bool close = editDistance(typed, name) <= 2 || startsWith(name, typed);
        if (close && std::find(names.begin(), names.end(), sub->name()) == names.end())
            names.push_back(sub->name());
    }
    if (names.empty())
        return {};
    std::string block = "\n\nDid you mean this?\n";
    for (std::string_view name : names)
        block.append("\t").append(name).append("\n");
    return block;
}

} // namespace cli

/*
 * Implements boolean flag values, registering and looking up flags in a set, and the single pass
 * over a command's words. parseFlags sorts each word into positional or flag. It sends long forms
 * to parseLong and short groups to parseShortGroup. Both resolve a Flag through the set's linear
 * lookups and store the value through setFlag, which runs the value's conversion and marks the
 * flag changed.
 */
#include "cli/flags.h"

#include "cli/text.h"

#include <algorithm>

namespace cli {

std::optional<bool> parseBool(std::string_view text) {
    if (text == "1" || text == "t" || text == "T" || text == "TRUE" || text == "true" ||
        text == "True")
        return true;
    if (text == "0" || text == "f" || text == "F" || text == "FALSE" || text == "false" ||
        text == "False")
        return false;
    return std::nullopt;
}

Error BoolValue::set(std::string_view text) {
    const std::optional<bool> parsed = parseBool(text);
    if (!parsed)
        return cat({"parseBool: parsing ", quote(text), ": invalid syntax"});
    value = *parsed;
    return std::nullopt;
}

bool BoolValue::isZero(std::string_view defaultText) const {
    return defaultText.empty() || defaultText == "false";
}

std::string Flag::label() const {
    if (shorthand != 0)
        return std::string("-") + shorthand + ", --" + name;
    return "--" + name;
}

bool Flag::isTrue() const {
    const auto* b = dynamic_cast<const BoolValue*>(value.get());
    return b && b->get();
}

Flag& FlagSet::addBool(std::string name, char shorthand, std::string usage) {
    auto flag = std::make_unique<Flag>();
    flag->name = std::move(name);
    // A short name already taken makes the new flag long-only, so lookupShort keeps finding the
    // flag that claimed it first; long names are not checked, and with a duplicate, lookup returns
    // the earlier one.
    flag->shorthand = shorthand != 0 && !lookupShort(shorthand) ? shorthand : 0;
    flag->usage = std::move(usage);
    // "false" is what BoolValue::isZero treats as zero, so help prints no default, and "true" is
    // what a bare "--x" or "-x" sets.
    flag->defaultText = "false";
    flag->noValueDefault = "true";
    flag->value = std::make_unique<BoolValue>();
    flags.push_back(std::move(flag));
    return *flags.back();
}

Flag* FlagSet::lookup(std::string_view name) const {
    for (const auto& flag : flags)
        if (flag->name == name)
            return flag.get();
    return nullptr;
}

Flag* FlagSet::lookupShort(char shorthand) const {
    // The shorthand != 0 test keeps a query for 0 from matching every long-only flag.
    for (const auto& flag : flags)
        if (flag->shorthand != 0 && flag->shorthand == shorthand)
            return flag.get();
    return nullptr;
}

std::vector<const Flag*> FlagSet::sorted() const {
    std::vector<const Flag*> out;
    out.reserve(flags.size());
    for (const auto& flag : flags)
        out.push_back(flag.get());
    std::sort(out.begin(), out.end(),
              [](const Flag* a, const Flag* b) { return a->name < b->name; });
    return out;
}

namespace {

Error setFlag(Flag& flag, std::string_view text) {
    if (Error err = flag.value->set(text))
        return cat(
            {"invalid argument ", quote(text), " for ", quote(flag.label()), " flag: ", *err});
    // changed is set only after the conversion succeeded; a rejected text leaves it as it was.
    flag.changed = true;
    return std::nullopt;
}

Error parseLong(FlagSet& flags, std::string_view word) {
    // parseFlags sends only words starting with "--" that are not "--" itself, so rest has at
    // least one byte and rest[0] is in range.
    const std::string_view rest = word.substr(2);
    if (rest[0] == '-' || rest[0] == '=')
        return cat({"bad flag syntax: ", word});
    const std::size_t eq = rest.find('=');
    const std::string_view name = rest.substr(0, eq);
    Flag* flag = flags.lookup(name);
    if (!flag)
        return cat({"unknown flag: --", name});
    // Without "=" the flag takes its noValueDefault; "--toggle=" passes the empty text, which
    // parseBool rejects.
    return setFlag(*flag, eq == std::string_view::npos ? std::string_view(flag->noValueDefault)
                                                       : rest.substr(eq + 1));
}

Error parseShortGroup(FlagSet& flags, std::string_view group) {
    while (!group.empty()) {
        Flag* flag = flags.lookupShort(group[0]);
        if (!flag)
            return cat({"unknown shorthand flag: ", quoteChar(static_cast<unsigned char>(group[0])),
                        " in -", group});
        std::string_view value = flag->noValueDefault;
        // "=" needs a value after it. "-t=0" gives t the text "0" and ends the group. "-t=" has
        // size 2, so t takes its no-value default and the loop then looks up "=" as a shorthand.
        if (group.size() > 2 && group[1] == '=') {
            value = group.substr(2);
            group = {};
        } else {
            group.remove_prefix(1);
        }
        if (Error err = setFlag(*flag, value))
            return err;
    }
    return std::nullopt;
}

} // namespace

ParseResult parseFlags(FlagSet& flags, std::span<const std::string> words) {
    ParseResult result;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Words shorter than two bytes, such as "" and "-", are positional, as is any word not
        // starting with "-".
        if (word.size() < 2 || word[0] != '-') {
            result.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            // Every word after "--" becomes positional unparsed; "--" itself is dropped.
            result.positional.insert(result.positional.end(), words.begin() + i + 1, words.end());
            break;
        }
        result.error = word[1] == '-' ? parseLong(flags, word)
                                      : parseShortGroup(flags, std::string_view(word).substr(1));
        // Stopping at the first error leaves positional holding only the words seen before the bad
        // one.
        if (result.error)
            break;
    }
    return result;
}

} // namespace cli

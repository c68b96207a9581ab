// Flags of one command and the parser for a command's words.
//
// A flag set holds a command's own flags. Parsing goes through the words once, in mixed mode:
// flags and positional words may come in any order, "--" ends the flags, and the first error
// ends the parse. Errors come back as values, never printed here.
//
//   --toggle  --toggle=false  -t  -th  -t=0     flags (the last value given wins)
//   init  ""  -                                 positional words
//   -- --toggle                                 "--" ends the flags; --toggle is positional
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

using Error = std::optional<std::string>;

// The typed value behind a flag. Only booleans exist today; another kind of flag is one more
// subclass, with its own value name and zero value for help.
class FlagValue {
public:
    virtual ~FlagValue() = default;
    // Converts and stores the text; on failure returns the conversion's message.
    virtual Error set(std::string_view text) = 0;
    // The name shown after the flag in help; empty for a boolean.
    virtual std::string_view valueName() const = 0;
    // Whether a default text is this kind's zero value, which help leaves unmentioned.
    virtual bool isZero(std::string_view defaultText) const = 0;
};

class BoolValue final : public FlagValue {
public:
    Error set(std::string_view text) override;
    std::string_view valueName() const override { return {}; }
    bool isZero(std::string_view defaultText) const override;
    bool get() const { return value; }

private:
    bool value = false;
};

// The boolean texts: "1", "t", "T", "TRUE", "true", "True" and their false counterparts.
std::optional<bool> parseBool(std::string_view text);

struct Flag {
    std::string name;   // long name, matched exactly
    char shorthand = 0; // short name, or 0 for none
    std::string usage;
    std::string defaultText;
    // The value taken when the flag is given without "="; every boolean has one.
    std::string noValueDefault;
    bool changed = false; // given on the command line
    std::unique_ptr<FlagValue> value;

    // "-t, --toggle", or "--name" without a short name: how error messages name the flag.
    std::string label() const;
    // The value as a boolean; false for a flag of another kind.
    bool isTrue() const;
};

class FlagSet {
public:
    // Adds a boolean flag, default false. A short name that is already taken is left out.
    Flag& addBool(std::string name, char shorthand, std::string usage);

    Flag* lookup(std::string_view name) const;
    Flag* lookupShort(char shorthand) const;

    // In the order in which they were added.
    const std::vector<std::unique_ptr<Flag>>& all() const { return flags; }
    // By long name, ascending bytes.
    std::vector<const Flag*> sorted() const;
    bool empty() const { return flags.empty(); }

private:
    std::vector<std::unique_ptr<Flag>> flags;
};

struct ParseResult {
    std::vector<std::string> positional; // collected up to the error, if any
    Error error;
};

ParseResult parseFlags(FlagSet& flags, std::span<const std::string> words);

} // namespace cli

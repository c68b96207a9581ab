/*
 * Builds a shell's completion script by taking the embedded template for that shell and
 * substituting its placeholders. completionScript derives the four values from the root name and
 * the descriptions switch, then hands them with the template to fill. fill scans the template
 * once, left to right, and never rescans text it has already substituted.
 */
#include "cli/completion_scripts.h"

#include <array>
#include <span>

// The templates, embedded from cli/scripts at build time.
namespace cli::completion_templates {
extern const std::string_view bash;
extern const std::string_view zsh;
extern const std::string_view fish;
extern const std::string_view powershell;
} // namespace cli::completion_templates

namespace cli {

namespace {

std::string_view templateFor(Shell shell) {
    switch (shell) {
    case Shell::bash:
        return completion_templates::bash;
    case Shell::zsh:
        return completion_templates::zsh;
    case Shell::fish:
        return completion_templates::fish;
    case Shell::powershell:
        return completion_templates::powershell;
    }
    // An enum value outside the four cases yields an empty view, so fill returns an empty script.
    return {};
}

struct Placeholder {
    std::string_view key;
    std::string_view value;
};

// Replaces every placeholder in one pass over the template; an "@" that starts no placeholder
// is shell syntax and stays as it is.
std::string fill(std::string_view text, std::span<const Placeholder> placeholders) {
    std::string out;
    // The extra 1024 bytes are headroom for values longer than their keys; a larger result still
    // grows as usual.
    out.reserve(text.size() + 1024);
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = text.find('@', pos);
        if (at == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, at - pos));
        const std::string_view rest = text.substr(at);
        pos = at + 1;
        bool replaced = false;
        // Keys are tried in array order and the first one that matches wins; pos then jumps past
        // the key in the template, so a value that itself contains "@" is never expanded again.
        for (const Placeholder& p : placeholders) {
            if (rest.starts_with(p.key)) {
                out.append(p.value);
                pos = at + p.key.size();
                replaced = true;
                break;
            }
        }
        // No key matched: the "@" is copied and scanning resumes one byte later, so "@@NAME@"
        // becomes "@" followed by the name.
        if (!replaced) {
            out.push_back('@');
        }
    }
}

} // namespace

std::string activeHelpVariable(std::string_view rootName) {
    std::string name(rootName);
    name += "_ACTIVE_HELP";
    // Example: "my-tool" becomes "MY_TOOL_ACTIVE_HELP". Each byte outside ASCII, such as every
    // byte of a multibyte UTF-8 character, becomes its own "_".
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
            c = '_';
        }
    }
    return name;
}

std::string completionScript(Shell shell, std::string_view rootName, bool descriptions) {
    // The header line pads the name to 36 columns.
    std::string padded(rootName);
    // A name of 36 bytes or more is kept whole rather than cut, so "zarn" gains 32 spaces while a
    // 40-byte name gains none.
    if (padded.size() < 36) {
        padded.resize(36, ' ');
    }
    const std::string activeHelp = activeHelpVariable(rootName);
    const std::array placeholders{
        Placeholder{"@NAME_PADDED@", padded},
        Placeholder{"@NAME@", rootName},
        Placeholder{"@REQUEST@", descriptions ? "__complete" : "__completeNoDesc"},
        Placeholder{"@ACTIVE_HELP_VAR@", activeHelp},
    };
    return fill(templateFor(shell), placeholders);
}

} // namespace cli

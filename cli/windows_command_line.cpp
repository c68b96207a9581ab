/*
 * Converts between an argument list and a single Windows command line, in both directions.
 * splitCommandLine reads the program name by its own rules, then each argument by the
 * backslash-and-quote rules. quoteArgument is the inverse for one argument, and commandLine joins
 * the program and the quoted arguments with single blanks. No state is kept between calls.
 */
#include "cli/windows_command_line.h"

namespace cli::windows {
namespace {
// Only space and tab separate words when splitting.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

std::string quoteArgument(std::string_view arg) {
    // An empty argument still gets quoted as "", or it would vanish between blanks.
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos)
        return std::string(arg);
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them; then each one is doubled and
        // the quote escaped.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows: double the backslashes before it.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string commandLine(std::string_view program, const std::vector<std::string>& args) {
    std::string line;
    // Quotes are dropped from the program name because its splitting only toggles on them and
    // cannot carry one. An empty name becomes "" so that it still takes up a word.
    if (program.empty() || program.find_first_of(" \t") != std::string_view::npos) {
        line += '"';
        for (char c : program)
            if (c != '"')
                line += c;
        line += '"';
    } else {
        line = program;
    }
    for (const std::string& arg : args) {
        line += ' ';
        line += quoteArgument(arg);
    }
    return line;
}

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    if (line.empty())
        return args;

    // The program name: no escapes, quotes only group.
    std::string program;
    bool quoted = false;
    // A quote toggles grouping and is not kept; inside quotes, a blank does not end the name.
    for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else
            program += line[i];
    }
    args.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        // Trailing blanks end the list without adding an empty argument.
        if (i == line.size())
            return args;
        std::string arg;
        quoted = false;
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            std::size_t backslashes = 0;
            // The run of backslashes is counted first, because its meaning depends on whether a
            // quote follows it.
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                // Four backslashes before a quote give two, and the quote toggles grouping. Three
                // give one backslash plus a literal quote.
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    // "" inside quotes is a literal quote.
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                // Backslashes not followed by a quote are literal. A blank outside quotes, or the
                // end of the line, is left for the loop condition, which ends the argument.
                arg.append(backslashes, '\\');
                if (i < line.size() && (quoted || !isBlank(line[i])))
                    arg += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
}

} // namespace cli::windows

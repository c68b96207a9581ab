// The few process facilities that both the command-line layer and the commands need:
// unbuffered console writes, environment lookup and ending the process.
//
// Console output is never held back in a buffer: each call writes its pieces at once, in one
// system call where the platform allows it, so that lines on standard output and standard
// error appear in the order in which they were written.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Prepares the process: records its arguments (as UTF-8, the program name left out), makes a
// closed standard output a write error rather than a signal, and keeps console bytes unchanged.
// main calls it first.
void startProcess(int argc, char** argv);

// The arguments recorded by startProcess.
const std::vector<std::string>& processArguments();

enum class Stream { out, err };

// Writes all pieces, in order, to the stream. Returns the error's text when the write failed.
std::optional<std::string> write(Stream stream, std::span<const std::string_view> pieces);

inline std::optional<std::string> write(Stream stream, std::string_view text) {
    return write(stream, std::span<const std::string_view>(&text, 1));
}

inline std::optional<std::string> write(Stream stream,
                                        std::initializer_list<std::string_view> pieces) {
    return write(stream, std::span<const std::string_view>(pieces.begin(), pieces.size()));
}

// The variable's value as UTF-8, or nothing when it is not set. An empty value is set.
std::optional<std::string> getEnv(const std::string& name);

// Ends the process at once with the given status.
[[noreturn]] void exitProcess(int status);

} // namespace cli

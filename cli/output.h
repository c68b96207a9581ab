// Where a run's output goes, and the preamble that comes before it.
//
// The process's console, environment and files are reached through an Io, so that a test or a
// fuzzer can run the whole command line without a process. An Output holds a preamble (zarn's
// revision banner) that is written lazily, just before the run's first message, and left out
// of a run whose output is read by a machine:
//
//   cli::Output output(cli::processIo(), banner);
//   output.write(cli::Stream::err, "Error: ...\n"); // the banner goes to stdout first
#pragma once

#include "cli/flags.h"
#include "cli/system.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

struct AppendResult {
    bool opened = false; // false: the file could not be opened, and nothing was written
    Error writeError;    // "write <path>: <the system's message>"
};

// Appends text to the file in one write, creating it (permission bits 0644) when missing.
AppendResult appendToFile(const std::string& path, std::string_view text);

struct Io {
    std::function<Error(Stream, std::span<const std::string_view>)> write;
    std::function<std::optional<std::string>(const std::string&)> getEnv;
    std::function<AppendResult(const std::string&, std::string_view)> appendFile;
};

// The process's own console, environment and files.
Io processIo();

class Output {
public:
    Output(Io io, std::string preamble);

    // Writes one message in one write, the pending preamble first (in the same write when both
    // go to standard output).
    Error write(Stream stream, std::string_view text);
    // Writes the preamble now, if it is still pending.
    void flushPreamble();
    // The run's output is for a machine: the preamble is never written.
    void dropPreamble() { pending = false; }

    const Io& io() const { return io_; }

private:
    Io io_;
    std::string preamble;
    bool pending;
};

} // namespace cli

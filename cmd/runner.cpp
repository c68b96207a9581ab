/*
 * Runs external programs and collects their output. makeCommand looks up the executable once,
 * storing either its path or the lookup error. run reports that error when no path was found, and
 * otherwise lets platform::runChild fill a Capture. A Capture gives the reader a writable span
 * through spare(), which commit(n) then confirms; pieces() and str() read the bytes back.
 * runAndReport prints any failure, then the output.
 */
#include "cmd/runner.h"

#include "cli/system.h"

#include <algorithm>
#include <cstdio>

namespace zarn {

ChildCommand makeCommand(std::string name, std::vector<std::string> args) {
    platform::Found found = platform::findExecutable(name);
    return {std::move(name), std::move(args), std::move(found.path), std::move(found.error)};
}

std::string describe(const ChildCommand& command) {
    std::string text = command.path.empty() ? command.name : command.path;
    for (const std::string& arg : command.args) {
        text += ' ';
        text += arg;
    }
    return text;
}

std::span<char> Capture::spare() {
    // Chunks double from 64 KiB up to 64 MiB: few reads and allocations for a large output,
    // nothing copied as it grows, and the unused room of the last chunk is never touched.
    constexpr std::size_t first = 64 * 1024, largest = 64 * 1024 * 1024;
    // A new chunk is added only when the last one is full.
    if (chunks_.empty() || chunks_.back().used == chunks_.back().capacity) {
        // The sizes go 64 KiB, 128 KiB, and so on, reaching 64 MiB after ten doublings and staying
        // there.
        const std::size_t capacity =
            chunks_.empty() ? first : std::min(chunks_.back().capacity * 2, largest);
        chunks_.push_back(
            {std::unique_ptr<char[], Release>(platform::allocateChunk(capacity), Release{capacity}),
             capacity, 0});
    }
    Chunk& last = chunks_.back();
    return {last.data.get() + last.used, last.capacity - last.used};
}

void Capture::Release::operator()(char* p) const {
    platform::releaseChunk(p, capacity);
}

void Capture::commit(std::size_t n) {
    // n must not exceed the span returned by the preceding spare() call.
    chunks_.back().used += n;
    size_ += n;
}

std::vector<std::string_view> Capture::pieces() const {
    std::vector<std::string_view> out;
    out.reserve(chunks_.size());
    for (const Chunk& c : chunks_)
        if (c.used > 0)
            out.emplace_back(c.data.get(), c.used);
    return out;
}

std::string Capture::str() const {
    std::string out;
    out.reserve(size_);
    for (std::string_view p : pieces())
        out += p;
    return out;
}

std::string exitStatusText(std::uint32_t status) {
    char buf[32];
    // Statuses below 65536 print in decimal; larger ones print in hex, so 0x10000 gives "exit
    // status 0x10000".
    if (status < 65536)
        std::snprintf(buf, sizeof buf, "exit status %u", static_cast<unsigned>(status));
    else
        std::snprintf(buf, sizeof buf, "exit status 0x%x", static_cast<unsigned>(status));
    return buf;
}

RunResult run(const ChildCommand& command) {
    RunResult result;
    if (command.path.empty())
        result.error = command.lookupError;
    else
        result.error = platform::runChild(command, result.output);
    return result;
}

std::optional<std::string> runAndReport(const ChildCommand& command) {
    RunResult result = run(command);
    if (result.error)
        cli::write(cli::Stream::out, {"Command failed: ", *result.error, "\n"});
    // The captured output is printed even when the command failed, followed by one line end.
    std::vector<std::string_view> pieces = result.output.pieces();
    pieces.emplace_back("\n");
    cli::write(cli::Stream::out, pieces);
    return result.error;
}

} // namespace zarn

/*
 * Connects the process's real console, environment and file facilities to an Io, and keeps
 * Output's preamble state. pending starts true only for a non-empty preamble. It turns false the
 * first time the preamble is written or dropped, so the preamble goes out at most once.
 */
#include "cli/output.h"

namespace cli {

Io processIo() {
    return Io{
        [](Stream stream, std::span<const std::string_view> pieces) {
            return write(stream, pieces);
        },
        [](const std::string& name) { return getEnv(name); },
        [](const std::string& path, std::string_view text) { return appendToFile(path, text); },
    };
}

Output::Output(Io io, std::string preamble_)
    : io_(std::move(io)), preamble(std::move(preamble_)), pending(!preamble.empty()) {}

Error Output::write(Stream stream, std::string_view text) {
    // When the first message goes to standard output, the preamble and the text share one call; a
    // message to standard error first flushes the preamble to standard output in a call of its
    // own.
    if (pending && stream == Stream::out) {
        pending = false;
        const std::string_view pieces[] = {preamble, text};
        return io_.write(stream, pieces);
    }
    flushPreamble();
    return io_.write(stream, std::span<const std::string_view>(&text, 1));
}

void Output::flushPreamble() {
    if (!pending)
        return;
    pending = false;
    const std::string_view piece = preamble;
    // This write's result is discarded; only a message's own write error reaches the caller.
    io_.write(Stream::out, std::span<const std::string_view>(&piece, 1));
}

} // namespace cli

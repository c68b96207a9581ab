// The one way zarn runs another program.
//
// A child command is a plain value: the program's name, its arguments, and the executable
// found for the name when the command was made (or the search's error). To run one:
//
//     ChildCommand git = makeCommand("git", {"-C", dir, "fetch"});
//     if (std::optional<std::string> err = runAndReport(git))
//         log("Failed to run `" + describe(git) + "` with err " + *err);
//
// runAndReport starts the child with standard input from the null device and standard output
// and standard error joined on one pipe, waits until it has exited and every holder of the
// pipe has closed it, then prints "Command failed: <error>" when it failed and the captured
// bytes followed by one line end. Arguments reach the child exactly; no shell sees them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

struct ChildCommand {
    std::string name;              // as the workflow names it: "git", "curl", "bash"
    std::vector<std::string> args; // each reaches the child as exactly one argument
    std::string path;              // the executable found for name; empty when not found
    std::string lookupError;       // the search's error text when path is empty
};

// Searches for the program now, not when the command runs.
ChildCommand makeCommand(std::string name, std::vector<std::string> args);

// The text naming the command in log lines: the path (or the name when the search failed)
// and each argument after one space, never quoted.
std::string describe(const ChildCommand& command);

// Everything the child wrote, held whole in memory in chunks, so that a large output is
// neither copied again while it grows nor held twice.
class Capture {
public:
    // Free room at the end for the next read; never empty.
    std::span<char> spare();
    void commit(std::size_t n);

    std::size_t size() const { return size_; }
    std::vector<std::string_view> pieces() const;
    std::string str() const;

private:
    struct Release {
        std::size_t capacity;
        void operator()(char* p) const;
    };
    struct Chunk {
        std::unique_ptr<char[], Release> data;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };
    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

struct RunResult {
    Capture output;
    std::optional<std::string> error; // the failure's text; nothing when the child exited with 0
};

// Runs the command to the end without printing anything.
RunResult run(const ChildCommand& command);

// Runs the command and prints its report; returns the failure's text, or nothing.
std::optional<std::string> runAndReport(const ChildCommand& command);

// "exit status 1", "exit status 65535", "exit status 0x10000".
std::string exitStatusText(std::uint32_t status);

// While one is alive, an interrupt or termination request does not end zarn at once: the
// running child gets it (a terminal sends it to the child anyway; a request sent to zarn alone
// is passed on), zarn waits for the child to finish its own handling, and interrupted() then
// tells the workflow, which cleans up and ends.
class InterruptScope {
public:
    InterruptScope();
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

    bool interrupted() const;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

namespace platform {

struct Found {
    std::string path;
    std::string error;
};

// The executable for name along the search path, or the search's error text.
Found findExecutable(const std::string& name);

// Memory for a capture chunk, uninitialised; large chunks are asked for in a form that the
// system can back with large pages, since faulting in a big output page by page costs more
// than reading it.
char* allocateChunk(std::size_t size);
void releaseChunk(char* p, std::size_t size);

// Starts the child and captures its output into out; returns the failure's text.
std::optional<std::string> runChild(const ChildCommand& command, Capture& out);

} // namespace platform

} // namespace zarn

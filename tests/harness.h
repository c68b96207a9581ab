// Runs the built zarn as a user would: a pinned environment, both streams captured apart,
// the exit status. Every end-to-end test goes through here.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::test {

struct Result {
    std::string out;
    std::string err;
    int status = -1; // the exit code, or 128 + N when killed by signal N
};

struct Invocation {
    std::vector<std::string> args = {};
    std::vector<std::pair<std::string, std::string>> env =
        {};                              // set on top of the pinned environment
    std::vector<std::string> unset = {}; // names removed from the pinned environment (e.g. "HOME")
    std::string program = {};            // default: zarnPath()
    std::string home = {};               // default: a fresh empty directory, removed afterwards
    std::string cwd = {};                // default: the home directory
};

// The pinned environment is HOME, LC_ALL=C, TZ=UTC and PATH=/usr/local/bin:/usr/bin:/bin;
// nothing of the test runner's own environment leaks in.
Result run(const Invocation& invocation);

// As run(), with the program leading a process group of its own and whileRunning(pid) called
// on a second thread while it runs, so that a test can signal the program alone (kill(pid)) or
// its whole group, as a terminal's Ctrl-C does (kill(-pid)). Returns once the program has ended
// and whileRunning has returned.
Result run(const Invocation& invocation, const std::function<void(int pid)>& whileRunning);

std::string zarnPath();

// "zarn commit hash: <revision>\n", exactly as the built zarn prints it.
std::string banner();

// Each line's leading "YYYY/MM/DD hh:mm:ss " becomes "<stamp> ", so log lines compare exactly.
std::string unstamped(std::string err);

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

} // namespace zarn::test

// What the tests under Windows share: the helper programs beside the test program, starting a
// program with its own environment and both output streams captured apart, temporary
// directories, and changes to zarn's own environment undone at the end of a test.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::wintest {

// The directory that holds the test programs, zarn.exe and the helper child.
std::string binaryDir();
std::string childPath();

struct Result {
    unsigned long code = 0;
    std::string out;
    std::string err;
};

// Variables to set (a value) or remove (nothing) on top of the test's own environment.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Starts program (argv[0] is its path) and waits for it and both of its streams.
Result start(const std::string& program, const std::vector<std::string>& args,
             const EnvChanges& env = {}, const std::string& cwd = "");

// A fresh directory under the system's temporary directory whose name holds a blank and
// non-ASCII letters; removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() joined with name, made as a directory.
    std::string dir(const std::string& name) const;
    // path() joined with name, written as a file with the text.
    std::string file(const std::string& name, const std::string& text = "") const;
    // The helper child copied to path() joined with name.
    std::string child(const std::string& name) const;

private:
    std::string path_;
};

// Sets or removes variables of this process until the end of the scope.
class EnvScope {
public:
    using Change = std::pair<std::string, std::optional<std::string>>;
    EnvScope(std::initializer_list<Change> changes);
    ~EnvScope();
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    EnvChanges saved_;
};

// Makes dir the current directory until the end of the scope.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& dir);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::string saved_;
};

// Standard output of this process goes to a file until read() or the end of the scope, so
// that what zarn's own code prints can be compared.
class CaptureStdout {
public:
    CaptureStdout();
    ~CaptureStdout();
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;
    std::string read();

private:
    TempDir dir_;
    std::string path_;
    void* file_ = nullptr;
    void* saved_ = nullptr;
};

bool isDirectory(const std::string& path);
bool exists(const std::string& path);
std::string readFile(const std::string& path);
// The names in a directory, "." and ".." left out.
std::vector<std::string> listDirectory(const std::string& path);

// Each "YYYY/MM/DD hh:mm:ss " at the start of a line becomes "<stamp> ".
std::string unstamped(const std::string& text);

} // namespace zarn::wintest

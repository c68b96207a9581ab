// Runs its arguments as a child through zarn's runner, prints the report to standard output
// (send it to /dev/null), and tells on standard error how much was captured and the peak
// resident memory, both in KiB.
#include "cmd/runner.h"

#include "cli/system.h"

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    std::vector<std::string> args(argv + 2, argv + argc);
    zarn::ChildCommand command = zarn::makeCommand(argv[1], args);
    zarn::RunResult result = zarn::run(command);
    const std::size_t captured = result.output.size();
    // Print it as the runner does after a run, so the measurement covers the whole path.
    std::vector<std::string_view> pieces = result.output.pieces();
    pieces.emplace_back("\n");
    cli::write(cli::Stream::out, pieces);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "%zu %ld\n", captured / 1024, usage.ru_maxrss);
    return result.error ? 1 : 0;
}

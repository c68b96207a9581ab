/*
 * Prepares the process, then runs the command tree and exits with 0.
 */
#include "cli/system.h"
#include "cmd/root.h"

int main(int argc, char** argv) {
    cli::startProcess(argc, argv);
    zarn::Execute();
    return 0;
}

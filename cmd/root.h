#pragma once

namespace zarn {

// Prints the revision banner and runs the command tree on the process's arguments; ends the
// process with status 1 when the command line is in error.
void Execute();

} // namespace zarn

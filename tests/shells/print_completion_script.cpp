// Prints a completion script the way `completion <shell>` does, for the shell tests' stand-in
// program: print_completion_script bash|zsh|fish|powershell NAME [--no-descriptions]
#include "cli/completion_scripts.h"
#include "cli/system.h"

#include <string_view>

int main(int argc, char** argv) {
    // Both the shell and the program name are required; usage errors exit with status 2.
    if (argc < 3) {
        cli::write(cli::Stream::err,
                   "usage: print_completion_script SHELL NAME [--no-descriptions]\n");
        return 2;
    }
    // This is the shell name; the program name for the script is argv[2].
    const std::string_view name = argv[1];
    cli::Shell shell;
    if (name == "bash") {
        shell = cli::Shell::bash;
    } else if (name == "zsh") {
        shell = cli::Shell::zsh;
    } else if (name == "fish") {
        shell = cli::Shell::fish;
    } else if (name == "powershell") {
        shell = cli::Shell::powershell;
    } else {
        cli::write(cli::Stream::err, {"unknown shell ", name, "\n"});
        return 2;
    }
    // Descriptions stay on unless the third argument is exactly --no-descriptions; any other extra
    // argument is ignored.
    const bool descriptions = !(argc > 3 && std::string_view(argv[3]) == "--no-descriptions");
    return cli::write(cli::Stream::out, cli::completionScript(shell, argv[2], descriptions)) ? 1
                                                                                             : 0;
}

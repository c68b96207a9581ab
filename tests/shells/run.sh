#!/bin/bash
# Drives a completion script in its real shell, as a Tab press would, over the cases in
# cases.txt, and compares what the shell offers with expected/SHELL.txt.
#
#   run.sh bash|zsh|fish|powershell standin|real PRINTER ZARN
#
# standin: zarn is the stand-in program, which answers with each case's canned reply and logs
#          the words it was given; PRINTER prints the scripts for it.
# real:    zarn is the real program ZARN, for the cases marked "real".
# The scripts are loaded with the commands that `zarn completion SHELL --help` gives.
# Exits 77 (skipped) when the shell is missing.
# ZARN_SHELLS_UPDATE=1 rewrites the expected file from a stand-in run, for review.
set -euo pipefail

shell=$1 program=$2 printer=$3 zarn=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() {
    echo "SKIPPED: $*"
    exit 77
}

shell_path=""
case $shell in
bash)
    shell_path=$(command -v bash)
    [[ -f /usr/share/bash-completion/bash_completion ]] || skip "the bash-completion package is missing"
    ;;
zsh)
    shell_path=$(command -v zsh) || skip "zsh is missing"
    command -v tmux >/dev/null || skip "tmux is missing"
    ;;
fish)
    shell_path=$(command -v fish) || skip "fish is missing"
    ;;
powershell)
    shell_path=$(command -v pwsh || echo "$HOME/.dotnet/tools/pwsh")
    [[ -x $shell_path ]] || skip "PowerShell is missing"
    ;;
*)
    echo "unknown shell $shell" >&2
    exit 2
    ;;
esac

tmp=$(mktemp -d)
# A tmux server of the test's own, even when the test runs inside tmux.
tmux_socket=$tmp/tmux.sock
unset TMUX
cleanup() {
    if [[ -S $tmux_socket ]]; then
        tmux -S "$tmux_socket" kill-server 2>/dev/null || :
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT

# The program, first on a fixed search path.
mkdir -p "$tmp/bin" "$tmp/home" "$tmp/work/dir1" "$tmp/work/dir2/inner"
if [[ $program == standin ]]; then
    cp "$here/standin/zarn" "$tmp/bin/zarn"
    chmod +x "$tmp/bin/zarn"
else
    ln -s "$zarn" "$tmp/bin/zarn"
fi
# File names for the file-name fallbacks.
touch "$tmp/work/a.json" "$tmp/work/b.yaml" "$tmp/work/c.txt"

# The pinned environment of every shell: nothing else comes through.
run_env=(
    env -i
    HOME="$tmp/home"
    PATH="$tmp/bin:/usr/local/bin:/usr/bin:/bin"
    LC_ALL=C.UTF-8
    TERM=xterm
    COLUMNS=80
    BASH_COMP_DEBUG_FILE="$tmp/debug.log"
    ZARN_STANDIN_REPLIES="$here/replies"
    ZARN_STANDIN_LOG="$tmp/requests.log"
    ZARN_STANDIN_CURRENT="$tmp/current"
    ZARN_STANDIN_PRINTER="$printer"
    ZARN_TEST_WORK="$tmp/work"
)
if [[ $shell == powershell ]]; then
    # PowerShell as a .NET tool finds its runtime through these.
    run_env+=(DOTNET_ROOT="${DOTNET_ROOT:-$(dirname "$(readlink -f "$(command -v dotnet)")")}"
        DOTNET_CLI_TELEMETRY_OPTOUT=1 POWERSHELL_TELEMETRY_OPTOUT=1 POWERSHELL_UPDATECHECK=Off)
fi

# The scripts pass their shell's own syntax check, and shellcheck where it applies; PowerShell's
# parser checks its script in the driver.
script_failed=0
for flag in "" --no-descriptions; do
    script=$tmp/script$flag
    "${run_env[@]}" zarn completion "$shell" $flag >"$script"
    # The real zarn prints the script and nothing else: no banner line before it.
    if [[ $program == real ]] && ! cmp "$script" <("$printer" "$shell" zarn $flag); then
        echo "FAILED: zarn completion $shell $flag does not print the script alone" >&2
        script_failed=1
    fi
    case $shell in
    bash)
        bash -n "$script" || script_failed=1
        if command -v shellcheck >/dev/null; then
            shellcheck --shell=bash "$script" || script_failed=1
        fi
        ;;
    zsh) zsh -n "$script" || script_failed=1 ;;
    fish) fish --no-execute "$script" || script_failed=1 ;;
    esac
done

# The cases of this run, grouped by the way the script is loaded, as "name TAB reply TAB line".
declare -A requests=()
order=()
for mode in desc nodesc installed; do
    : >"$tmp/cases-$mode"
done
while IFS='|' read -r name reply mode real request line; do
    [[ -z $name || $name == \#* ]] && continue
    [[ $program == real && $real != real ]] && continue
    # PowerShell has no file it loads on demand: its installed script is loaded like any other.
    if [[ $mode == installed && $shell == powershell ]]; then
        mode=desc
    fi
    printf '%s\t%s\t%s\n' "$name" "$reply" "$line" >>"$tmp/cases-$mode"
    requests[$name]=$request
    order+=("$name")
done <"$here/cases.txt"

# zsh in a terminal: tmux types each case and reads the screen.
# The screen without trailing blanks and empty lines, and where the cursor is.
screen() {
    local text line lines=() cursor
    text=$(tmux -S "$tmux_socket" capture-pane -p -t t \; display -p -t t '[cursor at column #{cursor_x} of line #{cursor_y}]')
    cursor=${text##*$'\n'}
    while IFS= read -r line; do
        line=${line%"${line##*[![:space:]]}"}
        lines+=("$line")
    done <<<"${text%$'\n'*}"
    while ((${#lines[@]})) && [[ -z ${lines[-1]} ]]; do
        unset 'lines[-1]'
    done
    printf '%s\n' "${lines[@]}" "$cursor"
}
# Waits until the shell in tmux has set the terminal title to the given word. The title comes in
# the same stream as everything the shell wrote before it, so tmux has drawn all of that too.
wait_for_title() {
    local i
    for ((i = 0; i < 1000; i++)); do
        [[ $(tmux -S "$tmux_socket" display -p -t t '#{pane_title}') == "$1" ]] && return 0
        sleep 0.01
    done
    echo "the shell never reported $1" >&2
    screen >&2
    return 1
}
press() {
    tmux -S "$tmux_socket" select-pane -t t -T waiting
    tmux -S "$tmux_socket" send-keys -t t "$@"
}

# Types each case of a cases file into an interactive shell in tmux, presses Tab as often as the
# case asks ("name TAB reply TAB line TAB presses"), and prints the screen. The shell's start-up
# file binds two keys that set the terminal title once every key before them has been handled:
# ^Xd to "done"; ^Xc to "cleared", after emptying the line and the screen.
run_terminal() {
    local cases=$1 suffix=$2 name reply line presses i keys
    shift 2
    tmux -S "$tmux_socket" -f /dev/null new-session -d -s t -x 100 -y 30 \
        "cd $tmp/work && exec ${run_env[*]} $*"
    press C-x c
    wait_for_title cleared
    while IFS=$'\t' read -r name reply line presses; do
        # The stand-in logs these requests apart from the cases' own.
        echo "$name${suffix:+-terminal} $reply" >"$tmp/current"
        keys=()
        for ((i = 0; i < ${presses:-1}; i++)); do
            keys+=(Tab)
        done
        tmux -S "$tmux_socket" send-keys -t t -l "$line"
        press "${keys[@]}" C-x d
        wait_for_title "done"
        echo "### $name$suffix"
        screen
        press C-x c
        wait_for_title cleared
    done <"$cases"
    tmux -S "$tmux_socket" kill-server
}

run_zsh() {
    local mode=$1 zdot=$tmp/zdot-$1
    mkdir -p "$zdot" "$tmp/zfuncs-$mode"
    {
        echo 'PROMPT="%% "'
        echo "fpath=($tmp/zfuncs-$mode \$fpath)"
        case $mode in
        installed) echo 'zarn completion zsh > "${fpath[1]}/_zarn"' ;;
        esac
        echo "autoload -U compinit; compinit -u -d $tmp/zcompdump"
        case $mode in
        desc) echo 'source <(zarn completion zsh)' ;;
        nodesc) echo 'source <(zarn completion zsh --no-descriptions)' ;;
        esac
        echo "__test_done() { print -n \$'\\e]2;done\\a' }"
        echo "__test_clear() { BUFFER=''; zle -R -c; zle clear-screen; print -n \$'\\e]2;cleared\\a' }"
        echo "zle -N __test_done; zle -N __test_clear"
        echo "bindkey '^Xd' __test_done; bindkey '^Xc' __test_clear"
    } >"$zdot/.zshrc"
    run_terminal "$tmp/cases-$mode" "" "ZDOTDIR=$zdot $shell_path -i"
}

# A few cases in bash itself, with readline reading the keys, to show what the direct calls of
# the driver leave to readline: the file-name fallback, the space after a word, the listing.
# Tab is pressed again where bash lists only on the next press.
bash_terminal_cases=(root:2 prefix:1 fetch:2 completion_bash:2 nospace:1 activehelp:2 flagvalue:3 flagvalue_empty:2 colon:1)
run_bash_terminal() {
    local entry name reply line
    : >"$tmp/cases-terminal"
    for entry in "${bash_terminal_cases[@]}"; do
        name=${entry%:*}
        IFS=$'\t' read -r name reply line < <(grep "^$name"$'\t' "$tmp/cases-desc") || continue
        printf '%s\t%s\t%s\t%s\n' "$name" "$reply" "$line" "${entry##*:}" >>"$tmp/cases-terminal"
    done
    [[ -s $tmp/cases-terminal ]] || return 0
    {
        echo "PS1='\$ '"
        echo '. /usr/share/bash-completion/bash_completion'
        echo 'source <(zarn completion bash)'
        echo "bind -x '\"\\C-xd\": printf \"\\e]2;done\\a\"'"
        echo "bind -x '\"\\C-xc\": READLINE_LINE=; printf \"\\e[H\\e[2J\\e]2;cleared\\a\"'"
    } >"$tmp/bashrc"
    run_terminal "$tmp/cases-terminal" " (terminal)" "$shell_path --noprofile --rcfile $tmp/bashrc -i"
}

run_mode() {
    local mode=$1
    [[ -s $tmp/cases-$mode || ($shell == powershell && $mode == desc) ]] || return 0
    case $shell in
    bash)
        (cd "$tmp/work" && "${run_env[@]}" "$shell_path" --noprofile --norc "$here/drivers/bash.bash" "$tmp/cases-$mode" "$mode")
        if [[ $mode == desc ]]; then
            run_bash_terminal
        fi
        ;;
    zsh)
        run_zsh "$mode"
        ;;
    fish)
        (cd "$tmp/work" && "${run_env[@]}" "$shell_path" "$here/drivers/fish.fish" "$tmp/cases-$mode" "$mode")
        ;;
    powershell)
        # One start of PowerShell, which is slow to start, loads each script in turn.
        if [[ $mode == desc ]]; then
            (cd "$tmp/work" && "${run_env[@]}" "$shell_path" -NoProfile -NonInteractive -File "$here/drivers/powershell.ps1" "$tmp/cases-desc" "$tmp/cases-nodesc")
        fi
        ;;
    esac
}

for mode in desc installed nodesc; do
    run_mode "$mode"
done | sed "s#$tmp#<tmp>#g" >"$tmp/actual"

failed=$script_failed
if ((script_failed)); then
    echo "FAILED: the $shell script does not pass its checks" >&2
fi

# Only the cases of this run, from the expected file.
awk -v names=" ${order[*]} " '
    /^### / { keep = index(names, " " $2 " ") > 0 }
    keep' "$here/expected/$shell.txt" >"$tmp/expected" 2>/dev/null || :
if [[ $program == standin && ${ZARN_SHELLS_UPDATE-} == 1 ]]; then
    cp "$tmp/actual" "$here/expected/$shell.txt"
    echo "updated expected/$shell.txt"
elif ! diff -u "$tmp/expected" "$tmp/actual"; then
    echo "FAILED: what $shell offers differs from expected/$shell.txt" >&2
    failed=1
fi

# The words each script passed, as the stand-in saw them.
if [[ $program == standin ]]; then
    want_help="unset"
    [[ $shell == fish || $shell == powershell ]] && want_help=0
    for name in "${order[@]}"; do
        want="$name: ${requests[$name]} | ZARN_ACTIVE_HELP=$want_help"
        got=$(awk -v case="$name:" '$1 == case' "$tmp/requests.log")
        if [[ -z $got ]] || grep -vxF -- "$want" <<<"$got" >&2; then
            echo "FAILED: case $name: the request was not: $want" >&2
            failed=1
        fi
        # fish evaluates several entries per completion, but runs the program once.
        if [[ $shell == fish && $(wc -l <<<"$got") != 1 ]]; then
            echo "FAILED: case $name: fish ran more than one request" >&2
            failed=1
        fi
    done
fi

# Every script traces its steps to BASH_COMP_DEBUG_FILE.
if ! grep -q '^request: zarn __complete' "$tmp/debug.log" 2>/dev/null; then
    echo "FAILED: no request traced in BASH_COMP_DEBUG_FILE" >&2
    failed=1
fi

if ((failed)); then
    exit 1
fi
echo "all ${#order[@]} cases as expected"

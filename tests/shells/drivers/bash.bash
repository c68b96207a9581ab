# Runs completion cases in bash as readline would on a Tab press: the COMP_* variables are set
# for the command line and the function that `complete -p zarn` names is called, once for each
# completion type (9 normal, 63 listing, 37 menu, 42 insert all).
#
#   bash bash.bash CASES desc|nodesc|installed
#
# CASES holds "name TAB reply TAB command line" lines. For each case it prints the candidates
# (COMPREPLY), the completion options in force afterwards, and what the function printed.
set -u
cases=$1 mode=$2

# shellcheck source=/dev/null
. /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090 # the script under test
case $mode in
nodesc) source <(zarn completion bash --no-descriptions) ;;
installed)
    # bash-completion loads a user's completion from here when zarn is first completed: bash
    # calls the default completion, which sources the file and asks for a retry (124).
    mkdir -p ~/.local/share/bash-completion/completions
    zarn completion bash >~/.local/share/bash-completion/completions/zarn
    default=$(complete -p -D)
    default=${default#*-F }
    "${default%% *}" zarn "" zarn
    status=$?
    if ((status != 124)); then
        echo "bash-completion's loader returned $status, not 124" >&2
        exit 1
    fi
    ;;
*) source <(zarn completion bash) ;;
esac

registered=$(complete -p zarn)
function=${registered#*-F }
function=${function%% *}
registered_options=$(grep -o -- '-o [a-z]*' <<<"$registered" | cut -c4-)

# compopt only works while readline completes; this one keeps the options that the function
# turns on and off, starting from those that `complete` registered.
declare -A options
compopt() {
    while (($#)); do
        case $1 in
        -o) options[$2]=1 && shift ;;
        +o) unset "options[$2]" && shift ;;
        esac
        shift
    done
}

# Splits the line into COMP_WORDS as readline does: at blanks, and around the word-breaking
# characters "=" and ":", which become words of their own.
split_line() {
    local line=$1 word="" c class last=""
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        case $c in
        [[:blank:]]) class=blank ;;
        [=:]) class="break" ;;
        *) class=word ;;
        esac
        if [[ -n $word && $class != "$last" ]]; then
            COMP_WORDS+=("$word")
            word=""
        fi
        [[ $class != blank ]] && word+=$c
        last=$class
    done
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
}

complete_once() {
    local key
    options=()
    for key in $registered_options; do
        options[$key]=1
    done
    COMP_TYPE=$1
    COMPREPLY=()
    "$function" zarn "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" >"$out_file"
    local option shown="" entry sorted=() i
    for option in default dirnames filenames noquote nosort nospace plusdirs; do
        [[ -v options[$option] ]] && shown+=" $option"
    done
    printf 'options:%s\n' "$shown"
    # bash shows the candidates sorted, unless told to keep their order.
    for entry in "${COMPREPLY[@]}"; do
        i=${#sorted[@]}
        if [[ ! -v options[nosort] ]]; then
            while ((i > 0)) && [[ ${sorted[i - 1]} > $entry ]]; do
                sorted[i]=${sorted[i - 1]}
                ((i--))
            done
        fi
        sorted[i]=$entry
    done
    if ((${#sorted[@]})); then
        printf '<%s>\n' "${sorted[@]}"
    fi
    if [[ -s $out_file ]]; then
        printf 'printed: %q\n' "$(<"$out_file")"
    fi
}

out_file=$(mktemp)
PS1='$ '
while IFS=$'\t' read -r name reply line; do
    export ZARN_STANDIN_CASE=$name ZARN_STANDIN_REPLY=$reply
    split_line "$line"
    echo "### $name"
    first=$(complete_once 9)
    printf '[9] %s\n' "$first"
    for type in 63 37 42; do
        result=$(complete_once "$type")
        if [[ $result == "$first" ]]; then
            echo "[$type] same"
        else
            printf '[%s] %s\n' "$type" "$result"
        fi
    done
    if [[ $name == root ]]; then
        # A narrow terminal leaves less room for descriptions.
        result=$(COLUMNS=30 complete_once 9)
        printf '[9, 30 columns] %s\n' "$result"
    fi
done <"$cases"

# Without bash-completion the script splits the words itself.
unset -f _get_comp_words_by_ref _filedir
while IFS=$'\t' read -r name reply line; do
    [[ $name == @(root|prefix|fetch|flagvalue) ]] || continue
    export ZARN_STANDIN_CASE=$name ZARN_STANDIN_REPLY=$reply
    split_line "$line"
    echo "### $name (without bash-completion)"
    complete_once 9
done <"$cases"
rm -f "$out_file"

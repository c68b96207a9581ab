# bash completion V2 for @NAME_PADDED@ -*- shell-script -*-

# Completion for @NAME@. The program itself decides what to offer: this script passes it the
# words typed so far through "@NAME@ @REQUEST@" and hands the reply to bash. It uses the
# word-splitting and file-completion functions of the bash-completion package.

# Appends one trace line to $BASH_COMP_DEBUG_FILE when that variable is set.
__@NAME@_debug() {
    if [[ -n ${BASH_COMP_DEBUG_FILE-} ]]; then
        printf '%s\n' "$*" >>"$BASH_COMP_DEBUG_FILE"
    fi
}

# Sets the caller's cur, words and cword by splitting the text before the cursor at blanks;
# used only when bash-completion is missing. Like the package's splitting it keeps "=" and ":"
# inside words.
__@NAME@_split_words() {
    local line=${COMP_LINE:0:COMP_POINT}
    read -r -a words <<<"$line"
    if [[ ${#words[@]} -eq 0 || $line == *[[:blank:]] ]]; then
        words+=("")
    fi
    cword=$((${#words[@]} - 1))
    cur=${words[cword]}
}

# Prints the active-help messages under the prompt. In ordinary completion bash asks for a
# listing on the second Tab (type 63), and that is when the messages belong on screen.
__@NAME@_show_active_help() {
    local prompt=""
    if ((BASH_VERSINFO[0] > 4 || (BASH_VERSINFO[0] == 4 && BASH_VERSINFO[1] >= 4))); then
        prompt=${PS1@P}
    fi
    if [[ -z ${COMP_TYPE-} ]]; then
        # bash 3 has no completion type: show the messages every time.
        printf '\n'
        printf '%s\n' "${messages[@]}"
        printf '\n%s%s' "$prompt" "$COMP_LINE"
        return
    fi
    case $COMP_TYPE in
    63)
        if ((${#COMPREPLY[@]} == 0 && (directive & shellCompDirectiveNoFileComp) == 0)); then
            # bash would fall back to file names: find out whether any will be listed.
            if declare -F _filedir >/dev/null; then
                _filedir
            fi
        fi
        printf '\n'
        printf '%s\n' "${messages[@]}"
        if ((${#COMPREPLY[@]} > 0)); then
            # bash lists the candidates on the next lines.
            printf -- '--'
        else
            printf '%s%s' "$prompt" "$COMP_LINE"
        fi
        ;;
    37 | 42)
        printf '\n'
        printf '%s\n' "${messages[@]}"
        printf '%s%s' "$prompt" "$COMP_LINE"
        ;;
    esac
}

# Fills COMPREPLY from the candidate lines in the caller's completions.
__@NAME@_choose_candidates() {
    local tab=$'\t' line name desc escaped
    local -a names=() descs=()
    local longest=0 described=""

    for line in "${completions[@]}"; do
        name=${line%%"$tab"*}
        desc=""
        if [[ $line == *"$tab"* ]]; then
            desc=${line#*"$tab"}
        fi
        [[ -n $name ]] || continue
        printf -v escaped '%q' "$name"
        if [[ $escaped != "$cur"* ]]; then
            continue
        fi
        names+=("$escaped")
        descs+=("$desc")
        if ((${#escaped} > longest)); then
            longest=${#escaped}
        fi
        if [[ -n $desc ]]; then
            described=1
        fi
    done

    # Menu-complete and insert-completions (types 37 and 42) put the words themselves on the
    # command line, so there is no room for descriptions there.
    if [[ ${COMP_TYPE-} == 37 || ${COMP_TYPE-} == 42 || -z $described || ${#names[@]} -eq 1 ]]; then
        COMPREPLY=("${names[@]}")
        return
    fi

    # Several candidates with descriptions: one line each, the names in a column, as much of
    # the description as fits the terminal.
    local columns=${COLUMNS:-80} i room shown
    for i in "${!names[@]}"; do
        name=${names[i]}
        desc=${descs[i]}
        if [[ -z $desc ]]; then
            COMPREPLY+=("$name")
            continue
        fi
        room=$((columns - longest - 4))
        if ((room > 8)); then
            printf -v shown '%-*s' "$longest" "$name"
        else
            shown=$name
            room=$((columns - ${#name} - 4))
        fi
        if ((room > 0)); then
            if ((${#desc} > room)); then
                desc="${desc:0:room-1}…"
            fi
            COMPREPLY+=("$shown  ($desc)")
        else
            COMPREPLY+=("$name")
        fi
    done
}

__start_@NAME@() {
    local shellCompDirectiveError=1
    local shellCompDirectiveNoSpace=2
    local shellCompDirectiveNoFileComp=4
    local shellCompDirectiveFilterFileExt=8
    local shellCompDirectiveFilterDirs=16
    local shellCompDirectiveKeepOrder=32
    local activeHelpMarker="_activeHelp_ "

    local cur="" cword=0 out directive line
    local -a words=() args=() completions=() messages=()
    COMPREPLY=()

    if declare -F _get_comp_words_by_ref >/dev/null; then
        _get_comp_words_by_ref -n =: cur words cword
    else
        __@NAME@_split_words
    fi
    __@NAME@_debug ""
    __@NAME@_debug "=== completion of: ${COMP_LINE:0:COMP_POINT}"
    __@NAME@_debug "words: ${words[*]}; cword: $cword; cur: $cur; type: ${COMP_TYPE-}"

    # The request gets the words after the program's name up to the one under the cursor, which
    # is always passed, even when it is empty.
    args=("${words[@]:1:cword}")
    __@NAME@_debug "request: ${words[0]} @REQUEST@ ${args[*]}"
    # The first word is evaluated as typed, so that an alias or a path to the program works.
    out=$(eval "${words[0]}" '@REQUEST@ "${args[@]}"' 2>/dev/null)
    __@NAME@_debug "reply: ${out//$'\n'/ | }"

    if [[ $out == *:* ]]; then
        directive=${out##*:}
        out=${out%:*}
    else
        directive=0
    fi
    if [[ ! $directive =~ ^[0-9]+$ ]]; then
        directive=0
    fi
    __@NAME@_debug "directive: $directive"

    # A flag's value is completed after its "=", and bash replaces only that part.
    if [[ $cur == -*=* ]]; then
        cur=${cur#*=}
    fi

    if ((directive & shellCompDirectiveError)); then
        __@NAME@_debug "action: the program reported an error, nothing is offered"
        compopt +o default 2>/dev/null
        return
    fi
    if ((directive & shellCompDirectiveNoSpace)); then
        __@NAME@_debug "action: no space after the word"
        compopt -o nospace 2>/dev/null
    fi
    if ((directive & shellCompDirectiveKeepOrder)); then
        if ((BASH_VERSINFO[0] > 4 || (BASH_VERSINFO[0] == 4 && BASH_VERSINFO[1] >= 4))); then
            __@NAME@_debug "action: keep the order"
            compopt -o nosort 2>/dev/null
        fi
    fi
    if ((directive & shellCompDirectiveNoFileComp)); then
        __@NAME@_debug "action: no file names"
        compopt +o default 2>/dev/null
    fi

    if ((directive & shellCompDirectiveFilterFileExt)); then
        local filter=""
        while IFS='' read -r line; do
            [[ -n $line ]] && filter+="$line|"
        done <<<"$out"
        __@NAME@_debug "action: file names ending in $filter"
        if declare -F _filedir >/dev/null; then
            _filedir "$filter"
        fi
        return
    fi
    if ((directive & shellCompDirectiveFilterDirs)); then
        local dir=${out%%$'\n'*}
        if [[ -n $dir ]]; then
            __@NAME@_debug "action: directories in $dir"
            if declare -F _filedir >/dev/null && pushd "$dir" >/dev/null 2>&1; then
                _filedir -d
                popd >/dev/null || :
            fi
        else
            __@NAME@_debug "action: directories"
            if declare -F _filedir >/dev/null; then
                _filedir -d
            fi
        fi
        return
    fi

    while IFS='' read -r line; do
        if [[ $line == "$activeHelpMarker"* ]]; then
            messages+=("${line#"$activeHelpMarker"}")
        elif [[ -n $line ]]; then
            completions+=("$line")
        fi
    done <<<"$out"

    __@NAME@_choose_candidates

    # bash completes only the part after a ":" or "=" that breaks words, so drop what comes
    # before it from each candidate.
    local breaks="" prefix i
    [[ $COMP_WORDBREAKS == *:* ]] && breaks+=":"
    [[ $COMP_WORDBREAKS == *=* ]] && breaks+="="
    if [[ -n $breaks && $cur == *["$breaks"]* ]]; then
        prefix=${cur%"${cur##*["$breaks"]}"}
        for i in "${!COMPREPLY[@]}"; do
            COMPREPLY[i]=${COMPREPLY[i]#"$prefix"}
        done
    fi

    if ((${#messages[@]} > 0)); then
        __@NAME@_show_active_help
    fi
    __@NAME@_debug "offered: ${COMPREPLY[*]}"
}

if [[ $(type -t compopt) == builtin ]]; then
    complete -o default -F __start_@NAME@ @NAME@
else
    complete -o default -o nospace -F __start_@NAME@ @NAME@
fi

#compdef @NAME@
compdef _@NAME@ @NAME@

# zsh completion for @NAME_PADDED@ -*- shell-script -*-

# Completion for @NAME@. The program itself decides what to offer: this script passes it the
# words typed so far through "@NAME@ @REQUEST@" and hands the reply to zsh's completion
# system. Source it after compinit, or install it as the file _@NAME@ on the function path.

# Appends one trace line to $BASH_COMP_DEBUG_FILE when that variable is set.
__@NAME@_debug() {
    if [[ -n ${BASH_COMP_DEBUG_FILE:-} ]]; then
        print -r -- "$*" >>"$BASH_COMP_DEBUG_FILE"
    fi
}

_@NAME@() {
    local shellCompDirectiveError=1
    local shellCompDirectiveNoSpace=2
    local shellCompDirectiveNoFileComp=4
    local shellCompDirectiveFilterFileExt=8
    local shellCompDirectiveFilterDirs=16
    local shellCompDirectiveKeepOrder=32
    local activeHelpMarker="_activeHelp_ "

    local lastWord flagPrefix="" out lastLine directive=0 line name rest message
    local -a args names completions messages globs describeOptions

    __@NAME@_debug ""
    __@NAME@_debug "=== completion of: ${words[1,CURRENT]}"

    # The words after the program's name up to the one under the cursor, unquoted. The word
    # under the cursor is always passed, even when it is empty.
    args=("${(@Q)words[2,CURRENT]}")
    lastWord=${words[CURRENT]}

    # zsh replaces the whole word, so a flag's "-...=" goes back before each value.
    if [[ $lastWord == *-*=* ]]; then
        rest=${lastWord#*-}
        flagPrefix="-${rest%=*}="
        __@NAME@_debug "flag prefix: $flagPrefix"
    fi

    __@NAME@_debug "request: ${words[1]} @REQUEST@ ${(q)args[@]}"
    # The first word is evaluated as typed, so that an alias or a path to the program works.
    out=$(eval "${words[1]}" '@REQUEST@ "${args[@]}"' 2>/dev/null)
    __@NAME@_debug "reply: ${out//$'\n'/ | }"

    lastLine=${out##*$'\n'}
    if [[ $lastLine == :* ]]; then
        directive=${lastLine#:}
        if [[ $out == *$'\n'* ]]; then
            out=${out%$'\n'*}
        else
            out=""
        fi
    fi
    if [[ $directive != <-> ]]; then
        directive=0
    fi
    __@NAME@_debug "directive: $directive"

    if (( directive & shellCompDirectiveError )); then
        __@NAME@_debug "action: the program reported an error, nothing is offered"
        return 1
    fi

    for line in "${(@f)out}"; do
        if [[ $line == "$activeHelpMarker"* ]]; then
            messages+=("${line#"$activeHelpMarker"}")
        elif [[ -n $line ]]; then
            names+=("${line%%$'\t'*}")
            # _describe reads "name:description", so colons in the name are escaped.
            name=${flagPrefix}${line%%$'\t'*}
            name=${name//:/\\:}
            if [[ $line == *$'\t'* ]]; then
                completions+=("$name:${line#*$'\t'}")
            else
                completions+=("$name")
            fi
        fi
    done

    if (( ${#messages} )); then
        for message in "${messages[@]}"; do
            compadd -x "${message//\%/%%}"
        done
        if (( ${#completions} || !(directive & shellCompDirectiveNoFileComp) )); then
            compadd -x -- "--"
        fi
    fi

    if (( directive & shellCompDirectiveFilterFileExt )); then
        for name in "${names[@]}"; do
            if [[ $name == \** ]]; then
                globs+=("$name")
            else
                globs+=("*.$name")
            fi
        done
        __@NAME@_debug "action: files matching ${globs[*]}"
        _files -g "${(j: :)globs}"
        return
    fi
    if (( directive & shellCompDirectiveFilterDirs )); then
        if [[ -n ${names[1]:-} ]]; then
            __@NAME@_debug "action: directories in ${names[1]}"
            # _files takes the directory as a prefix to the names it offers: make it absolute.
            _files -W "${names[1]:a}" -/
        else
            __@NAME@_debug "action: directories"
            _files -/
        fi
        return
    fi

    if (( directive & shellCompDirectiveNoSpace )); then
        __@NAME@_debug "action: no space after the word"
        describeOptions+=(-S '')
    fi
    if (( directive & shellCompDirectiveKeepOrder )); then
        __@NAME@_debug "action: keep the order"
        # An unsorted group keeps the program's order.
        if _describe -V "completions" completions "${describeOptions[@]}"; then
            return 0
        fi
    elif _describe "completions" completions "${describeOptions[@]}"; then
        return 0
    fi

    if (( directive & shellCompDirectiveNoFileComp )); then
        __@NAME@_debug "action: nothing matches, and no file names"
        return 1
    fi
    __@NAME@_debug "action: nothing matches, file names"
    _files
}

# Installed on the function path, this file is the body of _@NAME@ and runs at the first
# completion: complete now. Sourced, it only defines the functions.
if [[ ${funcstack[1]-} == _@NAME@ ]]; then
    _@NAME@ "$@"
fi

# fish completion for @NAME_PADDED@ -*- shell-script -*-

# Completion for @NAME@. The program itself decides what to offer: this script passes it the
# words typed so far through "@NAME@ @REQUEST@" and hands the reply to fish.

# Completions already installed for @NAME@ are loaded first, so that they cannot replace these
# functions and entries later.
if type -q "@NAME@"
    complete --do-complete "@NAME@ " >/dev/null
end

# Appends one trace line to $BASH_COMP_DEBUG_FILE when that variable is set.
function __@NAME@_debug
    set -l file "$BASH_COMP_DEBUG_FILE"
    if test -n "$file"
        echo "$argv" >>$file
    end
end

# Prints the program's reply for the command line up to the cursor, without the empty lines at
# its end.
function __@NAME@_perform_completion
    __@NAME@_debug "=== completion of: "(commandline -cp)
    set -l tokens (commandline -opc)
    set -l current (commandline -ct)
    set -l request "$tokens[1] @REQUEST@"
    set -e tokens[1]
    # Every word is escaped, so an empty word under the cursor is still passed.
    for token in $tokens
        set request "$request "(string escape -- $token)
    end
    set request "$request "(string escape -- "$current")
    __@NAME@_debug "request: $request"

    # fish shows no active help, so the program need not produce any.
    set -lx @ACTIVE_HELP_VAR@ 0
    set -l reply (eval $request 2>/dev/null)
    while test (count $reply) -gt 0; and test -z "$reply[-1]"
        set -e reply[-1]
    end
    __@NAME@_debug "reply: "(string join ' | ' -- $reply)
    string join \n -- $reply
end

# One request per completion attempt: fish evaluates several entries, and each needs the reply.
function __@NAME@_perform_completion_once
    if set -q __@NAME@_perform_completion_once_result
        return 0
    end
    set -g __@NAME@_perform_completion_once_result (__@NAME@_perform_completion)
end

# The condition of the entry that fish evaluates last: it ends the attempt by dropping the
# cached reply, and never applies.
function __@NAME@_clear_perform_completion_once_result
    set -e __@NAME@_perform_completion_once_result
    return 1
end

# The directive of the current reply, 0 when it has none.
function __@NAME@_directive
    __@NAME@_perform_completion_once
    set -l directive (string sub --start 2 -- "$__@NAME@_perform_completion_once_result[-1]")
    if string match -qr -- '^[0-9]+$' "$directive"
        echo $directive
    else
        echo 0
    end
end

function __@NAME@_requires_order_preservation
    set -l shellCompDirectiveKeepOrder 32
    test (math "bitand("(__@NAME@_directive)", $shellCompDirectiveKeepOrder)") -ne 0
end

# Fills __@NAME@_comp_results with the candidates. Fails when fish should complete file names
# instead.
function __@NAME@_prepare_completions
    set -l shellCompDirectiveError 1
    set -l shellCompDirectiveNoSpace 2
    set -l shellCompDirectiveNoFileComp 4
    set -l shellCompDirectiveFilterFileExt 8
    set -l shellCompDirectiveFilterDirs 16

    set -g __@NAME@_comp_results
    set -l directive (__@NAME@_directive)
    set -l lines $__@NAME@_perform_completion_once_result
    if test (count $lines) -gt 0
        set -e lines[-1]
    end
    __@NAME@_debug "directive: $directive"

    if test (math "bitand($directive, $shellCompDirectiveError)") -ne 0
        __@NAME@_debug "action: the program reported an error, file names"
        return 1
    end
    if test (math "bitand($directive, $shellCompDirectiveFilterFileExt + $shellCompDirectiveFilterDirs)") -ne 0
        __@NAME@_debug "action: file or directory filters are not supported, file names"
        return 1
    end
    set -l nospace (math "bitand($directive, $shellCompDirectiveNoSpace)")
    set -l nofiles (math "bitand($directive, $shellCompDirectiveNoFileComp)")

    # fish replaces the whole token, so a flag's "-...=" goes back before each value.
    set -l current (commandline -ct)
    set -l prefix (string match -r -- '-.*=' "$current")
    for line in $lines
        if test -n "$line"
            set -a __@NAME@_comp_results "$prefix$line"
        end
    end

    # Whether any candidate really matches decides between no space, candidates and file names,
    # so here only the candidates that begin with the token count.
    if test $nospace -ne 0 -o $nofiles -eq 0
        set -l matching
        set -l length (string length -- "$current")
        for candidate in $__@NAME@_comp_results
            set -l name (string split -m 1 \t -- $candidate)[1]
            if test "$current" = (string sub --length $length -- "$name")
                set -a matching $candidate
            end
        end
        set __@NAME@_comp_results $matching
    end

    if test $nospace -ne 0; and test (count $__@NAME@_comp_results) -eq 1
        # fish adds a blank after a single candidate unless it ends in one of these; a second
        # candidate with a "." makes the word common to both, and no blank is added.
        set -l name (string split -m 1 \t -- $__@NAME@_comp_results[1])[1]
        if not string match -qr -- '[@=/:.,]$' "$name"
            __@NAME@_debug "action: no space after the word"
            set -a __@NAME@_comp_results "$name."
        end
    end

    if test (count $__@NAME@_comp_results) -eq 0; and test $nofiles -eq 0
        __@NAME@_debug "action: nothing matches, file names"
        return 1
    end
    __@NAME@_debug "offered: "(string join ' | ' -- $__@NAME@_comp_results)
    return 0
end

complete -c @NAME@ -e
# fish evaluates the entries in the reverse order of their definition: the clearing one last.
complete -c @NAME@ -n __@NAME@_clear_perform_completion_once_result
complete -c @NAME@ -n 'not __@NAME@_requires_order_preservation; and __@NAME@_prepare_completions' -f -a '$__@NAME@_comp_results'
complete -c @NAME@ -n '__@NAME@_requires_order_preservation; and __@NAME@_prepare_completions' -f -k -a '$__@NAME@_comp_results'

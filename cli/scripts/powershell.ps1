# powershell completion for @NAME_PADDED@ -*- shell-script -*-

# Completion for @NAME@. The program itself decides what to offer: this script passes it the
# command line typed so far through "@NAME@ @REQUEST@" and hands the reply to PowerShell.

# Appends one trace line to $env:BASH_COMP_DEBUG_FILE when that variable is set.
function __@NAME@_debug {
    if ($env:BASH_COMP_DEBUG_FILE) {
        "$args" | Out-File -Append -FilePath "$env:BASH_COMP_DEBUG_FILE"
    }
}

# A backtick before every character that PowerShell would otherwise read as syntax.
filter __@NAME@_escapeStringWithSpecialChars {
    $_ -replace '\s|#|@|\$|;|,|''|\{|\}|\(|\)|"|`|\||<|>|&', '`$&'
}

[scriptblock]${__@NAME@CompleterBlock} = {
    param(
        $WordToComplete,
        $CommandAst,
        $CursorPosition
    )

    $ShellCompDirectiveError = 1
    $ShellCompDirectiveNoSpace = 2
    $ShellCompDirectiveNoFileComp = 4
    $ShellCompDirectiveFilterFileExt = 8
    $ShellCompDirectiveFilterDirs = 16
    $ShellCompDirectiveKeepOrder = 32

    # The command line up to the cursor; the program is what comes before the first blank.
    $Command = $CommandAst.Extent.Text
    $Cut = $CursorPosition - $CommandAst.Extent.StartOffset
    if ($Command.Length -gt $Cut) {
        $Command = $Command.Substring(0, $Cut)
    }
    __@NAME@_debug ""
    __@NAME@_debug "=== completion of: $Command; word: '$WordToComplete'; cursor: $CursorPosition"
    $Program, $Arguments = $Command.Split(" ", 2)
    $RequestComp = "$Program @REQUEST@ $Arguments"

    if ($WordToComplete -ne "") {
        $WordToComplete = $Arguments.Split(" ")[-1]
    }
    # The program completes a flag's value after its "="; the flag goes back before each value.
    $Flag = ""
    $IsEqualFlag = $WordToComplete -like "--*=*"
    if ($IsEqualFlag) {
        $Flag, $WordToComplete = $WordToComplete.Split("=", 2)
        $Flag = "$Flag="
    }

    # An empty word under the cursor must reach the program as an empty argument.
    if ($WordToComplete -eq "" -and -not $IsEqualFlag) {
        $Major = $PSVersionTable.PSVersion.Major
        $Minor = $PSVersionTable.PSVersion.Minor
        if ($Major -lt 7 -or ($Major -eq 7 -and $Minor -lt 2) -or
            ($Major -eq 7 -and $Minor -eq 2 -and -not [ExperimentalFeature]::IsEnabled("PSNativeCommandArgumentPassing")) -or
            ($PSNativeCommandArgumentPassing -eq "Legacy")) {
            # Older argument passing drops a plain "" on its way to a native program.
            $RequestComp = "$RequestComp" + ' `"`"'
        } else {
            $RequestComp = "$RequestComp" + ' ""'
        }
    }
    __@NAME@_debug "request: $RequestComp"

    # PowerShell shows no active help, so the program need not produce any.
    $env:@ACTIVE_HELP_VAR@ = 0
    try {
        $Out = @(Invoke-Expression -Command "$RequestComp 2>`$null")
    } catch {
        __@NAME@_debug "request failed: $_"
        return
    }
    __@NAME@_debug "reply: $($Out -join ' | ')"

    $Directive = 0
    if ($Out.Count -gt 0) {
        $DirectiveLine = $Out[-1]
        $Text = "$DirectiveLine".TrimStart(":")
        if ($Text -match '^[0-9]+$') {
            $Directive = [int]$Text
        }
        $Out = @($Out | Where-Object { $_ -ne $DirectiveLine })
    }
    __@NAME@_debug "directive: $Directive"

    if ($Directive -band $ShellCompDirectiveError) {
        __@NAME@_debug "action: the program reported an error, nothing is offered"
        return ""
    }
    if ($Directive -band ($ShellCompDirectiveFilterFileExt + $ShellCompDirectiveFilterDirs)) {
        __@NAME@_debug "action: file or directory filters are not supported, nothing is offered"
        return ""
    }

    $Pattern = [WildcardPattern]::Escape($WordToComplete) + "*"
    [Array]$Values = $Out | Where-Object { $_ -ne "" } | ForEach-Object {
        $Name, $Description = "$_".Split("`t", 2)
        if (-not $Description) {
            $Description = " "
        }
        @{ Name = $Name; Description = $Description }
    } | Where-Object { $_.Name -like $Pattern }
    if (-not ($Directive -band $ShellCompDirectiveKeepOrder)) {
        [Array]$Values = $Values | Sort-Object -Property { $_.Name }
    }
    foreach ($Value in $Values) {
        $Value.Name = "$Flag$($Value.Name)"
    }

    if ($Values.Count -eq 0) {
        if ($Directive -band $ShellCompDirectiveNoFileComp) {
            # One empty result keeps PowerShell from completing paths.
            __@NAME@_debug "action: nothing matches, and no file names"
            return ""
        }
        __@NAME@_debug "action: nothing matches, file names"
        return
    }

    $Space = " "
    if ($Directive -band $ShellCompDirectiveNoSpace) {
        __@NAME@_debug "action: no space after the word"
        $Space = ""
    }
    $Mode = ""
    if (Get-Command -Name Get-PSReadLineKeyHandler -ErrorAction SilentlyContinue) {
        $Mode = (Get-PSReadLineKeyHandler | Where-Object { $_.Key -eq "Tab" }).Function
    }
    __@NAME@_debug "tab mode: $Mode"
    $Full = $ExecutionContext.SessionState.LanguageMode -eq "FullLanguage"

    $Longest = 0
    foreach ($Value in $Values) {
        if ($Value.Name.Length -gt $Longest) {
            $Longest = $Value.Name.Length
        }
    }
    foreach ($Value in $Values) {
        $Text = $Value.Name | __@NAME@_escapeStringWithSpecialChars
        $List = $Value.Name
        $Tip = $Value.Description
        switch ($Mode) {
            "Complete" {
                if ($Values.Count -eq 1) {
                    $Text = "$Text$Space"
                } elseif ($Value.Description -ne " ") {
                    $List = $Value.Name.PadRight($Longest) + "  ($($Value.Description))"
                }
            }
            "MenuComplete" {
                $Text = "$Text$Space"
            }
            Default {
                $Tip = $Value.Name
            }
        }
        if ($Full) {
            [System.Management.Automation.CompletionResult]::new($Text, $List, "ParameterValue", $Tip)
        } else {
            $Text
        }
    }
}

Register-ArgumentCompleter -Native -CommandName "@NAME@" -ScriptBlock ${__@NAME@CompleterBlock}

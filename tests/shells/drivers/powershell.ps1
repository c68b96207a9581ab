# Runs completion cases in PowerShell: TabExpansion2 gives what a Tab press would offer, in each
# of the Tab key's modes that the script tells apart.
#
#   pwsh -File powershell.ps1 DESC-CASES NODESC-CASES
#
# The cases files hold "name TAB reply TAB command line" lines: the first file's cases run with
# the script, the second's with the script for --no-descriptions. For each case and Tab mode it
# prints the replaced range and each result's completion text, list text, kind and tooltip.
param($DescCases, $NoDescCases)
$ErrorActionPreference = "Stop"
$PSStyle.OutputRendering = "PlainText"

function Show($Line) {
    try {
        $Result = TabExpansion2 -inputScript $Line -cursorColumn $Line.Length
    } catch {
        # The completer's single empty result, by which it keeps PowerShell from completing
        # paths: TabExpansion2 rejects it, and the line editor then offers nothing.
        $Message = $_.Exception.InnerException.Message
        if ($Message -like '*"completionText" is null*') {
            "one empty result: nothing offered"
            return
        }
        throw
    }
    "replaces $($Result.ReplacementLength) at $($Result.ReplacementIndex)"
    foreach ($Match in $Result.CompletionMatches) {
        "<$($Match.CompletionText)> <$($Match.ListItemText)> <$($Match.ResultType)> <$($Match.ToolTip)>"
    }
}

# Loads the script, after checking that it parses without errors.
function Load($Flags) {
    $Script = zarn completion powershell @Flags | Out-String
    $Errors = $null
    [void][System.Management.Automation.Language.Parser]::ParseInput($Script, [ref]$null, [ref]$Errors)
    foreach ($ParseError in $Errors) {
        "syntax error: $ParseError"
    }
    # As the help of `zarn completion powershell` says.
    zarn completion powershell @Flags | Out-String | Invoke-Expression
}

function Run($Cases, $Only = $null, $Suffix = "") {
    foreach ($Case in Get-Content -LiteralPath $Cases) {
        $Name, $Reply, $Line = $Case.Split("`t", 3)
        if ($Only -and $Name -notin $Only) {
            continue
        }
        $env:ZARN_STANDIN_CASE = $Name
        $env:ZARN_STANDIN_REPLY = $Reply
        "### $Name$Suffix"
        $First = $null
        foreach ($TabMode in "Complete", "MenuComplete", "TabCompleteNext") {
            Set-PSReadLineKeyHandler -Key Tab -Function $TabMode
            $Shown = (Show $Line) -join "`n"
            if ($null -eq $First) {
                $First = $Shown
                "[$TabMode]"
                $Shown
            } elseif ($Shown -eq $First) {
                "[$TabMode] same"
            } else {
                "[$TabMode]"
                $Shown
            }
        }
    }
}

# Dot-sourced, so that the script defines its functions here, as it does at a prompt.
. Load @()
Run $DescCases
# With the older way of passing arguments to programs, the empty word must still arrive empty.
$PSNativeCommandArgumentPassing = "Legacy"
Run $DescCases @("root", "fetch") " (legacy argument passing)"
$PSNativeCommandArgumentPassing = "Standard"
if ((Get-Item -LiteralPath $NoDescCases).Length -gt 0) {
    . Load @("--no-descriptions")
    Run $NoDescCases
}

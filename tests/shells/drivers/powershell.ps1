# Runs completion cases in PowerShell: TabExpansion2 gives what a Tab press would offer, in each
# of the Tab key's modes that the script tells apart.
#
#   pwsh -File powershell.ps1 CASES desc|nodesc|installed
#
# CASES holds "name TAB reply TAB command line" lines. For each case and mode it prints the
# replaced range and each result's completion text, list text, kind and tooltip, in brackets.
param($Cases, $Mode)
$ErrorActionPreference = "Stop"
$PSStyle.OutputRendering = "PlainText"

# The script must parse without errors before it is loaded.
$Flags = @()
if ($Mode -eq "nodesc") {
    $Flags = @("--no-descriptions")
}
$Errors = $null
[void][System.Management.Automation.Language.Parser]::ParseInput((zarn completion powershell @Flags | Out-String), [ref]$null, [ref]$Errors)
foreach ($ParseError in $Errors) {
    "syntax error: $ParseError"
}

if ($Mode -eq "nodesc") {
    zarn completion powershell --no-descriptions | Out-String | Invoke-Expression
} else {
    zarn completion powershell | Out-String | Invoke-Expression
}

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

foreach ($Case in Get-Content -LiteralPath $Cases) {
    $Name, $Reply, $Line = $Case.Split("`t", 3)
    $env:ZARN_STANDIN_CASE = $Name
    $env:ZARN_STANDIN_REPLY = $Reply
    "### $Name"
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

# Runs completion cases in fish: `complete -C` gives what a Tab press would offer.
#
#   fish fish.fish CASES desc|nodesc|installed
#
# CASES holds "name TAB reply TAB command line" lines. For each case it prints the candidates,
# each with its description after a tab, as fish lists them.
set -l cases $argv[1]
set -l mode $argv[2]

switch $mode
    case nodesc
        zarn completion fish --no-descriptions | source
    case installed
        # fish loads it from there at the first completion of zarn.
        mkdir -p ~/.config/fish/completions
        zarn completion fish >~/.config/fish/completions/zarn.fish
    case '*'
        zarn completion fish | source
end

while read -l --delimiter \t name reply line
    set -gx ZARN_STANDIN_CASE $name
    set -gx ZARN_STANDIN_REPLY $reply
    echo "### $name"
    complete -C "$line"
end <$cases

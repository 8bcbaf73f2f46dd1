# bash completion for vadel-cli. The commands, their options and the simulated box's options
# are read from the program's own --help, so they follow the vadel-cli that is installed.

# The options of one --help text: "--name" or, for an option taking a value, "--name <value>".
_vadel_cli_options()
{
    sed -n 's/^  \(-[A-Za-z], \)\{0,1\}\(--[A-Za-z0-9-]*\)\( <[^>]*>\)\{0,1\}.*/\2\3/p'
}

_vadel_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    local program=${words[0]} command= i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            -*) ;;
            *) command=${words[i]}; break ;;
        esac
    done

    local help
    if [[ -n $command ]]; then
        help=$("$program" "$command" --help 2>/dev/null) || return
    else
        help=$("$program" --help 2>/dev/null) || return
    fi

    # --simulate=OPTIONS: the comma-separated list in its help, completed item by item.
    if [[ -z $command && $prev == --simulate ]] && $split; then
        local items
        items=$(sed -n '/--simulate/,/^  -/p' <<<"$help" | tr -s ' \n' ' ' |
            sed -n 's/.*(\([^)]*\)).*/\1/p' | sed 's/, */ /g; s/=[A-Za-z]*/=/g')
        local done_part=${cur%,*}
        [[ $done_part == "$cur" ]] && done_part= || done_part+=,
        COMPREPLY=($(compgen -P "$done_part" -W "$items" -- "${cur##*,}"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    # The value of an option that takes one: a file where the help says so.
    local option
    while read -r option; do
        if [[ $option == "$prev <"* ]]; then
            case ${option#* } in
                *file* | *FILE* | *path* | *PATH*) _filedir ;;
            esac
            return
        fi
    done < <(_vadel_cli_options <<<"$help")

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_vadel_cli_options <<<"$help" | cut -d' ' -f1)" -- "$cur"))
        [[ -z $command ]] && COMPREPLY+=($(compgen -W "--simulate=" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$(sed -n '/^Commands:$/,/^$/s/^  \([a-z][a-z0-9-]*\)  .*/\1/p' <<<"$help")" -- "$cur"))
    elif grep -q '^Arguments:' <<<"$help"; then
        _filedir
    fi
} &&
    complete -F _vadel_cli vadel-cli

# Bash completion for music-data: its commands, each command's options, tables and charts.
# Each command's block lists its options as the tool's parser has them (a test compares them).

_music_data() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "format check next-id bms add help --help --version" -- "$cur"))
        return
    fi

    local command=${COMP_WORDS[1]} options files=json
    case $command in
        (format)
            options="--in-place --no-backup --help"
            ;;
        (check)
            options="--strict --json --help"
            ;;
        (next-id)
            options="--help"
            ;;
        (bms)
            options="--encoding --help"
            files=charts
            ;;
        (add)
            options="--allow-duplicates --dry-run --no-backup --encoding --help"
            files=charts
            ;;
        (*)
            return
            ;;
    esac

    if [[ $prev == --encoding ]]; then
        COMPREPLY=($(compgen -W "shift_jis utf-8 auto" -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # Tables are JSON files; charts and folders of charts for bms and add (after add's table).
    local IFS=$'\n'
    if [[ $files == charts && ! ($command == add && $COMP_CWORD -le 2) ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    else
        COMPREPLY=($(compgen -f -X '!*.[jJ][sS][oO][nN]' -- "$cur") $(compgen -d -- "$cur"))
    fi
    compopt -o filenames 2>/dev/null
}

complete -F _music_data music-data

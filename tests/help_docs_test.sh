#!/usr/bin/env bash
# The man page and the Bash completion against the program's own --help: every command and option that
# --help lists is in the man page, and the completion offers exactly the commands and, after each
# command, exactly the options --help gives for it.
# Usage: help_docs_test.sh man PROGRAM MAN_PAGE.gz
#        help_docs_test.sh completion PROGRAM COMPLETION_FILE
set -euo pipefail
mode="$1"
program="$2"
file="$3"
help="$("$program" --help)"

# The commands, one a line, as --help lists them under "Commands:".
commands() {
    sed -n '/^Commands:/,/^Options:/p' <<<"$help" | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p'
}
# The options --help gives for COMMAND: those on its line and in the text below it.
options_of() {
    sed -n '/^Commands:/,/^Options:/p' <<<"$help" |
        awk -v c="$1" '/^  [a-z]/ { inside = ($1 == c) } inside' |
        grep -o -- '--[a-z][a-z-]*' | sort -u
}
# The options of the window (the usage lines) and the program's own (under "Options:").
program_options() {
    { sed -n '/^Usage:/,/^$/p' <<<"$help"; sed -n '/^Options:/,/^$/p' <<<"$help"; } |
        grep -o -- '--[a-z][a-z-]*' | sort -u
}

status=0
fail() {
    echo "$*"
    status=1
}
[ "$(commands | wc -l)" -ge 5 ] || fail "--help lists only these commands: $(commands | tr '\n' ' ')"

case "$mode" in
man)
    # The roff source as text: "\-" is a dash, and font changes go.
    text="$(zcat "$file" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g')"
    for c in $(commands); do
        grep -q "^\.\?$c\b\|^\.[BI]* *$c\b\|^$c " <<<"$text" || fail "man page: no entry for the command $c"
        for o in $(options_of "$c"); do
            grep -q -- "$o\b" <<<"$text" || fail "man page: $c's option $o is missing"
        done
    done
    for o in $(program_options); do
        grep -q -- "$o\b" <<<"$text" || fail "man page: the option $o is missing"
    done
    version="$("$program" --version)"
    grep -q "^\.TH .*\"$version\"" <<<"$text" || fail "man page: its title line does not name \"$version\""
    for section in DESCRIPTION FILES "EXIT STATUS" "REPORTING BUGS"; do
        grep -q "^\.SH \"\?$section\"\?$" <<<"$text" || fail "man page: no section $section"
    done
    # What FILES must name: the settings, the history, the shipped pages.
    files="$(sed -n '/^\.SH FILES/,/^\.SH/p' <<<"$text")"
    for file in twinfold-aide/Twinfold.ini twinfold-aide/history.sqlite /usr/share/twinfold-aide/guide.html; do
        grep -q -- "$file" <<<"$files" || fail "man page: FILES does not name $file"
    done
    # Each exit status, and how autoplay is stopped.
    status_section="$(sed -n '/^\.SH "\?EXIT STATUS/,/^\.SH/p' <<<"$text")"
    for code in 0 1 2; do
        grep -q "^\.B $code$" <<<"$status_section" || fail "man page: EXIT STATUS does not explain $code"
    done
    grep -q 'Ctrl+Alt+S' <<<"$text" || fail "man page: the stop key is not named"
    ;;
completion)
    # What the completion offers for the words of a command line, the last being the one completed.
    offers() {
        # shellcheck disable=SC1090
        bash -c 'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _twinfold_aide
                 printf "%s\n" "${COMPREPLY[@]}"' "$file" "$@" | sort -u
    }
    registered="$(bash -c 'source "$0"; complete -p twinfold-aide' "$file")"
    [[ $registered == *"-F _twinfold_aide twinfold-aide"* ]] || fail "completion: not registered: $registered"

    expected="$({ commands; program_options; } | sort -u)"
    got="$(offers twinfold-aide "")"
    [ "$got" = "$expected" ] || fail "completion of the first word: $(diff <(echo "$expected") <(echo "$got") | tr '\n' ' ')"
    for c in $(commands); do
        expected="$(options_of "$c")"
        got="$(offers twinfold-aide "$c" --)"
        [ "$got" = "$expected" ] || fail "completion after $c: $(diff <(echo "$expected") <(echo "$got") | tr '\n' ' ')"
    done

    # Every value that --help gives as choices (--brain 1|2) is completed with exactly those words.
    while read -r option choices; do
        expected="$(tr '|' '\n' <<<"$choices" | sort -u)"
        got="$(offers twinfold-aide play "$option" "")"
        [ "$got" = "$expected" ] || fail "completion of $option's value: \"$(echo $got)\", --help says $choices"
    done < <(grep -o -- '--[a-z][a-z-]* [a-z0-9]*|[a-z0-9|]*' <<<"$help" | sort -u)
    [ -n "$(grep -o -- '--desktop [a-z0-9]*|[a-z0-9|]*' <<<"$help")" ] || fail "--help gives no choices for --desktop"

    # Values and file names where a command takes them. Each case: the words, then what is offered.
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    touch "$scratch/shot.png" "$scratch/trace.txt"
    cases=(
        "hint P --brain |1 2"
        "winrate --cells |0 1 2"
        "play --brain 2 --ga|--games"
        "recognise $scratch/sh|$scratch/shot.png"
        "play --trace $scratch/tr|$scratch/trace.txt"
        "--trace $scratch/tr|$scratch/trace.txt"
        "--start --|--desktop --no-history --trace"
        "--start --trace t --no-history --|--desktop"
        "search P --max-depth |"
        "mov|moves"
        "unknown --|"
        "--desktop |auto portal wayland x11"
        "play --desktop wa|wayland"
    )
    for c in "${cases[@]}"; do
        read -r -a words <<<"${c%%|*}"
        [[ ${c%%|*} == *" " ]] && words+=("")
        got="$(offers twinfold-aide "${words[@]}" | tr '\n' ' ' | sed 's/ $//')"
        [ "$got" = "${c#*|}" ] || fail "completion of \"${c%%|*}\": \"$got\", expected \"${c#*|}\""
    done
    ;;
*)
    echo "help_docs_test.sh: man or completion, not $mode" >&2
    exit 2
    ;;
esac
[ $status -eq 0 ] && echo "$mode: every command and option of --help"
exit $status

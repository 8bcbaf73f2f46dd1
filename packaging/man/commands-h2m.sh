#!/bin/sh
# commands-h2m.sh PROGRAM OUTPUT: a help2man include with one subsection per command of
# PROGRAM (vadel-cli), each its own --help, so the manual page follows the commands there are.
set -eu
program=$1
output=$2

# The command names: the lines of the "Commands:" list in the program's help.
commands=$("$program" --help | sed -n '/^Commands:$/,/^$/s/^  \([a-z][a-z0-9-]*\)  .*/\1/p')
[ -n "$commands" ] || { echo "$0: no commands in '$program --help'" >&2; exit 1; }

{
  echo "[COMMANDS IN DETAIL]"
  for command in $commands; do
    echo ".SS $command"
    echo ".nf"
    # Folded for the page's width; backslashes, leading dots or quotes and dashes as roff has them.
    "$program" "$command" --help | fold -s -w 78 |
      sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
    echo ".fi"
  done
} >"$output"

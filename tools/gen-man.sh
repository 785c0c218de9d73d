#!/usr/bin/env bash
# Makes the manual page braille(1), docs/braille.1, with help2man from the command's own --help
# and --version and the hand-written sections of docs/braille.h2m:
#   tools/gen-man.sh [BRAILLE]           writes docs/braille.1 (BRAILLE: default build/braille)
#   tools/gen-man.sh --check BRAILLE     exits 1 and shows the difference when docs/braille.1
#                                        is not what BRAILLE gives (77 without help2man)
# The page's date is the release day of the command's version in CHANGELOG.md, so that one
# command always gives the same page. help2man puts everything after "Examples:" into the
# EXAMPLES section: the help it reads has its examples moved to the end (each marked "$ " as
# help2man wants a command shown as typed), and its "Exit status:" paragraph made a section of
# its own before them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
tool=${1:-$root/build/braille}
page=$root/docs/braille.1

if ! command -v help2man >/dev/null; then
  echo "gen-man: help2man is missing (Debian's help2man; tools/setup.sh installs it)" >&2
  [[ $check -eq 1 ]] && exit 77
  exit 2
fi
[[ -x $tool ]] || { echo "gen-man: no command $tool (build it first)" >&2; exit 2; }
tool=$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")

version=$("$tool" --version | sed -n '1s/.* //p')
day=$(python3 "$root/tools/debian-changelog.py" "$version" --date)
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(date -u -d "$day" +%s)
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What help2man runs: the command, its help's paragraphs rearranged.
cat >"$work/braille" <<EOF
#!/bin/sh
if [ "\$1" = --help ]; then
  "$tool" --help | awk 'BEGIN { RS = ""; ORS = "\n\n" }
    /^Examples:/ { gsub(/\n  /, "\n  \$ "); examples = \$0; next }
    /^Exit status: / { sub(/^Exit status: /, "*Exit status*\n"); status = \$0; next }
    { print }
    END { if (status != "") print status; if (examples != "") print examples }'
  exit 0
fi
exec "$tool" "\$@"
EOF
chmod +x "$work/braille"
help2man --no-info --locale=C.UTF-8 --section=1 --manual="User Commands" \
  --include="$root/docs/braille.h2m" --output="$work/braille.1" "$work/braille"

if [[ $check -eq 0 ]]; then
  cp "$work/braille.1" "$page"
  echo "gen-man: wrote $page"
elif ! diff -u "$page" "$work/braille.1"; then
  echo "gen-man: docs/braille.1 is stale: run tools/gen-man.sh $tool" >&2
  exit 1
fi

#!/usr/bin/env bash
# The README's Quick start as a newcomer meets it: clones the repository, reads the first code
# block under "## Quick start", which must hold exactly two commands, checks that .ci/run calls
# the second (the tests) and runs the first in the clone, whose output must begin with what
# the README shows after it.
#   check-quickstart.sh SOURCE_DIR WORK_DIR
# Exits 77 (skipped) when SOURCE_DIR is no git work tree.
set -euo pipefail
source=$1 work=$2

fail() {
  echo "check-quickstart: $*" >&2
  exit 1
}

git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1 || {
  echo "check-quickstart: $source is no git work tree: skipped"
  exit 77
}
rm -rf "$work"
mkdir -p "$work"
clone=$work/clone
git clone -q "$source" "$clone" || fail "cloning $source"
cd "$clone"

# The Quick start's code blocks: the commands, then what the first prints.
blocks=$(python3 - README.md <<'EOF'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
start = lines.index("## Quick start") + 1
end = next((i for i in range(start, len(lines)) if lines[i].startswith("## ")), len(lines))
blocks, block = [], None
for line in lines[start:end]:
    if line.startswith("```"):
        if block is None:
            block = []
        else:
            blocks.append(block)
            block = None
    elif block is not None:
        block.append(line)
if len(blocks) < 2:
    sys.exit("the Quick start has fewer than two code blocks")
print("\n".join(l for l in blocks[0] if l.strip()))
print("\x1e")
print("\n".join(blocks[1]))
EOF
) || fail "reading README.md"
commands=${blocks%%$'\n\x1e'*}
shown=${blocks#*$'\x1e\n'}

mapfile -t command_lines <<<"$commands"
[[ ${#command_lines[@]} -eq 2 ]] ||
  fail "the Quick start holds ${#command_lines[@]} commands, not two: $commands"
first=${command_lines[0]} second=${command_lines[1]}

# .ci/run runs the second command (a line of its own, not a comment).
grep -v '^[[:space:]]*#' .ci/run | grep -Eq "(^|[[:space:]])(exec[[:space:]]+)?$second([[:space:]]|$)" ||
  fail ".ci/run does not call '$second'"

# The first command, as written, in the clone.
out=$(bash -c "$first" 2>"$work/first.err") || {
  cat "$work/first.err" >&2
  fail "'$first' failed"
}
[[ $out == "$shown"* ]] || {
  diff <(echo "$shown") <(echo "$out" | head -n "$(wc -l <<<"$shown")") >&2 || true
  fail "'$first' does not print what the README shows"
}
echo "check-quickstart: '$first' and '$second' are the Quick start; .ci/run calls '$second'"

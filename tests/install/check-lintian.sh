#!/usr/bin/env bash
# Runs lintian (its default profile) on the Debian packages in DIR: fails on any error and on
# any warning that the packages' own overrides do not cover; exits 77 without lintian.
#   check-lintian.sh DIR
set -euo pipefail
dir=$1

command -v lintian >/dev/null || { echo "check-lintian: lintian is missing; not run"; exit 77; }
shopt -s nullglob
packages=("$dir"/libbraille*.deb)
[[ ${#packages[@]} -eq 2 ]] || { echo "check-lintian: expected two packages in $dir" >&2; exit 1; }

lintian --version
# Overridden tags are shown (O:) so that the log says what was let through; lintian's exit
# status would count those too, so its E: and W: lines decide.
out=$(lintian --fail-on none --show-overrides "${packages[@]}" 2>&1) || {
  printf '%s\n' "$out" >&2
  echo "check-lintian: lintian failed" >&2
  exit 1
}
printf '%s\n' "$out" | grep -v '^running with root privileges is not recommended!$' || true
if grep -q '^[EW]: ' <<<"$out"; then
  echo "check-lintian: lintian found errors or warnings" >&2
  exit 1
fi
echo "check-lintian: ${packages[*]##*/}: no error, no warning"

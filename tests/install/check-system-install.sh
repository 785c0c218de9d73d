#!/usr/bin/env bash
# Installs the Debian packages in DIR into this system with apt-get, checks what a user gets
# (the braille command, `man braille`, `import libbraille` as root, which writes byte code),
# then purges both and checks that none of their files or folders is left. Exits 77 (skipped)
# unless run as root on a system that has neither package installed, in any state. The packages
# are purged on the way out even when a check fails; one run at a time on the machine (flock).
#   check-system-install.sh DIR VERSION
set -euo pipefail
dir=$(cd "$1" && pwd) version=$2
packages=(libbraille libbraille-dev)

skip() {
  echo "check-system-install: $*; not run"
  exit 77
}
fail() {
  echo "check-system-install: $*" >&2
  exit 1
}

[[ $(id -u) -eq 0 ]] || skip "not root"
command -v apt-get >/dev/null || skip "no apt-get"
runtime=$(ls "$dir"/libbraille_"$version"_*.deb)
dev=$(ls "$dir"/libbraille-dev_"$version"_*.deb)

exec 9>/run/lock/libbraille-system-install.lock
flock -w 600 9 || fail "another run holds /run/lock/libbraille-system-install.lock"
apt=(apt-get -q -y -o DPkg::Lock::Timeout=300)
export DEBIAN_FRONTEND=noninteractive
present() {
  local package status
  for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null || true)
    [[ -z $status || $status == not-installed ]] || echo "$package"
  done
}
# On the way out, whatever a failed check left installed (or half installed) is purged.
cleanup() {
  local left
  left=$(present)
  [[ -z $left ]] && return
  # shellcheck disable=SC2086
  "${apt[@]}" purge $left >"$dir/purge.log" 2>&1 || cat "$dir/purge.log" >&2
}

found=$(present)
[[ -z $found ]] || skip "already on this system: $found"
trap cleanup EXIT

# Local files: apt-get fetches only a missing dependency (python3 and the C libraries are
# normally here).
"${apt[@]}" install "$runtime" "$dev" >"$dir/install.log" 2>&1 ||
  { cat "$dir/install.log" >&2; fail "installing the packages failed"; }
owned=$(dpkg -L "${packages[@]}" | grep -v '^/\.$' | sort -u)

[[ $(/usr/bin/braille --version) == "braille (libbraille) $version" ]] || fail "braille --version"
[[ $(/usr/bin/braille forward 점자) == "⠨⠎⠢⠨" ]] || fail "braille forward"
[[ $(man -w braille) == /usr/share/man/man1/braille.1.gz ]] || fail "man -w braille: $(man -w braille)"
MANPAGER=cat MANWIDTH=80 man braille 2>/dev/null | grep -Eq 'braille +- +translate Korean and English' ||
  fail "man braille does not show the page"
[[ $(/usr/bin/python3 -c 'import libbraille; print(libbraille.Translator().cells("점자"))') == "⠨⠎⠢⠨" ]] ||
  fail "import libbraille"
site=$(/usr/bin/python3 -c 'import os, libbraille; print(os.path.dirname(libbraille.__file__))')
compgen -G "$site/__pycache__/*.pyc" >/dev/null || fail "no byte code in $site/__pycache__"

"${apt[@]}" purge "${packages[@]}" >"$dir/purge.log" 2>&1 ||
  { cat "$dir/purge.log" >&2; fail "purging the packages failed"; }
left=()
while read -r path; do
  # Folders that other packages share (/usr, /usr/share/doc, ...) stay; ours must go.
  if [[ -e $path || -L $path ]] && ! dpkg -S "$path" >/dev/null 2>&1; then
    left+=("$path")
  fi
done <<<"$owned"
[[ ! -e $site ]] || left+=("$site")
[[ ${#left[@]} -eq 0 ]] || fail "left after purge: ${left[*]}"
echo "check-system-install: installed, used (man, python3) and purged without a trace"

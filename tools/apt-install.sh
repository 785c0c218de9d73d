# Sourced by the scripts that install what they need. apt_install NAME [OPTION]... PACKAGE...
# installs the packages with apt-get (options such as --no-install-recommends go to apt-get);
# NAME starts its messages. apt's own lines are shown only when it fails. Without root it names
# the packages and fails.
apt_install() {
  local name=$1 log rc=0
  shift
  local packages=()
  local arg
  for arg in "$@"; do [[ $arg == -* ]] || packages+=("$arg"); done
  if [[ $(id -u) -ne 0 ]]; then
    echo "$name: missing ${packages[*]}; install as root: apt-get install ${packages[*]}" >&2
    return 1
  fi
  echo "$name: installing ${packages[*]}" >&2
  log=$(mktemp)
  if ! { DEBIAN_FRONTEND=noninteractive apt-get update -q &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "$name: installing ${packages[*]} failed" >&2
    rc=1
  fi
  rm -f "$log"
  return $rc
}

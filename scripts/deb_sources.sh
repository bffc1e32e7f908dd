#!/usr/bin/env bash
# Fetches Debian 12 source packages, each at the version asked for, and unpacks them into a
# cache folder, for the ports that build libraries of their own (the web page, Windows).
# apt reads a private deb-src list of its own, so the machine's sources and lists are left
# as they are and no root is needed; apt checks every file against Debian's signed index.
# A package already unpacked at that version is not fetched again (no network then).
#
# usage: scripts/deb_sources.sh [--dest DIR] PACKAGE=VERSION ...
#   DIR  where the sources go (default build-deps/src beside this checkout); each package
#        lands in DIR/PACKAGE-UPSTREAMVERSION (as dpkg-source names it), and the script
#        prints each one's folder, one line a package, in the order asked.
# Example: scripts/deb_sources.sh zlib=1:1.2.13.dfsg-1+deb12u1
set -euo pipefail

die() {
  echo "deb_sources: $*" >&2
  exit 1
}

here=$(cd "$(dirname "$0")/.." && pwd)
dest=$here/build-deps/src
if [ "${1:-}" = "--dest" ]; then
  [ $# -ge 2 ] || die "--dest needs a folder"
  dest=$2
  shift 2
fi
[ $# -gt 0 ] || die "usage: scripts/deb_sources.sh [--dest DIR] PACKAGE=VERSION ..."
for tool in apt-get dpkg-source; do
  command -v "$tool" >/dev/null || die "$tool is missing (packages apt and dpkg-dev)"
done

mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
apt_dir=$dest/.apt
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -r "$keyring" ] || die "no $keyring (package debian-archive-keyring)"

apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/none"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=$(id -un)"
)

# The folder dpkg-source gives a package: its name and the version without epoch or
# Debian revision.
folder_of() {
  local name=${1%%=*} version=${1#*=}
  version=${version#*:}
  version=${version%-*}
  echo "$dest/$name-$version"
}

updated=
fetch() {
  local pin=$1 folder stamp
  folder=$(folder_of "$pin")
  # A finished unpack leaves its stamp, so a fetch cut off half-way is done again.
  stamp=".deb-sources-$(echo "${pin#*=}" | tr ':' '_')"
  if [ -f "$folder/$stamp" ]; then
    echo "$folder"
    return
  fi
  if [ -z "$updated" ]; then
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    {
      for suite in bookworm bookworm-updates; do
        echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main"
      done
      echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main"
    } >"$apt_dir/sources.list"
    apt-get "${apt_options[@]}" -qq update >&2 || die "apt-get update of the private deb-src list failed"
    updated=1
  fi
  rm -rf "$folder"
  local work
  work=$(mktemp -d "$dest/.fetch-XXXXXX")
  (cd "$work" && apt-get "${apt_options[@]}" -qq source "$pin" >"$work.log" 2>&1) || {
    cat "$work.log" >&2
    rm -rf "$work" "$work.log"
    die "apt-get source $pin failed (is that version still in Debian 12?)"
  }
  rm -f "$work.log"
  local got
  got=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
  [ -n "$got" ] || { rm -rf "$work"; die "apt-get source $pin unpacked nothing"; }
  mv "$got" "$folder"
  rm -rf "$work"
  touch "$folder/$stamp"
  echo "$folder"
}

for pin in "$@"; do
  case $pin in
    *=*) ;;
    *) die "$pin: give the version too, as PACKAGE=VERSION" ;;
  esac
  fetch "$pin"
done

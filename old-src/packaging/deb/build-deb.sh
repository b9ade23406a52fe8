#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from a finished build: installs the build under
# /usr into a staging root, gives its files Debian's forms (stripped
# programs, compressed manual pages, the copyright and the changelog, root
# ownership, 755 and 644 modes), computes the shared-library dependencies
# with dpkg-shlibdeps and wraps the root with dpkg-deb.
# usage: build-deb.sh BUILD_DIR SOURCE_DIR VERSION ARCHITECTURE OUTPUT.deb
set -euo pipefail
build=$(realpath "$1")
packaging=$(realpath "$2")/packaging/deb
version=$3
architecture=$4
output=$5
umask 022

# dpkg-shlibdeps expects a source tree: debian/control, and the package's
# files in debian/PACKAGE beside its DEBIAN directory.
work=$build/deb-stage
root=$work/debian/tarn
rm -rf "$work"
mkdir -p "$work/debian"
printf 'Source: tarn\n\nPackage: tarn\nArchitecture: any\n' > "$work/debian/control"

mkdir -p "$root/DEBIAN"
DESTDIR=$root cmake --install "$build" --prefix /usr > /dev/null

doc=$root/usr/share/doc/tarn
mkdir -p "$doc"
cp "$packaging/copyright" "$doc/copyright"
sed "s/@VERSION@/$version/" "$packaging/changelog.in" > "$work/changelog"
gzip -9n < "$work/changelog" > "$doc/changelog.Debian.gz"
find "$root/usr/share/man" -type f -name '*.[1-8]' -exec gzip -9n {} +
if [ -s "$packaging/lintian-overrides" ]; then
  mkdir -p "$root/usr/share/lintian/overrides"
  cp "$packaging/lintian-overrides" "$root/usr/share/lintian/overrides/tarn"
fi

programs=()
while IFS= read -r -d '' file; do
  if [ "$(head -c 4 "$work/$file" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ]; then
    programs+=("$file")
  fi
done < <(cd "$work" && find debian/tarn/usr -type f -perm -u+x -print0 | sort -z)
# The sections Debian's own packaging removes, debugging symbols included.
(cd "$work" && strip --remove-section=.comment --remove-section=.note --strip-unneeded "${programs[@]}")

find "$root" -type d -exec chmod 755 {} +
find "$root" -type f -perm -u+x -exec chmod 755 {} +
find "$root" -type f ! -perm -u+x -exec chmod 644 {} +

shlibs=$(cd "$work" && dpkg-shlibdeps -O "${programs[@]/#/-e}")
shlibs=${shlibs#shlibs:Depends=}
# Counted as dpkg-gencontrol counts: each file's size in KiB rounded up, and
# one for every directory and link.
installed_size=$(cd "$root" && find usr \( -type f -printf '%s\n' \) -o -printf '1024\n' |
  awk '{ total += int(($1 + 1023) / 1024) } END { print total }')

sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$architecture/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
  -e "s/@SHLIBS_DEPENDS@/$shlibs/" "$packaging/control.in" > "$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

# Every file of the package is dated by the changelog entry, so that the same
# build makes the same package.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$work/changelog" -S Timestamp)
export SOURCE_DATE_EPOCH
find "$root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
mkdir -p "$(dirname "$output")"
dpkg-deb --root-owner-group -Zxz --build "$root" "$output" > /dev/null
echo "$output: $(stat -c %s "$output") bytes, $installed_size KiB installed"

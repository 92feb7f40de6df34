#!/usr/bin/env bash
# Builds lantern_VERSION_ARCH.deb from a configured build folder whose
# `lantern` and `lantern-tool` are built: installs them into a staging tree
# with `cmake --install`, takes the shared-library dependencies from
# dpkg-shlibdeps and packs the tree with dpkg-deb.
#
#   packaging/deb/build-deb.sh BUILD_DIR OUT_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
work="$build/deb"
root="$work/root"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
if [ -z "$version" ]; then
  echo "$0: no project version in $build/CMakeCache.txt; configure the build first" >&2
  exit 1
fi

rm -rf "$work"
mkdir -p "$root/DEBIAN"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

# Debian ships programs without symbols and manual pages compressed.
for f in "$root"/usr/bin/*; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$f"
done
find "$root/usr/share/man" -type f -exec gzip -9n {} +
doc="$root/usr/share/doc/lantern"
mkdir -p "$doc"
install -m 644 "$here/copyright" "$doc/copyright"
gzip -9nc "$here/changelog" >"$doc/changelog.gz"
chmod -R u=rwX,go=rX "$root"

# dpkg-shlibdeps reads debian/control of the folder it runs in.
mkdir -p "$work/src/debian"
printf 'Source: lantern\n\nPackage: lantern\nArchitecture: any\n' >"$work/src/debian/control"
shlibs=$(cd "$work/src" && dpkg-shlibdeps -O "$root"/usr/bin/* | sed -n 's/^shlibs:Depends=//p')

size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@SHLIBS@/$shlibs/" \
  "$here/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k2) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

deb="$out/lantern_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"

#!/usr/bin/env bash
# Builds the Debian source and binary packages with dpkg-buildpackage (the
# debian/ folder, driven by debhelper) into build-package/:
# grayside_VERSION.dsc and .tar.xz, grayside_VERSION_ARCH.deb and the
# .changes. The source is the tree's files as git knows them (tracked, or new
# and not ignored), copied into build-package/src/, so that no build folder
# goes into the source package. Prints the .deb's path last.
#   DEB_BUILD_OPTIONS=nocheck ./package.sh    without the unit tests
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh package

version=$(dpkg-parsechangelog -S Version)
out=$PWD/build-package
src=$out/src/grayside-$version
rm -rf "$out"
mkdir -p "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [[ -e "$file" ]] && printf '%s\0' "$file"; done |
        tar --null -T - -cf - | tar -xf - -C "$src"
else
    tar --exclude='./build*' -cf - . | tar -xf - -C "$src"
fi
(cd "$src" && dpkg-buildpackage -us -uc --build=source,binary) >"$out/build.log" 2>&1 || {
    tail -n 60 "$out/build.log" >&2
    echo "package.sh: dpkg-buildpackage failed; the whole output is in $out/build.log" >&2
    exit 1
}
mv "$out"/src/grayside_* "$out"/src/grayside-dbgsym_* "$out"/
rm -rf "$out/src"
ls "$out"/grayside_*.deb

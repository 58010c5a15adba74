#!/usr/bin/env bash
# Builds the Debian package grayside_VERSION_ARCH.deb into build-package/:
# an optimised build installed under /usr, packed by CPack.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh package

cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-package -j"$(nproc)" --target grayside grayside_docs
rm -f build-package/grayside_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/grayside_*.deb

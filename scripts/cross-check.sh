#!/usr/bin/env bash
# Builds the parts that need no Qt (imaging, the bitmap, the BMP decoder and
# their tests) for other processors and runs the tests there under
# qemu-user-static: arm64 (little-endian, NEON kernel) and s390x (big-endian).
# The exhaustive comparison of all 2^24 colours with the exact reference runs
# on each. Installs what it needs (scripts/install-deps.sh cross); GoogleTest is
# built from Debian's sources with each cross compiler.
#   scripts/cross-check.sh [ARCH...]     ARCH: aarch64 s390x (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."

arches=("$@")
[[ ${#arches[@]} -eq 0 ]] && arches=(aarch64 s390x)

for arch in "${arches[@]}"; do
    case "$arch" in
        aarch64 | s390x) ;;
        *) echo "unknown ARCH $arch (aarch64 or s390x)" >&2; exit 2 ;;
    esac
done
scripts/install-deps.sh cross

jobs=$(nproc)
# As in the main build: with CI=true every warning is an error, on these
# processors too.
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON
for arch in "${arches[@]}"; do
    echo "== $arch: cross build (build-cross-$arch/)"
    dir=build-cross-$arch
    compiler=$arch-linux-gnu-g++
    sysroot=/usr/$arch-linux-gnu
    emulator="qemu-$arch-static;-L;$sysroot"
    common=(-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$arch"
            -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo)

    # GoogleTest from Debian's sources, built with the cross compiler.
    gtest_prefix=$PWD/$dir/googletest-install
    if [[ ! -f $gtest_prefix/.built ]]; then
        cmake -S /usr/src/googletest -B "$dir/googletest" "${common[@]}" \
            -DCMAKE_C_COMPILER="$arch-linux-gnu-gcc" -DCMAKE_INSTALL_PREFIX="$gtest_prefix" \
            -DBUILD_GMOCK=OFF >/dev/null
        cmake --build "$dir/googletest" -j"$jobs" >/dev/null
        cmake --install "$dir/googletest" >/dev/null
        touch "$gtest_prefix/.built"
    fi

    # Only the parts without Qt or X are built here, on purpose.
    cmake -S . -B "$dir" "${common[@]}" -DGRAYSIDE_WITH_QT=OFF -DGRAYSIDE_REQUIRE_ALL=OFF \
        -DGRAYSIDE_WERROR="$werror" \
        -DCMAKE_PREFIX_PATH="$gtest_prefix" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" >/dev/null
    cmake --build "$dir" -j"$jobs" --target imaging_tests bitmap_tests bmp_tests file_tests sample_tests
    echo "== $arch: tests under qemu"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs"
    # The kernel levels that ran there (the others skip), and the one chosen.
    levels=$(qemu-"$arch"-static -L "$sysroot" "$dir/tests/imaging/imaging_tests" \
                 --gtest_filter='*KernelTest.RowsOfEveryShortWidth/*' |
             sed -n 's|^\[       OK \] .*KernelTest.RowsOfEveryShortWidth/\([a-z0-9]*\).*|\1|p' |
             tr '\n' ' ')
    echo "== $arch: kernel levels run: $levels(the dispatcher chooses the last)"
done
echo "Cross checks passed: ${arches[*]}"

#!/usr/bin/env bash
# Sets up, builds tovrin in Release mode and runs it with the given arguments.
# A warm run costs little beside the program: setup asks dpkg once, the build
# tree is configured only the first time (the build itself runs CMake again
# when a CMakeLists.txt changes), and Ninja finds in a tenth of a second that
# there is nothing to build. A tree configured earlier keeps its generator.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/release"
"$root/scripts/setup.sh"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
elif [[ ! -f "$build/Makefile" && ! -f "$build/build.ninja" ]]; then
    # A configuration that stopped half way: finished with its own generator.
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tovrin --parallel "$(nproc)" >/dev/null
exec "$build/tovrin" "$@"

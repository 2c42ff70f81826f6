#!/usr/bin/env bash
# Sets up, builds tovrin in Release mode and runs it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" --target tovrin --parallel "$(nproc)" >/dev/null
exec "$root/build/release/tovrin" "$@"

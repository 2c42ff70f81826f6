#!/usr/bin/env bash
# Sets up, builds every target with warnings as errors under AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/test" -DCMAKE_BUILD_TYPE=Debug -DTOVRIN_SANITIZE=ON -DTOVRIN_WERROR=ON
cmake --build "$root/build/test" --parallel "$(nproc)"
cd "$root/build/test"
ctest --output-on-failure --parallel "$(nproc)"

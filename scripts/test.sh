#!/usr/bin/env bash
# Sets up, checks the code's layout, builds every target with warnings as
# errors under AddressSanitizer and UndefinedBehaviorSanitizer, checks that
# the repository's own Markdown and YAML are formatted, and runs the whole
# test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
# The code keeps to its own .clang-format: a file that drifted fails the run.
find "$root/src" "$root/tests" "$root/bench" "$root/fuzz" \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
# Built from scratch in unity batches with the common headers precompiled:
# a little over half the CPU time of one file at a time.
cmake -S "$root" -B "$root/build/test" -DCMAKE_BUILD_TYPE=Debug -DTOVRIN_SANITIZE=ON -DTOVRIN_WERROR=ON \
    -DTOVRIN_UNITY_BUILD=ON -DTOVRIN_PRECOMPILE_HEADERS=ON
cmake --build "$root/build/test" --parallel "$(nproc)"
# The repository's own Markdown and YAML are kept as tovrin formats them (the
# test fixtures stay out of the walk through their .ignore files).
if ! "$root/build/test/tovrin" format --check "$root"; then
    echo "test: the repository's Markdown or YAML is not formatted;" \
        "build/test/tovrin format --diff . shows what would change" >&2
    exit 1
fi
cd "$root/build/test"
ctest --output-on-failure --parallel "$(nproc)"

#!/bin/sh
# Runs the real prettier on JavaScript and TypeScript chunks of a Markdown
# file through the tovrin binary, the way a user would, and compares bytes.
# Skipped (status 77) when node or the prettier that scripts/setup.sh puts
# into the checkout's .tools directory is not there.
# Usage: prettier_test.sh TOVRIN_BINARY TOOLS_DIRECTORY
set -u
tovrin=$1
bin=$2/node_modules/.bin

if ! command -v node >/dev/null 2>&1; then
    echo "skipped: node is not installed"
    exit 77
fi
if [ ! -x "$bin/prettier" ]; then
    echo "skipped: prettier is not installed in $2 (scripts/setup.sh installs it from the npm registry)"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tovrin-prettier-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/run"
cd "$work/run" || exit 1

printf '# Script\n\n```js\nconst x = {a:1,b:2}\n```\n\n```ts\nlet y:number=1\n```\n' >a.md
printf '# Script\n\n```js\nconst x = { a: 1, b: 2 };\n```\n\n```ts\nlet y: number = 1;\n```\n' >expected.md

run() {
    HOME="$work/home" XDG_CONFIG_HOME="$work/home" PATH="$bin:$PATH" "$tovrin" "$@" >/dev/null
}

if ! run format a.md; then
    echo "tovrin format failed"
    exit 1
fi
if ! cmp -s a.md expected.md; then
    echo "prettier's chunks differ from the expected ones:"
    diff expected.md a.md
    exit 1
fi
if ! run format --check a.md; then
    echo "the formatted file is not stable under --check"
    exit 1
fi
echo "passed"

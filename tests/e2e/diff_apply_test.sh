#!/bin/sh
# The diff that `tovrin format --diff` prints must apply with `git apply` and
# with `patch` and give exactly what `tovrin format` writes, for files ended by
# LF, CRLF, a mix of them, or no final line break. (A line ended by a lone
# CR cannot be shown in a unified diff, which is read in lines ended by LF.) Run the way a
# user would, in a fresh directory outside any repository.
# Skipped (status 77) when git is not installed; patch is tried where it is.
# Usage: diff_apply_test.sh TOVRIN_BINARY
set -u
tovrin=$1

if ! command -v git >/dev/null 2>&1; then
    echo "skipped: git is not installed"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tovrin-diff-apply-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/original"
cd "$work/original" || exit 1
mkdir docs
printf '* one\r\n* two\r\n\r\nTitle\r\n=====\r\n\r\nkept\r\n' >crlf.md
printf 'a:   1\r\nb:\r\n    - x\r\n    - y\r\n' >crlf.yaml
printf '* one\r\n* two\n\nTitle\r\n=====\n' >docs/mixed.md
printf '* one\r\n* two\r\n\r\nlast' >docs/unterminated.md
printf '* one\n* two\n' >docs/lf.md

run() {
    HOME="$work/home" XDG_CONFIG_HOME="$work/home" "$tovrin" "$@"
}

fail=0
cp -R "$work/original" "$work/formatted"
(cd "$work/formatted" && run format . >/dev/null) || {
    echo "tovrin format failed"
    exit 1
}
# Paths come out as "./crlf.md", so the patch is applied with -p1.
run format --diff . >"$work/changes.diff" 2>/dev/null
if [ $? -ne 1 ]; then
    echo "tovrin format --diff did not report changes"
    exit 1
fi

# apply_and_compare NAME COMMAND...: applies the diff on standard input of
# COMMAND, run in a copy of the original files, and compares the result.
apply_and_compare() {
    name=$1
    shift
    cp -R "$work/original" "$work/$name"
    if ! (cd "$work/$name" && "$@" <"$work/changes.diff"); then
        echo "$name refused the diff"
        fail=1
    elif ! diff -r "$work/formatted" "$work/$name" >/dev/null; then
        echo "$name gave other bytes than tovrin format:"
        diff -r "$work/formatted" "$work/$name" | od -c | head -n 40
        fail=1
    fi
}

apply_and_compare git-apply git apply -p1
if command -v patch >/dev/null 2>&1; then
    apply_and_compare patch patch -s -p1
fi

[ $fail -eq 0 ] && echo "passed"
exit $fail

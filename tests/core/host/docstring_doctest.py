"""Doctest examples in docstrings formatted as Markdown stay what doctest reads.

For docstrings of the Python files this machine has that hold doctest
examples, a "# fmt: markdown" line is put in front of each (in a small file
of its own, so that a docstring tovrin refuses does not hide the others), the
files are formatted in several wrap modes, and doctest.DocTestParser must
find the same examples (source, expected output and exception message) in
each formatted docstring as in the original. The output must also still
parse (ast.parse).

Usage: python3 docstring_doctest.py TOVRIN_BINARY [LIMIT]
Exit status 77 means skipped (no docstring with examples found).
"""

import ast
import doctest
import glob
import os
import sys
import tempfile

from host_checks import docstrings, format_each, gather_cases, leading_blanks

MODES = (["--wrap", "72"], ["--wrap", "40"], ["--wrap", "sentence"], ["--wrap", "none"])


def python_files():
    files = []
    for root in sorted(glob.glob("/usr/lib/python3*")):
        for directory, subdirectories, names in os.walk(root):
            subdirectories[:] = sorted(d for d in subdirectories if d not in ("test", "tests"))
            files.extend(os.path.join(directory, n) for n in sorted(names) if n.endswith(".py"))
    return files


def examples(docstring):
    """What doctest reads from the docstring; None when it refuses it."""
    try:
        found = doctest.DocTestParser().get_examples(docstring)
    except ValueError:
        return None
    return [(e.source, e.want, e.exc_msg) for e in found]


def docstring_cases(text):
    """(source lines, indentation, examples) of the docstrings with doctest
    examples that open a line with three quotes (raw or not) and close at
    the start of a later line."""
    for value, first, last, lines in docstrings(text):
        if ">>>" not in value:
            continue
        opening, closing = lines[first].lstrip(" "), lines[last].strip()
        quote = closing[:3]
        if quote not in ('"""', "'''") or closing != quote:
            continue
        if not (opening.startswith(quote) or opening[:1] in "rR" and opening[1:].startswith(quote)):
            continue
        found = examples(value)
        if found:
            yield "".join(lines[first:last + 1]), leading_blanks(lines[first]), found


def main():
    tovrin = sys.argv[1]
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else 250
    cases = gather_cases(python_files(), ">>>", docstring_cases, limit)
    if not cases:
        print("skipped: no docstring with doctest examples under /usr/lib/python3*")
        return 77
    failures = []
    checked = refused = 0
    texts = [("class C:\n" if indent else "") + " " * indent + "# fmt: markdown\n" + source
             for name, source, indent, found in cases]
    with tempfile.TemporaryDirectory() as work:
        for mode in MODES:
            outputs = format_each(tovrin, os.path.join(work, mode[1]), texts, ".py", mode)
            for (name, source, indent, found), output in zip(cases, outputs):
                if output is None:
                    refused += 1
                    continue
                checked += 1
                try:
                    tree = ast.parse(output)
                except SyntaxError as error:
                    failures.append((name, mode, "output does not parse: %s" % error, output))
                    continue
                owner = tree.body[0] if indent else tree
                after = examples(ast.get_docstring(owner, clean=False) or "")
                if after != found:
                    failures.append((name, mode, "examples differ: %r" % (after,), output))
    for name, mode, reason, output in failures[:5]:
        print("%s (%s): %s\n--- formatted file\n%s" % (name, " ".join(mode), reason, output))
    print("%d docstrings holding %d examples, %d wrap modes: %d formatted and checked, "
          "%d refused by tovrin, %d failed"
          % (len(cases), sum(len(c[3]) for c in cases), len(MODES), checked, refused,
             len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

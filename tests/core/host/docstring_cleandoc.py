"""Docstrings formatted as Markdown keep the shape Python gives them.

For docstrings of the Python files this machine has, a "# fmt: markdown"
line is put in front of each (in a small file of its own, so that a
docstring tovrin refuses does not hide the others), the file is formatted,
and the formatted docstring, cleaned by inspect.cleandoc as help() and
documentation tools clean it, must equal the cleaned original docstring
formatted as a Markdown file at the width left beside the docstring's
indentation, but for where the first paragraph's lines break: the text
beside the opening quotes fills a line narrowed by the quotes, and that
line, quotes and indentation included, must fit the width. The output must
also still parse (ast.parse). Docstrings holding doctest sessions (">>>"
lines), which stay as written there but not in a Markdown file, are left to
docstring_doctest.py.

Usage: python3 docstring_cleandoc.py TOVRIN_BINARY [LIMIT]
Exit status 77 means skipped (no Python files found).
"""

import ast
import glob
import inspect
import os
import sys
import tempfile

from host_checks import docstrings, failed_paths, leading_blanks, run

WRAP = 72
TEMPLATE_MARKS = ("{{", "{%", "{#", "<%")


def python_files():
    files = []
    for root in sorted(glob.glob("/usr/lib/python3*")):
        for directory, subdirectories, names in os.walk(root):
            subdirectories[:] = sorted(
                d for d in subdirectories
                if d not in ("site-packages", "dist-packages", "test", "tests"))
            files.extend(os.path.join(directory, n) for n in sorted(names) if n.endswith(".py"))
    return files


def docstring_candidates(text):
    """The source lines of docstrings that open a line with three double
    quotes and close at the start of a later line, without backslashes,
    tabs or template marks (which keep a string as read or refuse it)."""
    for value, first, last, lines in docstrings(text):
        opening, closing = lines[first], lines[last]
        if not opening.lstrip(" ").startswith('"""') or closing.strip() != '"""':
            continue
        source = "".join(lines[first:last + 1])
        if "\\" in source or "\t" in source or "\r" in source or "'''" in source:
            continue
        if any(mark in source for mark in TEMPLATE_MARKS) or '"""' in source[3:-4]:
            continue
        if any(line.lstrip(" ").startswith(">>>") for line in source.splitlines()):
            continue
        yield source, leading_blanks(opening)


def indentation_width(source):
    """The indentation the formatted text is put back at: that of the lines
    after the first that hold text, or else that of the closing quotes."""
    lines = source.splitlines()
    rest = [line for line in lines[1:-1] if line.strip()]
    if rest:
        return min(leading_blanks(line) for line in rest)
    return leading_blanks(lines[-1])


def first_paragraph_joined(text):
    """The text with the lines of its first paragraph joined by spaces."""
    head, blank, rest = text.partition("\n\n")
    return " ".join(head.split()) + blank + rest


def first_line_too_long(output, indent):
    """Whether the docstring's first line, filled beside its quotes, passes
    the width although it holds more than one word."""
    for line in output.splitlines():
        if line.lstrip(" ").startswith('"""'):
            return len(line) > WRAP and len(line[indent + 3:].split()) > 1
    return False


def main():
    tovrin = sys.argv[1]
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    files = python_files()
    if not files:
        print("skipped: no Python files under /usr/lib/python3*")
        return 77
    cases = []
    for name in files:
        try:
            with open(name, encoding="utf-8") as handle:
                text = handle.read()
        except (UnicodeDecodeError, OSError):
            continue
        for source, indent in docstring_candidates(text):
            cases.append((name, source, indent))
            if len(cases) >= limit:
                break
        if len(cases) >= limit:
            break
    refused = 0
    failures = []
    checked = 0
    with tempfile.TemporaryDirectory() as work:
        # Each docstring in a file of its own, so that one that tovrin
        # refuses does not hide the others; all formatted in one run.
        python_dir = os.path.join(work, "python")
        os.mkdir(python_dir)
        paths = []
        for number, (name, source, indent) in enumerate(cases):
            path = os.path.join(python_dir, "doc%04d.py" % number)
            header = "class C:\n" if indent else ""
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(header + " " * indent + "# fmt: markdown\n" + source)
            paths.append(path)
        refused_paths = failed_paths(run(tovrin, ["format", python_dir]))
        # The cleaned docstrings as Markdown files, one run per wrap width.
        by_width = {}
        for number, (name, source, indent) in enumerate(cases):
            cleaned = inspect.cleandoc(ast.literal_eval(source.strip()))
            width = max(WRAP - indentation_width(source), 1)
            directory = os.path.join(work, "markdown%d" % width)
            if width not in by_width:
                os.mkdir(directory)
                by_width[width] = directory
            with open(os.path.join(directory, "doc%04d.md" % number), "w", encoding="utf-8") as handle:
                handle.write(cleaned + "\n")
        for width, directory in by_width.items():
            refused_paths |= failed_paths(run(tovrin, ["format", "--wrap", str(width), directory]))
        for number, (name, source, indent) in enumerate(cases):
            path = paths[number]
            width = max(WRAP - indentation_width(source), 1)
            markdown = os.path.join(by_width[width], "doc%04d.md" % number)
            if path in refused_paths or markdown in refused_paths:
                refused += 1
                continue
            with open(path, encoding="utf-8") as handle:
                output = handle.read()
            with open(markdown, encoding="utf-8") as handle:
                expected = handle.read().rstrip("\n")
            checked += 1
            try:
                tree = ast.parse(output)
            except SyntaxError as error:
                failures.append((name, source, "output does not parse: %s" % error, output))
                continue
            owner = tree.body[0] if indent else tree
            got = ast.get_docstring(owner, clean=True) or ""
            if first_paragraph_joined(got) != first_paragraph_joined(expected):
                failures.append((name, source, "cleaned docstring differs from\n" + expected, output))
            elif first_line_too_long(output, indent):
                failures.append((name, source, "first line longer than %d" % WRAP, output))
    for name, source, reason, output in failures[:5]:
        print("%s: %s\n--- docstring\n%s--- formatted file\n%s" % (name, reason, source, output))
    print("%d docstrings checked, %d refused by tovrin, %d failed" % (checked, refused, len(failures)))
    if checked == 0:
        print("skipped: no docstring could be checked")
        return 77
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

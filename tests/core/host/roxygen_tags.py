"""Roxygen blocks formatted as Markdown keep what roxygen2 reads as tags.

Every block of "#'" lines in the R files this machine has (and in the
fixture roxygen_blocks.R beside this script, written like a package's
documentation) is put in a small file of its own behind a "# fmt: markdown"
line and formatted in several wrap modes. Read as roxygen2 reads a block (a
tag is "@" and a name at the start of a line's text, and runs to the next
tag), each formatted block must hold the same tags in the same order, and
the text of its code tags (@examples, @usage, ...) must be the same, line
for line.

Usage: python3 roxygen_tags.py TOVRIN_BINARY [LIMIT]
Exit status 77 means skipped (no roxygen block found).
"""

import os
import re
import sys
import tempfile

from host_checks import format_each, gather_cases

MODES = (["--wrap", "72"], ["--wrap", "40"], ["--wrap", "20"], ["--wrap", "sentence"],
         ["--wrap", "paragraph"], ["--wrap", "none"])
ROOTS = ("/usr/lib/R", "/usr/local/lib/R", "/usr/share/R", "/usr/share/doc")
CODE_TAGS = {"eval", "evalNamespace", "evalRd", "example", "examples", "examplesIf",
             "includeRmd", "rawNamespace", "rawRd", "usage"}
ROXYGEN_LINE = re.compile(r"^\s*#'")
MARKER = re.compile(r"^\s*#' ?")
TAG = re.compile(r"^\s*@([A-Za-z][A-Za-z0-9_]*)")


def r_files():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "roxygen_blocks.R")
    files = [here] if os.path.exists(here) else []
    for root in ROOTS:
        for directory, subdirectories, names in os.walk(root):
            subdirectories.sort()
            files.extend(os.path.join(directory, n) for n in sorted(names)
                         if n.endswith((".R", ".r")))
    return files


def roxygen_blocks(text):
    block = []
    for line in text.splitlines(keepends=True):
        if ROXYGEN_LINE.match(line):
            block.append(line)
            continue
        if block:
            yield "".join(block)
        block = []
    if block:
        yield "".join(block)


def tags(block):
    """The tags of a block in order, each with the text of a code tag."""
    found = []
    for line in block.splitlines():
        text = MARKER.sub("", line, count=1)
        match = TAG.match(text)
        if match:
            found.append([match.group(1), []])
            if match.group(1) in CODE_TAGS:
                found[-1][1].append(text[match.end():])
        elif found and found[-1][0] in CODE_TAGS:
            found[-1][1].append(text)
    return [(name, "\n".join(code).rstrip("\n")) for name, code in found]


def main():
    tovrin = sys.argv[1]
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    cases = gather_cases(r_files(), "#'", lambda text: ((block,) for block in roxygen_blocks(text)),
                         limit)
    if not cases:
        print("skipped: no roxygen block found")
        return 77
    failures = []
    checked = refused = 0
    texts = ["# fmt: markdown\n" + block + "NULL\n" for name, block in cases]
    with tempfile.TemporaryDirectory() as work:
        for mode in MODES:
            outputs = format_each(tovrin, os.path.join(work, mode[1]), texts, ".R", mode)
            for (name, block), output in zip(cases, outputs):
                if output is None:
                    refused += 1
                    continue
                checked += 1
                if tags("".join(roxygen_blocks(output))) != tags(block):
                    failures.append((name, mode, block, output))
    for name, mode, block, output in failures[:5]:
        print("%s (%s): tags differ\n--- block\n%s--- formatted\n%s"
              % (name, " ".join(mode), block, output))
    print("%d blocks (%d tags, %d code tags) from %d files, %d wrap modes: %d formatted and "
          "checked, %d refused by tovrin, %d failed"
          % (len(cases), sum(len(tags(b)) for _, b in cases),
             sum(1 for _, b in cases for t in tags(b) if t[0] in CODE_TAGS),
             len({n for n, _ in cases}), len(MODES), checked, refused, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

"""Shared steps of the checks that format the machine's Python and R files
with tovrin and read the result back as Python or R tools read it."""

import ast
import os
import subprocess
import sys


def leading_blanks(line):
    return len(line) - len(line.lstrip(" "))


def gather_cases(files, mark, cases_of, limit):
    """The cases that cases_of finds in the UTF-8 files holding the mark,
    (file name, case...) each, until there are at least `limit`."""
    cases = []
    for name in files:
        if len(cases) >= limit:
            break
        try:
            with open(name, encoding="utf-8") as handle:
                text = handle.read()
        except (UnicodeDecodeError, OSError):
            continue
        if mark in text:
            cases.extend((name,) + tuple(case) for case in cases_of(text))
    return cases


def run(tovrin, args):
    """Runs tovrin; an internal error (status 101) ends the check at once."""
    result = subprocess.run([tovrin] + args, capture_output=True, text=True)
    if result.returncode == 101:
        sys.exit("internal error (status 101) for tovrin %s:\n%s" % (" ".join(args), result.stderr))
    return result


def failed_paths(result):
    """The files a directory run reports as failed, from its error lines."""
    return {line.split(":", 1)[0] for line in result.stderr.splitlines() if ": error: " in line}


def docstrings(text):
    """(value, first line index, last line index, lines) of every
    docstring over several lines of a module, class or function."""
    try:
        tree = ast.parse(text)
    except (SyntaxError, ValueError):
        return
    lines = text.splitlines(keepends=True)
    for node in ast.walk(tree):
        if not isinstance(node, (ast.Module, ast.ClassDef, ast.FunctionDef, ast.AsyncFunctionDef)):
            continue
        if not node.body or not isinstance(node.body[0], ast.Expr):
            continue
        value = node.body[0].value
        if not (isinstance(value, ast.Constant) and isinstance(value.value, str)):
            continue
        first, last = value.lineno - 1, value.end_lineno - 1
        if first != last:
            yield value.value, first, last, lines


def format_each(tovrin, directory, texts, suffix, mode):
    """Writes each text to a file of its own in the new directory (so that
    a file tovrin refuses does not hide the others), formats them all in one
    run with the mode's arguments, and gives each output, None if refused."""
    os.mkdir(directory)
    paths = []
    for number, text in enumerate(texts):
        path = os.path.join(directory, "case%04d%s" % (number, suffix))
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)
        paths.append(path)
    refused = failed_paths(run(tovrin, ["format"] + mode + [directory]))
    outputs = []
    for path in paths:
        if path in refused:
            outputs.append(None)
            continue
        with open(path, encoding="utf-8") as handle:
            outputs.append(handle.read())
    return outputs

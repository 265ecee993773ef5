#!/usr/bin/env python3
"""Fails when one type name is defined in two source files that end up in one program.

Two classes of one name in one namespace break the one-definition rule: the linker keeps one
layout (or one set of inline members) for both and the program breaks memory at run time, far
from the cause, without a word at build time. A file's own helper types belong in an unnamed
namespace, and every other type has one name in its namespace.

The check reads the sources themselves (fast, no build needed): every struct, class, union and
enum defined at namespace scope outside an unnamed namespace, keyed by its namespace-qualified
name. The library's sources all meet in every program; each tests/ or bench folder is a program
of its own over the library, so two test folders may each have their own fixture of one name.

Usage: scripts/type-names-check.py [source-dir]
"""
import os
import re
import sys
from collections import defaultdict

SKIP_DIRS = {".git", "wip", "fuzz"}
EXTS = (".h", ".hpp", ".cpp", ".cc")
HEAD = re.compile(
    r"(?:^|\s)(?:template\s*<[^{};]*>\s*)?(struct|class|union|enum(?:\s+class|\s+struct)?)\s+"
    r"(?:\[\[[^\]]*\]\]\s*|alignas\s*\([^)]*\)\s*|[A-Z_][A-Z0-9_]*_EXPORT\s+)*"
    r"([A-Za-z_]\w*)(?:\s+final)?\s*(?::(?!:)[^{;]*)?$",
    re.S)
NAMESPACE = re.compile(r"(?:^|\s)(?:inline\s+)?namespace(?:\s+([A-Za-z_][\w:]*))?\s*$", re.S)
EXTERN_C = re.compile(r'(?:^|\s)extern\s+"C(?:\+\+)?"\s*$', re.S)


def strip(text):
    """Comments, string and character literals and preprocessor lines become blanks of the same
    length (new lines kept), so positions still give the line."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            j = i
            while j < n and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                    j += 1
                j += 1
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:j]))
            i = j
            continue
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
            continue
        if c == "/" and i + 1 < n and text[i + 1] == "*":
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:j]))
            i = j
            continue
        if c == "R" and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                j = n if end < 0 else end + len(m.group(1)) + 2
                out.append("".join("\n" if ch == "\n" else " " for ch in text[i:j]))
                i = j
                continue
        if c in "\"'":
            if c == "'" and i > 0 and (text[i - 1].isalnum()):  # digit separator 1'000
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i))
            i = j
            continue
        out.append(c)
        at_line_start = c == "\n" or (at_line_start and c in " \t")
        i += 1
    return "".join(out)


def definitions(path):
    text = strip(open(path, encoding="utf-8", errors="replace").read())
    stack = []  # per open brace: ("ns", name) | ("anon",) | ("other",)
    found = []
    start = 0  # where the current statement began
    for i, c in enumerate(text):
        if c in ";":
            start = i + 1
        elif c == "}":
            if stack:
                stack.pop()
            start = i + 1
        elif c == "{":
            head = text[start:i]
            ns = NAMESPACE.search(head)
            if ns:
                stack.append(("ns", ns.group(1)) if ns.group(1) else ("anon",))
            elif EXTERN_C.search(head):
                stack.append(("ns", None))
            else:
                m = HEAD.search(head)
                if m and all(k[0] == "ns" for k in stack):
                    scope = "::".join(k[1] for k in stack if k[1])
                    name = (scope + "::" if scope else "") + m.group(2)
                    found.append((name, text.count("\n", 0, i) + 1))
                stack.append(("other",))
            start = i + 1
    return found


def program_of(rel):
    """The library (None) or the program folder a test or benchmark source belongs to."""
    parts = rel.split(os.sep)
    for k, p in enumerate(parts):
        if p in ("tests", "bench"):
            return os.sep.join(parts[: k + 1])
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    where = defaultdict(list)  # name -> [(rel, line)]
    for d, dirs, files in os.walk(root):
        dirs[:] = sorted(x for x in dirs
                         if x not in SKIP_DIRS and not x.startswith("build") and not x.startswith("."))
        for f in sorted(files):
            if f.endswith(EXTS):
                p = os.path.join(d, f)
                rel = os.path.relpath(p, root)
                for name, line in definitions(p):
                    where[name].append((rel, line))
    clashes = []
    for name, places in sorted(where.items()):
        files = sorted({rel for rel, _ in places})
        if len(files) < 2:
            continue
        for a in range(len(files)):
            for b in range(a + 1, len(files)):
                pa, pb = program_of(files[a]), program_of(files[b])
                if pa is None or pb is None or pa == pb:
                    clashes.append((name, [pl for pl in places if pl[0] in (files[a], files[b])]))
    if not clashes:
        print("type-names-check: every type has one name in its namespace")
        return 0
    seen = set()
    for name, places in clashes:
        key = (name, tuple(places))
        if key in seen:
            continue
        seen.add(key)
        print("type-names-check: %s is defined in more than one file of one program:" % name,
              file=sys.stderr)
        for rel, line in places:
            print("    %s:%d" % (rel, line), file=sys.stderr)
    print("type-names-check: give one of each a name of its own, or move a file's own helper "
          "into an unnamed namespace", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())

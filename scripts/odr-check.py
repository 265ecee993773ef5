#!/usr/bin/env python3
"""Fails when one name stands for two different definitions in one program (the one-definition
rule): two classes of the same name with different members or virtual functions, two inline
functions of one name with different types. The linker keeps one of them for both, and the program
breaks memory at run time without a word at build time.

GCC finds these when it merges the translation units of a link-time-optimized program (-Wodr,
-Wlto-type-mismatch). An LTO build of every program would compile the whole tree again with
optimization and generate each test program's code anew: far too slow for CI. This check takes
the configured build instead (its compile database, and its link and archive commands for which
objects make each program), compiles every source once more, without optimization, to LTO
intermediate code only (-flto -fno-fat-lto-objects: no machine code; with the precompiled header
and the compiler cache when there is one), and lets GCC's own LTO reader, lto-dump, merge each
program's objects as the link would. Nothing is optimized, generated or linked. Each program is
merged on its own with every member of the project's archives it links, so a clash between any two
sources of one program is found, whichever members the linker would take.

Usage: scripts/odr-check.py [build-dir]     (default: build beside the sources, already built)
Environment: TROVELA_JOBS (parallel jobs; ninja's default otherwise).
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
LTO = ["-O0", "-g0", "-flto", "-fno-fat-lto-objects"]
DUMP = ["-Werror=odr", "-Werror=lto-type-mismatch"]
DROP = re.compile(r"^(-Winvalid-pch|-O[0-9sgz]?|-g[0-9a-z-]*|-flto.*|-ffat-lto-objects|-fno-fat-lto-objects)$")


def fail(text):
    print("odr-check: " + text, file=sys.stderr)
    sys.exit(1)


def link_inputs(build):
    """Archives (path -> member objects) and programs (path -> objects and archives), from the
    build's own link and archive commands, all paths relative to the build folder."""
    out = subprocess.run(["ninja", "-C", build, "-t", "commands"], capture_output=True, text=True,
                         check=True).stdout
    archives, programs = {}, {}
    for line in out.splitlines():
        for part in line.split("&&"):
            try:
                args = shlex.split(part)
            except ValueError:
                continue
            if len(args) > 3 and os.path.basename(args[0]) in ("ar", "gcc-ar") and \
                    args[1].startswith("q"):
                archives[args[2]] = [a for a in args[3:] if a.endswith(".o")]
            elif "-o" in args and "-c" not in args and any(a.endswith(".o") for a in args) and \
                    re.search(r"(c\+\+|g\+\+|clang\+\+)(-[0-9.]+)?$", args[0]):
                target = args[args.index("-o") + 1]
                inputs = [a for a in args[1:] if a.endswith((".o", ".a")) and
                          not os.path.isabs(a)]
                programs[target] = inputs
    return archives, programs


def lto_command(entry, build, odr, pch):
    """The compile command of the entry, made to write LTO code only into the check's folder."""
    args = shlex.split(entry["command"])
    out, cmd, i = None, [], 0
    while i < len(args):
        a = args[i]
        if a == "-o":
            out = args[i + 1]
            i += 2
            continue
        if a == "-include" and args[i + 1].endswith("cmake_pch.hxx"):
            cmd += ["-include", pch]
            i += 2
            continue
        if a in ("-MD", "-MMD"):
            i += 1
            continue
        if a in ("-MT", "-MF", "-MQ"):
            i += 2
            continue
        if not DROP.match(a):
            cmd.append(a)
        i += 1
    if out is None:
        return None, None
    target = os.path.join(odr, os.path.relpath(os.path.join(entry["directory"], out), build))
    return os.path.relpath(os.path.join(entry["directory"], out), build), \
        cmd[:1] + LTO + cmd[1:] + ["-o", target]


def ninja_escape(s):
    return s.replace("$", "$$").replace(" ", "$ ").replace(":", "$:")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    odr = os.path.join(build, "odr-check")
    if not shutil.which("lto-dump"):
        fail("lto-dump (GCC's LTO reader) is missing")
    try:
        with open(os.path.join(build, "compile_commands.json")) as f:
            database = json.load(f)
    except OSError:
        fail(f"no compile database in {build}: configure and build first")
    archives, programs = link_inputs(build)
    if not programs:
        fail("the build links no program")

    os.makedirs(odr, exist_ok=True)
    pch = os.path.join(odr, "trovela_pch.h")
    compiles = {}
    pch_entry = None
    for e in database:
        obj, cmd = lto_command(e, build, odr, pch)
        if obj:
            compiles[obj] = (cmd, e)
        if e["file"].endswith("cmake/pch.cpp"):
            pch_entry = e
    if not pch_entry:
        fail("no compile command for cmake/pch.cpp")
    needed = set()
    for inputs in programs.values():
        for i in inputs:
            needed.update(archives.get(i, [i] if i.endswith(".o") else []))
    missing = sorted(n for n in needed if n not in compiles)
    if missing:
        fail("objects without a compile command: " + ", ".join(missing[:10]))

    # The precompiled header of the sources, made with the check's flags.
    with open(pch, "w") as f:
        f.write(f'#include "{os.path.join(ROOT, "cmake", "pch.h")}"\n')
    _, cmd = lto_command(pch_entry, build, odr, pch)
    cmd = [a for a in cmd if a not in ("-include", pch, "-c", pch_entry["file"])]
    pch_cmd = cmd[:cmd.index("-o")] + ["-x", "c++-header", pch, "-o", pch + ".gch"]

    # One ninja file: the sources to LTO code (again only when a source or a header it includes
    # changed), then one merge per program.
    launcher = shutil.which("ccache")
    lines = [
        "rule cxx",
        "  command = cd $dir && $cmd -MD -MF $out.d",
        "  depfile = $out.d",
        "  deps = gcc",
        "  description = LTO code $out",
        "rule merge",
        "  command = lto-dump " + " ".join(DUMP) + " @$rsp > $out.log 2>&1 && touch $out "
        "|| { cat $out.log; exit 1; }",
        "  description = one definition per name in $program",
        "",
    ]
    gch = pch + ".gch"
    lines += [f"build {ninja_escape(gch)}: cxx {ninja_escape(pch)}",
              f"  dir = {ninja_escape(pch_entry['directory'])}",
              "  cmd = " + " ".join(shlex.quote(a) for a in pch_cmd).replace("$", "$$")]
    for obj in sorted(needed):
        cmd, e = compiles[obj]
        cmd = cmd[:]
        cmd.insert(cmd.index("-c"), "-fpch-preprocess")
        if launcher:
            cmd = [launcher] + cmd
        lines += [f"build {ninja_escape(os.path.join(odr, obj))}: cxx "
                  f"{ninja_escape(e['file'])} | {ninja_escape(gch)}",
                  f"  dir = {ninja_escape(e['directory'])}",
                  "  cmd = " + " ".join(shlex.quote(a) for a in cmd).replace("$", "$$")]
    for program, inputs in sorted(programs.items()):
        objs = []
        for i in inputs:
            objs += archives.get(i, [i] if i.endswith(".o") else [])
        objs = [os.path.join(odr, o) for o in objs]
        rsp = os.path.join(odr, program + ".rsp")
        os.makedirs(os.path.dirname(rsp), exist_ok=True)
        text = "\n".join(shlex.quote(o) for o in objs) + "\n"
        if not os.path.exists(rsp) or open(rsp).read() != text:
            with open(rsp, "w") as f:
                f.write(text)
        lines += [f"build {ninja_escape(os.path.join(odr, program + '.odr'))}: merge "
                  + " ".join(ninja_escape(o) for o in objs) + f" | {ninja_escape(rsp)}",
                  f"  rsp = {ninja_escape(rsp)}",
                  f"  program = {ninja_escape(program)}"]
    with open(os.path.join(odr, "build.ninja"), "w") as f:
        f.write("\n".join(lines) + "\n")

    env = dict(os.environ)
    if launcher:
        # The cache keeps LTO objects made with the precompiled header too.
        # the cache keyed as the build's own compiles are (paths relative to the sources)
        env["CCACHE_BASEDIR"] = ROOT
        env["CCACHE_NOHASHDIR"] = "1"
        env["CCACHE_SLOPPINESS"] = "pch_defines,time_macros,include_file_mtime,include_file_ctime"
    jobs = ["-j", os.environ["TROVELA_JOBS"]] if os.environ.get("TROVELA_JOBS") else []
    print(f"odr-check: {len(needed)} sources, {len(programs)} programs", flush=True)
    r = subprocess.run(["ninja", "-C", odr, "-k", "0", *jobs], env=env)
    if r.returncode != 0:
        fail("one name with two definitions in a program, or a source that did not compile "
             "(above)")
    print(f"odr-check: {len(programs)} programs, one definition for every name")
    return 0


if __name__ == "__main__":
    sys.exit(main())

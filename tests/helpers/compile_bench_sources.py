#!/usr/bin/python3
"""Checks that every bench source still compiles, without building the benches.

The benches build on request only (they are not part of the default build), so a change that
breaks one goes unseen until someone runs it. This runs the compiler on each bench source with
the very command of the build (compile_commands.json, written by CMake), but with -fsyntax-only:
the parse, the templates and the type checks, no code and no link, a few seconds a file with
the engine's precompiled header.

    compile_bench_sources.py <build folder> <bench source folder> [jobs]

Prints each failing source with the compiler's words and exits 1 when any fails.
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

build, bench_folder = sys.argv[1], os.path.realpath(sys.argv[2])
jobs = int(sys.argv[3]) if len(sys.argv) > 3 else 2

with open(os.path.join(build, "compile_commands.json")) as f:
    entries = [e for e in json.load(f) if os.path.dirname(os.path.realpath(e["file"])) == bench_folder]

if not entries:
    print("*** ERROR: no bench sources in %s/compile_commands.json" % build)
    sys.exit(1)


def syntax_only(entry):
    """The build's command for the source, checking it only."""
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    checked, skip = [], False
    for w in words:
        if skip:
            skip = False
        elif w == "-o":
            skip = True
        elif w != "-c":
            checked.append(w)
    checked.insert(1, "-fsyntax-only")
    result = subprocess.run(checked, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], result.returncode, result.stderr


failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for source, code, errors in pool.map(syntax_only, entries):
        if code != 0:
            failed += 1
            print("*** ERROR: %s does not compile:\n%s" % (os.path.basename(source), errors))

print("%d of %d bench sources compile" % (len(entries) - failed, len(entries)))
sys.exit(1 if failed else 0)

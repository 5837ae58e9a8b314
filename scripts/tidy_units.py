#!/usr/bin/env python3
"""Runs clang-tidy (the checks of .clang-tidy) over the translation units of a compile database
whose path matches one of the given patterns, JOBS at a time, and prints each finding once.

scripts/tidy hands it CMake's unity sources, each of which includes several .cpp files of one
target. A unity source that does not compile (two of its files define the same file-local name)
is checked again file by file, with the unity source's own command, so every file is checked
either way; the output says which target's files took the slow way.

Usage: tidy_units.py BUILD JOBS HEADER_FILTER PATTERN... ; exits 1 when a finding or an error
was printed."""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

# The tree's checks, also for unity sources in a build folder outside the tree.
CONFIG = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), ".clang-tidy")
INCLUDE = re.compile(r'^#include "([^"]+)"$', re.M)
DIAGNOSTIC = re.compile(r"^\S.*:\d+:\d+: (error|warning|note): ")
NOISE = re.compile(r"^(\d+ warnings? generated\.|Suppressed \d+ warnings|Use -header-filter|"
                   r"Error while processing )")


def run_tidy(database, header_filter, source):
    """clang-tidy's findings for one file: (output, failed)."""
    done = subprocess.run(["clang-tidy", "-quiet", f"--config-file={CONFIG}", "-p", database,
                           f"-header-filter={header_filter}", source],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          check=False)
    return done.stdout, done.returncode != 0


def findings(output):
    """The output's diagnostics, each with the lines that show it and its notes."""
    blocks = []
    for line in output.splitlines():
        if not line.strip() or NOISE.match(line):
            continue
        match = DIAGNOSTIC.match(line)
        if match and match.group(1) != "note" or not blocks:
            blocks.append([line])
        else:
            blocks[-1].append(line)
    return ["\n".join(block) for block in blocks]


def member_count(source):
    """How many .cpp files a unity source includes; 1 for any other file."""
    if "/Unity/" not in source:
        return 1
    with open(source, encoding="utf-8") as unity:
        return len(INCLUDE.findall(unity.read()))


def members_database(build, entry):
    """A compile database of the .cpp files a unity source includes, each with its command."""
    with open(entry["file"], encoding="utf-8") as unity:
        members = INCLUDE.findall(unity.read())
    command = entry.get("command") or shlex.join(entry["arguments"])
    target = os.path.basename(os.path.dirname(os.path.dirname(entry["file"])))
    unity = os.path.splitext(os.path.basename(entry["file"]))[0]
    folder = os.path.join(build, "tidy-units", f"{target}.{unity}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "compile_commands.json"), "w", encoding="utf-8") as out:
        json.dump([{"directory": entry["directory"], "file": member,
                    "command": command.replace(entry["file"], member)} for member in members],
                  out)
    return folder, members


def main():
    build, jobs, header_filter = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    pattern = re.compile("|".join(sys.argv[4:]))
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as db:
        entries = {e["file"]: e for e in json.load(db) if pattern.search(e["file"])}

    shown = set()
    failed = False

    def show(output, run_failed, source):
        nonlocal failed
        found = findings(output)
        if run_failed and not found:
            print(f"tidy: clang-tidy failed on {source}:\n{output}", flush=True)
        failed |= run_failed or bool(found)
        for finding in found:
            if finding not in shown:
                shown.add(finding)
                print(finding, flush=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        # The units with the most files first, so that no long one starts last.
        order = sorted(entries, key=lambda f: (-member_count(f), f))
        runs = {pool.submit(run_tidy, build, header_filter, f): f for f in order}
        singles = {}  # the files of unity sources that did not compile, one by one
        for run in concurrent.futures.as_completed(runs):
            output, run_failed = run.result()
            source = runs[run]
            if "/Unity/" in source and "[clang-diagnostic-error]" in output:
                folder, members = members_database(build, entries[source])
                target = os.path.basename(os.path.dirname(os.path.dirname(source)))
                print(f"tidy: {target.removesuffix('.dir')}: checked file by file, as its files "
                      "do not compile as one", flush=True)
                singles |= {pool.submit(run_tidy, folder, header_filter, m): m for m in members}
                continue
            show(output, run_failed, source)
        for run in concurrent.futures.as_completed(singles):
            show(*run.result(), singles[run])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The naming check: clang-tidy's naming rules over every compiled source of ours.

   check_naming.py <source folder> <build folder> <clang-tidy>

Only the naming check runs, on all cores, each source once with the flags it is built with. A
source that passed is not parsed again while nothing it reads has changed: its own text, every
header it includes (as the build's dependency log lists them), its compile command, the rules
and the clang-tidy version. That record is trusted only where the build is up to date for the
source, so the dependency list is the one of the text being checked.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

FOLDERS = "bench|resources|src|tests"


def project_sources(source):
    listed = subprocess.run(["git", "ls-files", "--", "*.cpp"], cwd=source, check=True,
                            capture_output=True, text=True).stdout.split()
    return {os.path.join(source, path) for path in listed if not path.startswith("tests/fuzz/")}


def dependency_log(build):
    """Object (relative to the build folder) -> its inputs, for the entries ninja holds valid."""
    listing = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                             capture_output=True, text=True).stdout
    deps, current = {}, None
    for line in listing.splitlines():
        if line and not line.startswith(" "):
            match = re.match(r"(.*): #deps \d+, deps mtime \d+ \((\w+)\)", line)
            current = match.group(1) if match and match.group(2) == "VALID" else None
            if current:
                deps[current] = []
        elif current and line.strip():
            deps[current].append(line.strip())
    return deps


class Hashes:
    def __init__(self):
        self.known = {}

    def of(self, path):
        if path not in self.known:
            try:
                with open(path, "rb") as file:
                    self.known[path] = hashlib.sha256(file.read()).hexdigest()
            except OSError:
                self.known[path] = None
        return self.known[path]


def record_key(entry, build, deps, hashes, fixed):
    """The key of everything the check of this source reads, or None when not known for sure."""
    words = shlex.split(entry["command"])
    if "-o" not in words:
        return None
    output = words[words.index("-o") + 1]
    inputs = deps.get(output)
    object_path = os.path.join(entry["directory"], output)
    if not inputs or not os.path.exists(object_path):
        return None
    built = os.stat(object_path).st_mtime
    key = hashlib.sha256((fixed + entry["command"]).encode())
    for path in inputs:
        path = os.path.join(build, path)
        digest = hashes.of(path)
        if digest is None or os.stat(path).st_mtime > built:
            return None  # the build is behind this source: its list of headers may be too
        key.update(path.encode() + b"\0" + digest.encode())
    return key.hexdigest()


def main():
    source, build, clang_tidy = (os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2]),
                                 sys.argv[3])
    wanted = project_sources(source)
    entries, seen = [], set()
    with open(os.path.join(build, "compile_commands.json")) as file:
        for entry in json.load(file):
            # One command per source: the test main built into each GUI test is read once.
            if entry["file"] in wanted and entry["file"] not in seen:
                seen.add(entry["file"])
                entries.append(entry)

    # clang-tidy reads the commands from a folder of its own holding just these.
    state = os.path.join(build, "style-naming")
    os.makedirs(os.path.join(state, "passed"), exist_ok=True)
    with open(os.path.join(state, "compile_commands.json"), "w") as file:
        json.dump(entries, file)

    version = subprocess.run([clang_tidy, "--version"], check=True, capture_output=True,
                             text=True).stdout
    with open(os.path.join(source, ".clang-tidy"), "rb") as file:
        rules = file.read().decode()
    with open(__file__, "rb") as file:
        fixed = version + rules + file.read().decode()
    deps, hashes = dependency_log(build), Hashes()
    # Our headers: those in the tree, and those the build generates from it (the product's
    # name and version).
    header_filter = "^(%s/(%s)|%s/src)/" % (re.escape(source), FOLDERS, re.escape(build))

    def check(entry):
        key = record_key(entry, build, deps, hashes, fixed)
        stamp = os.path.join(state, "passed", key) if key else None
        if stamp and os.path.exists(stamp):
            return entry["file"], 0, "", True
        run = subprocess.run([clang_tidy, "-p", state, "--quiet",
                              "-checks=-*,readability-identifier-naming",
                              "--header-filter=" + header_filter, entry["file"]],
                             capture_output=True, text=True)
        if run.returncode == 0 and stamp:
            open(stamp, "w").close()
        return entry["file"], run.returncode, run.stdout, False

    # Hashing is shared, so it is done before the workers start; records of sources as they no
    # longer are go.
    keys = {record_key(entry, build, deps, hashes, fixed) for entry in entries}
    for name in os.listdir(os.path.join(state, "passed")):
        if name not in keys:
            os.remove(os.path.join(state, "passed", name))
    failed = reused = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        for path, code, output, cached in pool.map(check, entries):
            reused += cached
            if code != 0:
                failed += 1
                sys.stdout.write(output or "%s: clang-tidy failed (%d)\n" % (path, code))
    print("%d sources, %d unchanged since they passed, %d failing" % (len(entries), reused, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

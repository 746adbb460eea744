#!/usr/bin/env python3
"""Checks that every source under src/ compiles with clang, without building anything.

The engine is built with GCC; the fuzzing build (scripts/fuzz.sh) and anyone else may use
clang, which rejects some code that GCC takes (for example a unique_ptr of a type that is
only declared, destroyed in a header's inline code). Each src/**/*.cpp is run through
`clang++ -fsyntax-only` with the flags the build gives it (compile_commands.json of the
build folder; sources it does not list take the engine library's flags), several at once.

Most of a source's time goes into parsing headers. The standard library's share is parsed
once: its headers are precompiled with the sources' flags (in the build folder, shared by
concurrent runs) and read before each source. Only standard headers go in, never the
engine's: an engine type made complete by a header the source does not read would hide the
fault this check is for (a header whose inline code destroys an owning pointer to a class
it only declares).

A source that passed is not checked again until it, a header of the project it reads, its
flags or the compiler change: the dependency list clang writes and a stamp per source are
kept in <build>/clang-syntax/. --all checks every source anyway.

  check_clang_syntax.py --build BUILD_DIR [--source SRC_DIR] [--compiler clang++] [--jobs N] [--all]

Exit status 0 when every source passed, 1 when one failed (its messages are printed),
2 when the check cannot run (no compile_commands.json, no flags to use).
"""
import argparse
import concurrent.futures
import fcntl
import hashlib
import json
import os
import shlex
import subprocess
import sys
import threading
import time


# Standard headers only (see above); the set the engine's sources read most.
PRELUDE_HEADERS = (
    "algorithm", "array", "atomic", "cctype", "cerrno", "charconv", "chrono", "cmath", "cstddef",
    "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "deque", "exception", "filesystem",
    "fstream", "functional", "initializer_list", "iterator", "limits", "map", "memory", "mutex",
    "optional", "set", "stdexcept", "string", "string_view", "thread", "type_traits",
    "unordered_map", "unordered_set", "utility", "vector",
)


class Prelude:
    """The precompiled standard headers, one per set of flags, built at most once even when
    several checks run at the same time (a file lock), and rebuilt when clang no longer
    takes the kept one (a standard header changed since)."""

    def __init__(self, compiler, version, state_dir):
        self.compiler = compiler
        self.version = version
        self.state_dir = state_dir
        self.lock = threading.Lock()
        self.made = {}

    def flags_for(self, directory, flags):
        """The flags that read the precompiled headers, or [] when they cannot be built (the
        source is then checked with everything parsed, as slow but as sound)."""
        key = tuple(flags)
        with self.lock:
            if key not in self.made:
                self.made[key] = self._make(directory, flags)
            path = self.made[key]
        return ["-include-pch", path] if path else []

    def _make(self, directory, flags):
        text = "".join("#include <%s>\n" % name for name in PRELUDE_HEADERS)
        key = hashlib.sha1((self.version + "\0" + "\0".join(flags) + "\0" + text).encode()).hexdigest()[:16]
        header = os.path.join(self.state_dir, "prelude-%s.h" % key)
        pch = header + ".pch"
        with open(os.path.join(self.state_dir, "prelude.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if os.path.exists(pch):
                probe = subprocess.run([self.compiler] + flags + ["-include-pch", pch, "-fsyntax-only", "-x", "c++",
                                                                  os.devnull], cwd=directory, capture_output=True)
                if probe.returncode == 0:
                    return pch
            with open(header, "w", encoding="utf-8") as f:
                f.write(text)
            made = subprocess.run([self.compiler] + flags + ["-x", "c++-header", header, "-o", pch + ".tmp"],
                                  cwd=directory, capture_output=True, text=True)
            if made.returncode != 0:
                print("clang syntax check: the standard headers do not precompile, every source parses them"
                      " itself:\n" + made.stderr[-2000:], file=sys.stderr)
                return None
            os.replace(pch + ".tmp", pch)
            return pch


def entry_arguments(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def syntax_flags(arguments, source):
    """The compile flags of an entry without the compiler, the output, the source and
    anything that names a precompiled header of the GCC build."""
    flags = []
    skip = False
    args = arguments[1:]
    for i, arg in enumerate(args):
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD", "-Winvalid-pch", "-fpch-preprocess") or arg == source:
            continue
        # The check is for what clang cannot compile, not for clang's own warnings, which
        # differ from GCC's: a build that treats warnings as errors does not make them fail it.
        if arg == "-Werror":
            continue
        if arg == "-include" and i + 1 < len(args) and "pch" in os.path.basename(args[i + 1]):
            skip = True
            continue
        if arg.startswith("-o") and len(arg) > 2:
            continue
        flags.append(arg)
    # The GCC build may turn off warnings that only GCC knows (its std::string false
    # alarms); clang need not mention those names.
    flags.append("-Wno-unknown-warning-option")
    return flags


def read_dependencies(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read().replace("\\\n", " ")
    except OSError:
        return None
    _, _, files = text.partition(":")
    # Blanks in names come escaped with a backslash, as the shell's are.
    return shlex.split(files)


def fingerprint(files):
    parts = []
    for name in files:
        try:
            st = os.stat(name)
            parts.append("%s %d %d" % (name, st.st_mtime_ns, st.st_size))
        except OSError:
            parts.append("%s missing" % name)
    return parts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
    parser.add_argument("--compiler", default="clang++")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--all", action="store_true")
    # K/N: only every N-th source from the K-th on (K from 0), so that N runs share the work.
    parser.add_argument("--shard", default="0/1")
    options = parser.parse_args()

    source_dir = os.path.realpath(options.source)
    build_dir = os.path.realpath(options.build)
    try:
        with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError) as error:
        print("clang syntax check: no compile_commands.json in %s (%s)" % (build_dir, error), file=sys.stderr)
        return 2
    try:
        version = subprocess.run([options.compiler, "--version"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        print("clang syntax check: %s cannot run (%s)" % (options.compiler, error), file=sys.stderr)
        return 2

    listed = {}
    library_flags = None
    for entry in entries:
        path = os.path.realpath(os.path.join(entry.get("directory", ""), entry["file"]))
        flags = syntax_flags(entry_arguments(entry), entry["file"])
        if not path.startswith(source_dir + os.sep):
            if library_flags is None and "/engine.dir/" in entry.get("output", " ".join(entry_arguments(entry))):
                library_flags = (entry.get("directory", build_dir), flags)
            continue
        listed[path] = (entry.get("directory", build_dir), flags)
        if library_flags is None:
            library_flags = listed[path]

    sources = []
    for root, _, names in os.walk(source_dir):
        sources.extend(os.path.join(root, name) for name in names if name.endswith(".cpp"))
    sources.sort()
    try:
        shard, shards = (int(part) for part in options.shard.split("/"))
        if shards < 1 or not 0 <= shard < shards:
            raise ValueError(options.shard)
    except ValueError:
        print("clang syntax check: --shard takes K/N with 0 <= K < N", file=sys.stderr)
        return 2
    sources = sources[shard::shards]
    if library_flags is None and len(listed) < len(sources):
        print("clang syntax check: compile_commands.json gives no flags for the sources", file=sys.stderr)
        return 2

    state_dir = os.path.join(build_dir, "clang-syntax")
    os.makedirs(state_dir, exist_ok=True)

    prelude = Prelude(options.compiler, version, state_dir)

    def check(source):
        directory, flags = listed.get(source, library_flags)
        flags = flags + prelude.flags_for(directory, flags)
        key = hashlib.sha1(source.encode()).hexdigest()[:16]
        stamp = os.path.join(state_dir, key + ".stamp")
        depfile = os.path.join(state_dir, key + ".d")
        command = [options.compiler] + flags + ["-fsyntax-only", "-MMD", "-MF", depfile, "-MT", "x", source]
        identity = hashlib.sha1((version + "\0" + "\0".join(command)).encode()).hexdigest()
        if not options.all:
            try:
                with open(stamp, encoding="utf-8") as f:
                    kept = json.load(f)
                if kept.get("identity") == identity and kept.get("files") == fingerprint(kept.get("names", [])):
                    return source, None, True
            except (OSError, ValueError):
                pass
        if os.path.exists(stamp):
            os.remove(stamp)
        result = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        if result.returncode != 0:
            return source, result.stdout + result.stderr, False
        names = read_dependencies(depfile)
        if names is not None:
            names = [os.path.realpath(os.path.join(directory, n)) for n in names]
            with open(stamp, "w", encoding="utf-8") as f:
                json.dump({"identity": identity, "names": names, "files": fingerprint(names)}, f)
        return source, None, False

    started = time.monotonic()
    failed = []
    reused = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for source, messages, was_reused in pool.map(check, sources):
            if messages is not None:
                failed.append((source, messages))
            elif was_reused:
                reused += 1
    for source, messages in failed:
        print("clang rejects %s:" % os.path.relpath(source, source_dir))
        lines = messages.splitlines()
        print("\n".join(lines[:40]))
        if len(lines) > 40:
            print("... %d more lines" % (len(lines) - 40))
    print("clang syntax check: %d sources, %d checked, %d unchanged since they passed, %d rejected, %.1f s" %
          (len(sources), len(sources) - reused, reused, len(failed), time.monotonic() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

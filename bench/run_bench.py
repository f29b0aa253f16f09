#!/usr/bin/env python3
"""Runs twinsift and every installed peer on the same generated trees and prints a table.

For each tree: the files are read once so the page cache is hot, then every tool gets one
warm-up run and --runs counted runs, back to back (or, with --interleave, in turns).
Each run goes through GNU time for CPU seconds and peak memory; the wall time is the median.
The peers only report: rmlint and rdfind write their result files into a scratch directory,
never into the tree. Beside the table come the reference points (bare walk and status with
find, cat of every file, one core's SHA-256 rate) and the SHA-256 bound of the targets.

Usage: run_bench.py [--trees small,large] [--runs N] [--cpus N] [--threads N] [--interleave]
                    [--thread-table [only]] [--against BIN]... [--cold] [--cache DIR] [--twinsift BIN]
                    [--spinning [--spin-iops N] [--spin-mbps N]] [--digest-cache]
"""
import argparse
import contextlib
import hashlib
import json
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import spinning_disk

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")

# The two trees of the targets; parameters of bench/gen_tree.py.
TREES = {
    "small": ["--stream", "1", "--files", "200000", "--min-size", "1024", "--max-size", "73728",
              "--dup-fraction", "0.25", "--twin-fraction", "0.02", "--unique-fraction", "0.055",
              "--size-pool", "20000"],
    "large": ["--stream", "2", "--files", "40", "--min-size", "80000000", "--max-size", "165000000",
              "--dup-fraction", "0.375", "--groups", "5", "--twin-fraction", "0.2",
              "--unique-fraction", "0.3"],
}


def blocks_of_paths(text):
    """Groups separated by blank lines, one path per line (jdupes, fdupes, rmlint's fdupes)."""
    groups, current = [], []
    for line in text.splitlines() + [""]:
        if line.strip():
            current.append(line)
        elif current:
            groups.append(current)
            current = []
    return groups


def twinsift_groups(text):
    groups = []
    for line in text.splitlines():
        if line.startswith("== "):
            groups.append([])
        elif groups and (m := re.match(r"   (?:KEEP \(.*?\):|dup :|DROP) (.*)$", line)):
            groups[-1].append(m.group(1))
    return groups


def duff_groups(text):
    groups = []
    for line in text.splitlines():
        if re.match(r"\d+ files in cluster ", line):
            groups.append([])
        elif groups and line:
            groups[-1].append(line)
    return groups


def rdfind_groups(results_file):
    by_id = {}
    with open(results_file) as handle:
        for line in handle:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split(" ", 7)
            by_id.setdefault(abs(int(fields[1])), []).append(fields[7])
    return list(by_id.values())


def tools(twinsift, scratch):
    """name -> (argv for a tree, function from (stdout, tree) to groups)."""
    results = os.path.join(scratch, "rdfind-results.txt")
    table = {
        "twinsift": (lambda tree: [twinsift, tree], lambda out: twinsift_groups(out)),
        "jdupes": (lambda tree: ["jdupes", "-r", "-q", tree], blocks_of_paths),
        "rmlint": (lambda tree: ["rmlint", "-T", "df", "-o", "fdupes:stdout", tree], blocks_of_paths),
        "rdfind": (lambda tree: ["rdfind", "-dryrun", "true", "-outputname", results, tree],
                   lambda out: rdfind_groups(results)),
        "fdupes": (lambda tree: ["fdupes", "-r", "-q", tree], blocks_of_paths),
        "duff": (lambda tree: ["duff", "-r", "-q", tree], duff_groups),
    }
    return {name: entry for name, entry in table.items() if name == "twinsift" or shutil.which(name)}


def normalise(groups, tree):
    prefix = tree.rstrip("/") + "/"
    return sorted(sorted(p[len(prefix):] if p.startswith(prefix) else p for p in g) for g in groups)


def gnu_time(argv, scratch, cpus, env=None, keep_output=True, preexec=None):
    """Runs argv under GNU time (preexec called in the child first); returns (wall s, user s,
    system s, peak KiB, stdout or "")."""
    stats = os.path.join(scratch, "time.txt")
    out_path = os.path.join(scratch, "stdout.txt") if keep_output else os.devnull
    command = ["/usr/bin/time", "-f", "%U %S %M", "-o", stats] + argv
    if cpus:
        command = ["taskset", "-c", "0-%d" % (cpus - 1)] + command
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        subprocess.run(command, stdout=out, stderr=subprocess.DEVNULL, cwd=scratch, env=env, check=False,
                       preexec_fn=preexec)
        wall = time.perf_counter() - start
    user, system, peak = open(stats).read().split()[-3:]
    if not keep_output:
        return wall, float(user), float(system), int(peak), ""
    with open(out_path, errors="surrogateescape") as handle:
        return wall, float(user), float(system), int(peak), handle.read()


def timed(argv, scratch, cpus, env=None, keep_output=True, preexec=None):
    """Runs argv under GNU time; returns (wall s, cpu s, peak KiB, stdout or "")."""
    wall, user, system, peak, out = gnu_time(argv, scratch, cpus, env, keep_output, preexec)
    return wall, user + system, peak, out


def ensure_tree(cache, name):
    """The tree's directory, generated on first use; the manifest is written last."""
    params = TREES[name]
    # Changed parameters or a changed generator make a new tree rather than reuse a stale one.
    with open(os.path.join(ROOT, "bench", "gen_tree.py"), "rb") as handle:
        key = hashlib.sha256(handle.read() + " ".join(params).encode()).hexdigest()[:12]
    tree = os.path.join(cache, "%s-%s" % (name, key))
    if not os.path.exists(tree + ".manifest.json"):
        shutil.rmtree(tree, ignore_errors=True)
        print("generating the %s tree in %s ..." % (name, tree), flush=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "gen_tree.py"), tree] + params, check=True)
    with open(tree + ".manifest.json") as handle:
        return tree, json.load(handle)


def sha256_rate(cpus):
    """One core's best SHA-256 rate in bytes per second, from bench/sha256."""
    argv = [os.path.join(BUILD, "bench", "sha256", "sha256_bench"), "1024"]
    if cpus:
        argv = ["taskset", "-c", "0"] + argv
    out = subprocess.run(argv, capture_output=True, text=True, check=True).stdout
    rates = {m.group(1): float(m.group(2)) * 1e9 for m in re.finditer(r"^(\S+)\s+([0-9.]+) GB/s", out, re.M)}
    return max(rates.values()), rates


def median_runs(argv, runs, scratch, cpus, env=None):
    samples = [timed(argv, scratch, cpus, env, keep_output=False) for _ in range(runs)]
    return statistics.median(s[0] for s in samples), statistics.median(s[1] for s in samples)


def thread_table(tree, args, scratch, cores):
    """twinsift's median wall, user and system seconds on 1, 2, 4, 8 and all threads (the given
    binaries in turns, run by run, so that each sees the same machine)."""
    binaries = [args.twinsift] + args.against
    counts = sorted({n for n in (1, 2, 4, 8) if n < cores} | {cores})
    samples = {(b, n): [] for b in binaries for n in counts}
    for run in range(args.runs + 1):
        for n in counts:
            env = dict(os.environ, TWINSIFT_THREADS=str(n))
            for binary in binaries:
                wall, user, system, peak, _ = gnu_time([binary, tree], scratch, args.cpus, env, keep_output=False)
                if run > 0:
                    samples[(binary, n)].append((wall, user, system, peak))
    print("twinsift by thread count (median of %d; cpu = user + system)" % args.runs)
    print("%-28s %7s %8s %8s %8s %8s %9s" % ("binary", "threads", "wall s", "user s", "sys s", "cpu s",
                                              "peak MiB"))
    for binary in binaries:
        label = os.path.relpath(binary, ROOT) if binary.startswith(ROOT) else binary
        cpu_of = {}
        for n in counts:
            runs = samples[(binary, n)]
            wall, user, system = (statistics.median(s[i] for s in runs) for i in range(3))
            cpu_of[n] = statistics.median(s[1] + s[2] for s in runs)
            print("%-28s %7d %8.3f %8.3f %8.3f %8.3f %9.1f" % (label[-28:], n, wall, user, system, cpu_of[n],
                                                              max(s[3] for s in runs) / 1024))
        if 2 in cpu_of:
            print("  cpu on %d threads / cpu on 2: %.2f" % (cores, cpu_of[cores] / cpu_of[2]))


def drop_caches():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as handle:
        handle.write("3\n")


def files_sharing_a_size(tree):
    """The paths of the files whose size another file has: the bytes a duplicate finder must read."""
    by_size = {}
    for top, _, names in os.walk(tree):
        for name in names:
            path = os.path.join(top, name)
            by_size.setdefault(os.lstat(path).st_size, []).append(path)
    return [path for paths in by_size.values() if len(paths) > 1 for path in paths]


def cold_commands(tree, args, twinsift):
    """The scans a cold mode times in turns: twinsift, every --against binary and jdupes."""
    commands = {"twinsift": [twinsift, tree]}
    for n, binary in enumerate(args.against, 1):
        commands["twinsift (%d)" % n] = [binary, tree]
    if shutil.which("jdupes"):
        commands["jdupes"] = ["jdupes", "-r", "-q", tree]
    return commands


def twinsift_env(args):
    """The environment of twinsift's runs: --threads, when given, as TWINSIFT_THREADS."""
    env = dict(os.environ)
    if args.threads:
        env["TWINSIFT_THREADS"] = str(args.threads)
    return env


def cold_tree(name, args, scratch, twinsift):
    """Every run after the page cache is dropped: twinsift, jdupes and the read references, in
    turns, run by run."""
    tree, manifest = ensure_tree(args.cache, name)
    print("\n## %s tree, cold: %d files, %.2f GB (%s)" % (name, manifest["files"], manifest["bytes"] / 1e9, tree))
    listing = os.path.join(scratch, "must-read.txt")
    paths = files_sharing_a_size(tree)
    with open(listing, "wb") as handle:
        handle.write(b"\0".join(os.fsencode(p) for p in paths) + b"\0")
    must_read = sum(os.lstat(p).st_size for p in paths)

    def cat(readers):
        return ["xargs", "-0", "-a", listing, "-P", str(readers), "-n", "256", "cat"]

    commands = cold_commands(tree, args, twinsift)
    commands["cat, one reader"] = cat(1)
    commands["cat, 16 readers"] = cat(16)
    commands["find -printf %s"] = ["find", tree, "-type", "f", "-printf", "%s\n"]
    env = twinsift_env(args)
    samples = {label: [] for label in commands}
    for _ in range(args.runs):
        for label, argv in commands.items():
            drop_caches()
            wall, cpu, peak, _ = timed(argv, scratch, args.cpus, env if label.startswith("twinsift") else None,
                                       keep_output=False)
            samples[label].append((wall, cpu, peak))
    base = statistics.median(s[0] for s in samples["twinsift"])
    print("%-16s %9s %9s %9s %10s %9s" % ("command", "wall s", "min s", "max s", "peak MiB", "ratio"))
    for label, runs in samples.items():
        walls = [s[0] for s in runs]
        print("%-16s %9.3f %9.3f %9.3f %10.1f %8.2fx" % (label, statistics.median(walls), min(walls), max(walls),
                                                        max(s[2] for s in runs) / 1024,
                                                        statistics.median(walls) / base))
    print("the references read the %d files that share a size (%.2f GB); ratios are to twinsift's wall time"
          % (len(paths), must_read / 1e9))
    for n, binary in enumerate(args.against, 1):
        print("twinsift (%d): %s" % (n, binary))
    def of(label):
        return base / statistics.median(s[0] for s in samples[label])
    line = "twinsift / cat one reader %.2f; / cat 16 readers %.2f" % (of("cat, one reader"), of("cat, 16 readers"))
    if "jdupes" in samples:
        line += "; / jdupes %.2f" % of("jdupes")
    print(line)


# The trees of the simulated spinning disk, a fraction of the targets' so that capped reads stay
# short; "both" scans the two in one run, where the disk's probe decides how the large files
# are read.
SPIN_TREES = {
    "small": ["--stream", "1", "--files", "2000", "--min-size", "1024", "--max-size", "73728",
              "--dup-fraction", "0.25", "--twin-fraction", "0.02", "--unique-fraction", "0.055",
              "--size-pool", "400"],
    "large": ["--stream", "2", "--files", "10", "--min-size", "80000000", "--max-size", "165000000",
              "--dup-fraction", "0.3", "--groups", "2", "--twin-fraction", "0.2", "--unique-fraction", "0.2"],
}


def spinning(args, scratch, names):
    """Cold runs on a simulated spinning disk (see bench/spinning_disk.py): every twinsift binary
    and jdupes in turns, each after the page cache is dropped, with the read requests each sent.
    Returns the digest cache's targets met on the way."""
    why = spinning_disk.missing()
    if why:
        print("spinning mode makes a throttled loop device, but %s: skipped" % why)
        return []
    print("spinning disk: ext4 on a loop device (direct I/O, reports itself rotational), reads capped at "
          "%d requests and %d MB a second" % (args.spin_iops, args.spin_mbps))
    with spinning_disk.throttled_disk(4 << 30, args.spin_iops, args.spin_mbps * 1000000) as disk:
        for name, params in SPIN_TREES.items():
            subprocess.run([sys.executable, os.path.join(ROOT, "bench", "gen_tree.py"),
                            os.path.join(disk.mount, name)] + params, check=True)
        drop_caches()
        in_turn, at_once = spinning_disk.read_times(disk, files_sharing_a_size(os.path.join(disk.mount, "small")))
        print("a probe's reads past the cache: 8 one after another %.1f ms (%.2f ms each), 8 at once %.1f ms"
              % (in_turn * 1e3, in_turn * 1e3 / 8, at_once * 1e3))
        trees = {"small": os.path.join(disk.mount, "small"), "large": os.path.join(disk.mount, "large"),
                 "both": disk.mount}
        return [target for name in names for target in spinning_tree(name, trees[name], args, scratch, disk)]


def spinning_tree(name, tree, args, scratch, disk):
    commands = cold_commands(tree, args, args.twinsift)
    env = twinsift_env(args)
    envs = {}
    if args.digest_cache:
        # The cache lies on the host's disk, as a home directory on another disk would; its first
        # scan, once the generated files' status times have settled, fills it.
        time.sleep(1.1)
        envs["twinsift, re-scan"] = cache_env(args, os.path.join(scratch, "spin-digests-" + name))
        commands["twinsift, re-scan"] = [args.twinsift, tree]
        timed(commands["twinsift, re-scan"], scratch, args.cpus, envs["twinsift, re-scan"], keep_output=False)
    samples = {label: [] for label in commands}
    reports = {}
    for run in range(args.runs):
        for label, argv in commands.items():
            drop_caches()
            before = disk.reads()
            run_env = envs.get(label, env if label.startswith("twinsift") else None)
            wall, cpu, peak, out = timed(argv, scratch, args.cpus, run_env,
                                         keep_output=run == 0, preexec=disk.join)
            after = disk.reads()
            samples[label].append((wall, cpu, peak, after[0] - before[0], after[1] - before[1]))
            if run == 0:
                reports[label] = out
    print("\n## %s tree on the spinning disk, cold (%s)" % (name, tree))
    base = statistics.median(s[0] for s in samples["twinsift"])
    print("%-16s %9s %9s %9s %10s %9s %9s %9s" % ("command", "wall s", "min s", "max s", "peak MiB", "reads",
                                                    "read MB", "ratio"))
    for label, runs in samples.items():
        walls = [s[0] for s in runs]
        print("%-16s %9.3f %9.3f %9.3f %10.1f %9d %9.1f %8.2fx" % (
            label, statistics.median(walls), min(walls), max(walls), max(s[2] for s in runs) / 1024,
            statistics.median(s[3] for s in runs), statistics.median(s[4] for s in runs) / 1e6,
            statistics.median(walls) / base))
    for n, binary in enumerate(args.against, 1):
        same = reports["twinsift (%d)" % n] == reports["twinsift"]
        print("twinsift (%d): %s; the same report: %s" % (n, binary, "yes" if same else "NO"))
    if not args.digest_cache:
        return []
    rescan = statistics.median(s[0] for s in samples["twinsift, re-scan"])
    print("re-scan with the digest cache / first scan: %.3f (target <= 0.15); the same report: %s"
          % (rescan / base, "yes" if reports["twinsift, re-scan"] == reports["twinsift"] else "NO"))
    return [("%s tree, spinning disk: re-scan / first scan" % name, "%.3f / %.3f s" % (rescan, base),
             rescan / base, 0.15)]


def cache_env(args, path):
    """twinsift's environment with the digest cache at `path`."""
    env = twinsift_env(args)
    env["TWINSIFT_CACHE"] = path
    return env


def remove_cache(path):
    for name in (path, path + ".lock", path + ".tmp"):
        with contextlib.suppress(FileNotFoundError):
            os.unlink(name)


def counting_reads(argv, scratch, env):
    """Runs argv; returns (wall s, rchar, read_bytes) from /proc/PID/io, read before the process
    is reaped, and its standard output."""
    out_path = os.path.join(scratch, "stdout.txt")
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL, cwd=scratch, env=env)
        os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOWAIT)
        wall = time.perf_counter() - start
        with open("/proc/%d/io" % child.pid) as handle:
            io = dict(line.split(": ") for line in handle.read().splitlines())
        child.wait()
    with open(out_path, errors="surrogateescape") as handle:
        return wall, int(io["rchar"]), int(io["read_bytes"]), handle.read()


def side_by_side(commands, args, scratch, cold):
    """Runs every command in turns, run by run, after one warm-up (cold: after the page cache is
    dropped, without a warm-up); returns {label: [(wall, cpu, peak)]} and each one's first output."""
    samples = {label: [] for label in commands}
    outputs = {}
    for run in range(args.runs + (0 if cold else 1)):
        for label, (argv, env, before) in commands.items():
            if before:
                before()
            if cold:
                drop_caches()
            wall, cpu, peak, out = timed(argv, scratch, args.cpus, env, keep_output=label not in outputs)
            outputs.setdefault(label, out)
            if cold or run > 0:
                samples[label].append((wall, cpu, peak))
    return samples, outputs


def print_side_by_side(samples, base_label):
    base = statistics.median(s[0] for s in samples[base_label])
    print("%-24s %9s %9s %9s %9s %10s %9s" % ("command", "wall s", "min s", "max s", "cpu s", "peak MiB", "ratio"))
    medians = {}
    for label, runs in samples.items():
        walls = [s[0] for s in runs]
        medians[label] = statistics.median(walls)
        print("%-24s %9.3f %9.3f %9.3f %9.3f %10.1f %8.2fx" % (
            label, medians[label], min(walls), max(walls), statistics.median(s[1] for s in runs),
            max(s[2] for s in runs) / 1024, medians[label] / base))
    return medians


def rewrite_one_percent(tree):
    """Rewrites 1 % of the files (a fixed choice) with their own bytes and puts their times back:
    only their status-change times move, so the tree's content, and every report, stay the same.
    Returns their paths."""
    paths = sorted(os.path.join(top, name) for top, _, names in os.walk(tree) for name in names)
    chosen = random.Random(36).sample(paths, max(1, len(paths) // 100))
    for path in chosen:
        st = os.stat(path)
        with open(path, "r+b") as handle:
            data = handle.read()
            handle.seek(0)
            handle.write(data)
        os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))
    return chosen


def digest_cache_tree(name, args, scratch, twinsift):
    """The same binary without the cache, with an empty one and with a full one, beside the peers
    and a bare walk: hot, cold (as root), after 1 % of the files were rewritten, and the cache
    file's own figures. Returns the targets: (what, figures, ratio, most)."""
    tree, manifest = ensure_tree(args.cache, name)
    files = manifest["files"]
    print("\n## %s tree with the digest cache: %d files, %.2f GB, %d sharing a size (%s)" % (
        name, files, manifest["bytes"] / 1e9, manifest["sharing_a_size"], tree))
    timed(["find", tree, "-type", "f", "-exec", "cat", "{}", "+"], scratch, args.cpus, keep_output=False)
    full, empty = os.path.join(scratch, "digests"), os.path.join(scratch, "empty-digests")
    remove_cache(full)
    # The generated tree settled long ago, so its first scan keeps every digest it reads.
    timed([twinsift, tree], scratch, args.cpus, cache_env(args, full), keep_output=False)
    plain = twinsift_env(args)
    commands = {
        "twinsift, no cache": ([twinsift, tree], plain, None),
        "twinsift, empty cache": ([twinsift, tree], cache_env(args, empty), lambda: remove_cache(empty)),
        "twinsift, re-scan": ([twinsift, tree], cache_env(args, full), None),
    }
    for tool, (argv, _) in tools(twinsift, scratch).items():
        if tool != "twinsift":
            commands[tool] = (argv(tree), None, None)
    commands["find -printf %s"] = (["find", tree, "-type", "f", "-printf", "%s\n"], None, None)

    print("hot page cache, medians of %d in turns (ratios to the scan without the cache)" % args.runs)
    samples, outputs = side_by_side(commands, args, scratch, cold=False)
    medians = print_side_by_side(samples, "twinsift, no cache")
    same = outputs["twinsift, re-scan"] == outputs["twinsift, no cache"] == outputs["twinsift, empty cache"]
    print("the same report with and without the cache: %s" % ("yes" if same else "NO"))
    print("re-scan / no cache %.2f (target <= 0.7); empty cache / no cache %.2f (target <= 1.1)" % (
        medians["twinsift, re-scan"] / medians["twinsift, no cache"],
        medians["twinsift, empty cache"] / medians["twinsift, no cache"]))
    targets = [("hot: re-scan / no cache", medians, "twinsift, re-scan", "twinsift, no cache", 0.7),
               ("hot: empty cache / no cache", medians, "twinsift, empty cache", "twinsift, no cache", 1.1)]

    if os.geteuid() == 0:
        cold = {label: commands[label] for label in ("twinsift, no cache", "twinsift, re-scan", "find -printf %s")}
        if "jdupes" in commands:
            cold["jdupes"] = commands["jdupes"]
        print("\npage cache dropped before every run, medians of %d in turns" % args.runs)
        samples, outputs = side_by_side(cold, args, scratch, cold=True)
        medians = print_side_by_side(samples, "twinsift, no cache")
        print("re-scan / first scan %.2f (target <= 0.35); re-scan / find %.2f (target <= 1.3)" % (
            medians["twinsift, re-scan"] / medians["twinsift, no cache"],
            medians["twinsift, re-scan"] / medians["find -printf %s"]))
        targets += [("cold: re-scan / first scan", medians, "twinsift, re-scan", "twinsift, no cache", 0.35),
                    ("cold: re-scan / find -printf %s", medians, "twinsift, re-scan", "find -printf %s", 1.3)]
    else:
        print("cold runs drop the page cache, which needs root: skipped")

    chosen = rewrite_one_percent(tree)
    sizes = {path: os.lstat(path).st_size for path in chosen}
    sharing = set(files_sharing_a_size(tree))
    cache_bytes = os.path.getsize(full)
    wall, rchar, read_bytes, out = counting_reads([twinsift, tree], scratch, cache_env(args, full))
    _, plain_rchar, _, plain_out = counting_reads([twinsift, tree], scratch, plain)
    rewritten = sum(sizes.values())
    print("\nafter %d files (1 %%, %.1f MB; %.1f MB of them share a size) were rewritten, the re-scan "
          "took %.3f s and read (rchar) %.1f MB: %.1f MB of the tree and the cache's %.1f MB; the tree's "
          "%.2fx the rewritten files' sizes (target <= 1.2; with the cache file %.2fx); without the "
          "cache %.1f MB; the same report: %s" % (
              len(chosen), rewritten / 1e6, sum(b for p, b in sizes.items() if p in sharing) / 1e6, wall,
              rchar / 1e6, (rchar - cache_bytes) / 1e6, cache_bytes / 1e6, (rchar - cache_bytes) / rewritten,
              rchar / rewritten, plain_rchar / 1e6, "yes" if out == plain_out else "NO"))
    entries = max(1, (cache_bytes - 64) // 64)  # past the header, 64 bytes an entry and 8 a device
    print("cache file: %d bytes, %.1f bytes a file of the tree (target <= 64), %d entries" % (
        cache_bytes, cache_bytes / files, entries))
    found = [(what, "%.3f / %.3f s" % (medians[a], medians[b]), medians[a] / medians[b], most)
             for what, medians, a, b, most in targets]
    found += [("1 % rewritten: the tree's bytes read / their sizes",
               "%.1f / %.1f MB" % ((rchar - cache_bytes) / 1e6, rewritten / 1e6), (rchar - cache_bytes) / rewritten, 1.2),
              ("1 % rewritten: all bytes read (the cache file too) / their sizes",
               "%.1f / %.1f MB" % (rchar / 1e6, rewritten / 1e6), rchar / rewritten, 1.2),
              ("cache file: bytes a file of the tree", "%d bytes" % cache_bytes, cache_bytes / files, 64)]
    found = [("%s tree, %s" % (name, what), figures, ratio, most) for what, figures, ratio, most in found]
    bench = os.path.join(BUILD, "bench", "digest_cache", "digest_cache_bench")
    if os.path.exists(bench):
        out = subprocess.run([bench], capture_output=True, text=True, check=False).stdout
        print("".join("  " + line + "\n" for line in out.splitlines()), end="")
        if m := re.search(r"load, median of 7 +([\d.]+) ms \(([\d.]+) ms a million entries", out):
            found.append(("cache load of 1,000,000 made-up entries: ms a million", m.group(1) + " ms",
                          float(m.group(2)), 50))
    else:
        print("%s is not built (-DTWINSIFT_BUILD_BENCH=ON): no load figure" % bench)
    return found


def print_targets(targets):
    """One line a target of the digest cache: what was measured, the figures and whether it holds."""
    print("\n## the digest cache's targets")
    print("%-76s %-18s %9s %7s" % ("target", "figures", "measured", "most"))
    for what, figures, ratio, most in targets:
        print("%-76s %-18s %9.2f %7g %s" % (what, figures, ratio, most, "met" if ratio <= most else "NOT MET"))


def bench_tree(name, args, scratch, twinsift, cores):
    tree, manifest = ensure_tree(args.cache, name)
    print("\n## %s tree: %d files, %.2f GB, %d sharing a size, %d groups (%s)" % (
        name, manifest["files"], manifest["bytes"] / 1e9, manifest["sharing_a_size"],
        len(manifest["groups"]), tree))
    walk = ["find", tree, "-type", "f", "-printf", "%s\\n"]
    cat = ["find", tree, "-type", "f", "-exec", "cat", "{}", "+"]
    timed(cat, scratch, args.cpus, keep_output=False)  # the page cache is hot from here on
    if args.thread_table:
        thread_table(tree, args, scratch, cores)
        if args.thread_table == "only":
            return

    env = twinsift_env(args)
    table = tools(twinsift, scratch)
    samples = {tool: [] for tool in table}
    found = {}
    # Back to back, each tool's runs see it in its steady state; in turns (--interleave), every
    # tool sees the same machine, but a parallel tool then starts on cores that sat idle.
    if args.interleave:
        order = [(run, tool) for run in range(args.runs + 1) for tool in table]
    else:
        order = [(run, tool) for tool in table for run in range(args.runs + 1)]
    for run, tool in order:
        argv, parse = table[tool]
        wall, cpu, peak, out = timed(argv(tree), scratch, args.cpus, env if tool == "twinsift" else None)
        if run == 0:
            found[tool] = normalise(parse(out), tree)
        else:
            samples[tool].append((wall, cpu, peak))

    walk_s, _ = median_runs(walk, args.runs, scratch, args.cpus)
    cat_s, _ = median_runs(cat, args.runs, scratch, args.cpus)
    rate, rates = sha256_rate(args.cpus)
    def bound_of(total, largest):
        return max(total / (cores * rate), largest / rate)
    bound = bound_of(manifest["must_hash_bytes"], manifest["largest_must_hash"])
    ends_bound = bound_of(manifest["ends_alike_bytes"], manifest["largest_ends_alike"])

    base = statistics.median(s[0] for s in samples["twinsift"])
    print("%-9s %9s %9s %10s %9s  %s" % ("tool", "wall s", "cpu s", "peak MiB", "ratio", "same groups"))
    figures = {}
    for tool, runs in samples.items():
        wall = statistics.median(s[0] for s in runs)
        cpu = statistics.median(s[1] for s in runs)
        peak = max(s[2] for s in runs) / 1024
        figures[tool] = (wall, peak)
        same = found[tool] == (manifest["groups"] if tool == "twinsift" else found["twinsift"])
        label = ("yes" if same else "NO") + (" (as generated)" if tool == "twinsift" else "")
        print("%-9s %9.3f %9.3f %10.1f %8.2fx  %s" % (tool, wall, cpu, peak, wall / base, label))
    print("reference: walk+status (find -printf) %.3f s; cat of the files %.3f s; "
          "one core SHA-256 %s" % (walk_s, cat_s, ", ".join("%s %.2f GB/s" % (k, v / 1e9) for k, v in rates.items())))
    print("SHA-256 bound: %.3f s (%.2f GB in files that share a size, to hash in full over %d cores, "
          "largest %.0f MB); twinsift %.2fx the bound" % (bound, manifest["must_hash_bytes"] / 1e9, cores,
                                                         manifest["largest_must_hash"] / 1e6, base / bound))
    print("  without the twins a look at the ends tells apart (%.2f GB): %.3f s; twinsift %.2fx" % (
        manifest["ends_alike_bytes"] / 1e9, ends_bound, base / ends_bound))
    peers = {t: f for t, f in figures.items() if t != "twinsift"}
    if peers:
        fastest = min(peers, key=lambda t: peers[t][0])
        leanest = min(peers, key=lambda t: peers[t][1])
        ours_peak = figures["twinsift"][1]
        print("twinsift / fastest peer (%s): %.2f; peak %.1f MiB vs leanest peer (%s) %.1f MiB; "
              "%.0f bytes per file" % (fastest, base / peers[fastest][0], ours_peak, leanest,
                                       peers[leanest][1], ours_peak * 1048576 / manifest["files"]))


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--trees", default="small,large")
    p.add_argument("--runs", type=int, default=5, help="counted runs per tool, after one warm-up")
    p.add_argument("--cpus", type=int, default=0, help="pin every run to the first N cores (0: all)")
    p.add_argument("--threads", type=int, default=0, help="TWINSIFT_THREADS for twinsift (0: unset)")
    p.add_argument("--interleave", action="store_true", help="take the tools in turns, run by run")
    p.add_argument("--cold", action="store_true",
                   help="drop the page cache before every run (root only): twinsift, jdupes and read references")
    p.add_argument("--spinning", action="store_true",
                   help="cold runs on a throttled loop device that reports itself rotational (root only; "
                        "--trees from small, large, both)")
    p.add_argument("--spin-iops", type=int, default=150, help="the spinning disk's read requests a second")
    p.add_argument("--spin-mbps", type=int, default=150, help="the spinning disk's megabytes read a second")
    p.add_argument("--thread-table", nargs="?", const="yes", choices=["yes", "only"],
                   help="also print twinsift's figures on 1, 2, 4, 8 and all threads ('only': just that)")
    p.add_argument("--against", action="append", default=[], metavar="BIN",
                   help="another twinsift binary for the thread table and the cold runs, run in turns with the first")
    p.add_argument("--digest-cache", action="store_true",
                   help="the same binary with and without TWINSIFT_CACHE: hot, cold (root), 1 %% rewritten, "
                        "the cache file and its load, a re-scan on the spinning disk (root), and a table of "
                        "the targets; with --spinning, only the spinning disk's re-scan")
    p.add_argument("--cache", default="/tmp/twinsift-bench-trees", help="where generated trees are kept")
    p.add_argument("--twinsift", default=os.path.join(BUILD, "app", "twinsift"))
    args = p.parse_args(argv)
    # Every run starts in a scratch directory, where a relative path would name nothing.
    args.twinsift = os.path.abspath(args.twinsift)
    args.against = [os.path.abspath(binary) for binary in args.against]
    cores = args.cpus or len(os.sched_getaffinity(0))
    print("machine: %d cores in use, %s" % (cores, platform_line()))
    os.makedirs(args.cache, exist_ok=True)
    # Ended by a signal, the run still unmounts and removes a spinning disk on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if args.spinning:
        with tempfile.TemporaryDirectory(prefix="twinsift-bench-") as scratch:
            spinning(args, scratch, args.trees.split(","))
        return
    if args.digest_cache:
        # Every target in one run: the small tree hot, cold, rewritten and on the spinning disk.
        with tempfile.TemporaryDirectory(prefix="twinsift-bench-") as scratch:
            targets = [t for name in args.trees.split(",") for t in digest_cache_tree(name, args, scratch, args.twinsift)]
            targets += spinning(args, scratch, ["small"])
            print_targets(targets)
        return
    if args.cold and os.geteuid() != 0:
        print("cold mode drops the page cache before every run, which needs root: skipped")
        return
    with tempfile.TemporaryDirectory(prefix="twinsift-bench-") as scratch:
        for name in args.trees.split(","):
            if args.cold:
                cold_tree(name, args, scratch, args.twinsift)
            else:
                bench_tree(name, args, scratch, args.twinsift, cores)


def platform_line():
    model = ""
    with open("/proc/cpuinfo") as handle:
        for line in handle:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    mem = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30
    return "%s, %.0f GiB" % (model, mem)


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/env python3
"""What the byte confirmation of a deletion costs: twinsift DIR --delete --yes on a fresh copy
of a generated tree, once after its files' status times have aged past the scan's proof limit
(nothing more is read) and once right after every file's status changed (as a copy that keeps
times, cp -p or rsync -t, leaves it: every copy is compared with its survivor before it goes).

For each run the tree is copied anew with its times (the page cache stays hot) and the wall time
of the run is measured; the median of --runs is printed for both cases with their ratio, and the
bytes the deletion removes. --against BIN times another binary on the same aged trees.

Usage: deletion_cost.py [--twinsift BIN] [--against BIN] [--runs N] [gen_tree.py options...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_TREE = ["--files", "4000", "--min-size", "16384", "--max-size", "1048576", "--dup-fraction", "0.5",
                "--twin-fraction", "0.02", "--unique-fraction", "0.1"]
# The proof limit lies up to two seconds before the walk (one second's start, less a clock tick).
AGE_SECONDS = 2.2


def touch_statuses(tree):
    """Changes every file's status without changing its bytes or times."""
    for top, _, names in os.walk(tree):
        for name in names:
            path = os.path.join(top, name)
            st = os.stat(path)
            os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))


def one_run(binary, source, scratch, fresh):
    tree = os.path.join(scratch, "tree")
    shutil.rmtree(tree, ignore_errors=True)
    subprocess.run(["cp", "-a", source, tree], check=True)
    if fresh:
        touch_statuses(tree)
    else:
        time.sleep(AGE_SECONDS)
    start = time.monotonic()
    run = subprocess.run([binary, tree, "--delete", "--yes"], capture_output=True, text=True,
                         env=dict(os.environ, DISPLAY=""))
    seconds = time.monotonic() - start
    if run.returncode != 0 or "not deleted" in run.stderr:
        sys.exit("deletion_cost: %s failed: %s" % (binary, run.stderr[-500:]))
    deleted = sum(1 for line in run.stdout.splitlines() if line.startswith("deleted "))
    return seconds, deleted


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--twinsift", default=os.path.join(ROOT, "build", "release", "app", "twinsift"))
    p.add_argument("--against")
    p.add_argument("--runs", type=int, default=5)
    args, tree_args = p.parse_known_args()
    scratch = tempfile.mkdtemp(prefix="twinsift-deletion-cost-")
    try:
        source = os.path.join(scratch, "source")
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "gen_tree.py"), source] + (tree_args or DEFAULT_TREE),
                       check=True, stdout=subprocess.DEVNULL)
        size = sum(os.path.getsize(os.path.join(top, n)) for top, _, names in os.walk(source) for n in names)
        cases = [("aged", args.twinsift, False), ("fresh", args.twinsift, True)]
        if args.against:
            cases.append(("aged, " + os.path.basename(args.against), args.against, False))
        medians = {}
        for name, binary, fresh in cases:
            one_run(binary, source, scratch, fresh)  # warm-up
            times, deleted = [], 0
            for _ in range(args.runs):
                seconds, deleted = one_run(binary, source, scratch, fresh)
                times.append(seconds)
            medians[name] = statistics.median(times)
            print("%-28s %8.3f s  (median of %d; %d files deleted of a %.0f MiB tree)" %
                  (name, medians[name], args.runs, deleted, size / 2**20))
        print("fresh / aged: %.2f" % (medians["fresh"] / medians["aged"]))
        if args.against:
            print("aged / aged with %s: %.2f" % (args.against, medians["aged"] / medians[cases[2][0]]))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()

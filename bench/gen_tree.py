#!/usr/bin/env python3
"""Writes a reproducible tree of files for the duplicate-finder benchmark.

The same stream number and parameters always give the same paths, sizes, contents and times. Files come
in four kinds:
  copy    - byte-identical to a group's original; copies spread over --groups originals
  twin    - the size of an original but different content: one flipped byte at the start, at the
            end or in the middle, or different everywhere (the four modes take turns)
  unique  - a size no other file has, so a finder never needs to read it
  plain   - random content with a size drawn from a pool that other files share
Originals are plain files. Contents are slices of one reproducible random pool at distinct offsets,
so no two files are equal unless the generator meant them to be.

Next to the tree it writes DIR.manifest.json: the expected groups (relative paths), the bytes a
finder must hash in full (every member of a group and every twin that differs only in the
middle, which no look at the ends can tell apart), and the largest such file.

Usage: gen_tree.py DIR [--stream N] [--files N] [--min-size BYTES] [--max-size BYTES]
                       [--dup-fraction F] [--groups N] [--twin-fraction F]
                       [--unique-fraction F] [--size-pool N] [--per-dir N]
"""
import argparse
import collections
import json
import os
import random
import sys

POOL_BYTES = 64 << 20
TWIN_MODES = ("first", "last", "middle", "everywhere")


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("dir")
    p.add_argument("--stream", type=int, default=1)
    p.add_argument("--files", type=int, default=1000)
    p.add_argument("--min-size", type=int, default=1024)
    p.add_argument("--max-size", type=int, default=72 * 1024)
    p.add_argument("--dup-fraction", type=float, default=0.25, help="share of files that are copies")
    p.add_argument("--groups", type=int, default=0, help="originals the copies spread over (0: copies / 2)")
    p.add_argument("--twin-fraction", type=float, default=0.02)
    p.add_argument("--unique-fraction", type=float, default=0.05)
    p.add_argument("--size-pool", type=int, default=0,
                   help="distinct sizes the plain files share (0: every plain file draws its own size)")
    p.add_argument("--per-dir", type=int, default=100, help="files per leaf directory")
    return p.parse_args(argv)


def log_uniform(rng, low, high):
    return int(round(low * (high / low) ** rng.random()))


def plan_files(args, rng):
    """Returns the file entries: dicts with kind, size, offset and, for copies and twins, origin."""
    n = args.files
    n_copy = round(n * args.dup_fraction)
    n_twin = round(n * args.twin_fraction)
    n_unique = round(n * args.unique_fraction)
    n_plain = n - n_copy - n_twin - n_unique
    n_groups = args.groups or max(1, n_copy // 2)
    if n_plain < n_groups or n_plain < 1:
        sys.exit("gen_tree.py: the fractions leave too few plain files for the originals")

    pool_sizes = [log_uniform(rng, args.min_size, args.max_size) for _ in range(args.size_pool)]
    used_sizes = set()
    entries = []
    for _ in range(n_plain):
        size = rng.choice(pool_sizes) if pool_sizes else log_uniform(rng, args.min_size, args.max_size)
        used_sizes.add(size)
        entries.append({"kind": "plain", "size": size})
    originals = list(range(n_groups))
    for i in range(n_copy):
        origin = originals[i % n_groups]
        entries.append({"kind": "copy", "size": entries[origin]["size"], "origin": origin})
    for i in range(n_twin):
        origin = originals[i % n_groups]
        entries.append({"kind": "twin", "size": entries[origin]["size"], "origin": origin,
                      "mode": TWIN_MODES[i % len(TWIN_MODES)]})
    for _ in range(n_unique):
        size = log_uniform(rng, args.min_size, args.max_size)
        while size in used_sizes:
            size += 1
        used_sizes.add(size)
        entries.append({"kind": "unique", "size": size})

    # Distinct pool offsets per size keep unrelated files of one size different.
    taken = {}
    for entry in entries:
        if entry["kind"] == "copy":
            continue
        offsets = taken.setdefault(entry["size"], set())
        offset = rng.randrange(POOL_BYTES)
        while offset in offsets:
            offset = rng.randrange(POOL_BYTES)
        offsets.add(offset)
        entry["offset"] = offset
    for entry in entries:
        if entry["kind"] == "copy":
            entry["offset"] = entries[entry["origin"]]["offset"]
        elif entry["kind"] == "twin" and entry["mode"] != "everywhere":
            entry["offset"] = entries[entry["origin"]]["offset"]
    return entries


def write_content(handle, pool, offset, size, flip):
    written = 0
    while written < size:
        start = (offset + written) % POOL_BYTES
        piece = pool[start:start + min(size - written, POOL_BYTES - start)]
        if flip is not None and written <= flip < written + len(piece):
            piece = bytearray(piece)
            piece[flip - written] ^= 0xFF
        handle.write(piece)
        written += len(piece)


def main(argv):
    args = parse_args(argv)
    rng = random.Random(args.stream)
    entries = plan_files(args, rng)
    order = list(range(len(entries)))
    rng.shuffle(order)  # copies and twins land in directories far from their originals
    paths = [None] * len(entries)
    for slot, index in enumerate(order):
        leaf = slot // args.per_dir
        paths[index] = "d%02d/d%03d/f%06d" % (leaf // 100, leaf % 100, slot)

    pool = random.Random(args.stream ^ 0x5EED).randbytes(POOL_BYTES)
    os.makedirs(args.dir, exist_ok=True)
    base_time = 1_700_000_000
    for index in order:
        entry = entries[index]
        path = os.path.join(args.dir, paths[index])
        os.makedirs(os.path.dirname(path), exist_ok=True)
        flip = None
        if entry["kind"] == "twin":
            flip = {"first": 0, "last": entry["size"] - 1, "middle": entry["size"] // 2}.get(entry["mode"])
        with open(path, "wb") as handle:
            write_content(handle, pool, entry["offset"], entry["size"], flip)
        stamp = base_time + index * 7
        os.utime(path, (stamp, stamp))

    groups = {}
    for index, entry in enumerate(entries):
        if entry["kind"] == "copy":
            groups.setdefault(entry["origin"], [paths[entry["origin"]]]).append(paths[index])
    # The member order of every group comes from an exchange sort over the digests of all files
    # of colliding sizes, so each of them must be hashed, even a twin whose ends tell it apart.
    size_count = collections.Counter(s["size"] for s in entries)
    must_hash = [s["size"] for s in entries if size_count[s["size"]] > 1]
    # What a tool that needs no digest for such twins would hash.
    ends_alike = [entries[o]["size"] for o, members in groups.items() for _ in members]
    ends_alike += [s["size"] for s in entries if s["kind"] == "twin" and s["mode"] == "middle"]
    manifest = {
        "parameters": vars(args),
        "files": len(entries),
        "bytes": sum(s["size"] for s in entries),
        "sharing_a_size": len(must_hash),
        "groups": sorted(sorted(members) for members in groups.values()),
        "must_hash_bytes": sum(must_hash),
        "largest_must_hash": max(must_hash, default=0),
        "ends_alike_bytes": sum(ends_alike),
        "largest_ends_alike": max(ends_alike, default=0),
    }
    with open(os.path.normpath(args.dir) + ".manifest.json", "w") as handle:
        json.dump(manifest, handle)
    print("%s: %d files, %.2f GB, %d sharing a size, %d groups" % (
        args.dir, manifest["files"], manifest["bytes"] / 1e9, manifest["sharing_a_size"], len(groups)))


if __name__ == "__main__":
    main(sys.argv[1:])

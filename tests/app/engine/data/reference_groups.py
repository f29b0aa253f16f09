"""Independent reference for the cross-check: walks a tree, hashes with hashlib and prints the
duplicate groups as sets of file identities, next to the same view of twinsift's JSON report.

usage: reference_groups.py ROOT TWINSIFT_JSON TWINSIFT_STDERR
"""
import hashlib
import json
import os
import stat
import sys


def walk(root):
    """Every regular file reachable under root, by identity, following links; each directory once."""
    files = {}
    seen_dirs = set()
    pending = [root]
    while pending:
        directory = pending.pop()
        st = os.stat(directory)
        if (st.st_dev, st.st_ino) in seen_dirs:
            continue
        seen_dirs.add((st.st_dev, st.st_ino))
        try:
            names = os.listdir(directory)
        except OSError:
            continue
        for name in names:
            path = os.path.join(directory, name)
            try:
                st = os.stat(path)
            except OSError:
                continue
            if stat.S_ISDIR(st.st_mode):
                pending.append(path)
            elif stat.S_ISREG(st.st_mode):
                files[(st.st_dev, st.st_ino)] = (path, st.st_size)
    return files


def reference(root):
    files = walk(os.fsencode(root))
    by_size = {}
    for identity, (_, size) in files.items():
        by_size.setdefault(size, []).append(identity)
    by_digest = {}
    unreadable = set()
    for identities in by_size.values():
        if len(identities) < 2:
            continue
        for identity in identities:
            try:
                with open(files[identity][0], "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                unreadable.add(identity)
                continue
            by_digest.setdefault(digest, set()).add(identity)
    groups = {(d, frozenset(ids)) for d, ids in by_digest.items() if len(ids) > 1}
    return groups, unreadable


def identity(path_text):
    st = os.stat(os.fsencode(path_text))  # the documented surrogateescape form gives the bytes back
    return (st.st_dev, st.st_ino)


def reported(json_path, stderr_path):
    with open(json_path, "rb") as f:
        document = json.loads(f.read().decode("utf-8"))
    groups = set()
    for group in document["groups"]:
        members = [identity(group["keep"])] + [identity(p) for p in group["drop"]]
        assert len(members) == len(set(members)), "one file listed twice in a group"
        groups.add((group["hash"], frozenset(members)))
    unreadable = set()
    with open(stderr_path, "rb") as f:
        for line in f.read().split(b"\n"):
            if line.endswith(b": not hashed: Permission denied"):
                unreadable.add(identity(os.fsdecode(line[: -len(b": not hashed: Permission denied")])))
    return groups, unreadable


def canonical(groups, unreadable):
    lines = sorted(f"{d} {sorted(ids)}" for d, ids in groups)
    lines.append(f"unreadable {sorted(unreadable)}")
    return "\n".join(lines)


if __name__ == "__main__":
    print(canonical(*reference(sys.argv[1])))
    print("---")
    print(canonical(*reported(sys.argv[2], sys.argv[3])))

"""A simulated disk that spins: an ext4 image on a loop device that reports itself rotational,
read past the host's page cache (direct I/O on the image), with its reads capped in a blkio
cgroup of their own to a platter's rate: so many requests a second (each a seek) and so many
bytes. Needs root, losetup, mkfs.ext4 and the cgroup v1 blkio controller.

The cap charges every request the same, wherever it lies, so it models the cost of seeks only
in part: a real disk serves requests in order without seeking and punishes reads out of order
more than the cap does.
"""
import contextlib
import fcntl
import mmap
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

BLKIO = "/sys/fs/cgroup/blkio"
LOOP_CTL_REMOVE = 0x4C81


def missing():
    """Why the disk cannot be made here, or None."""
    if os.geteuid() != 0:
        return "it needs root"
    for tool in ("losetup", "mkfs.ext4", "mount", "umount"):
        if not shutil.which(tool):
            return "%s is not installed" % tool
    if not os.path.exists(os.path.join(BLKIO, "blkio.throttle.read_iops_device")):
        return "there is no cgroup v1 blkio controller at %s" % BLKIO
    return None


def write(path, text):
    with open(path, "w") as handle:
        handle.write(text)


class Disk:
    def __init__(self, mount, device, cgroup):
        self.mount = mount
        self.device = device  # /dev/loopN
        self.cgroup = cgroup

    def join(self):
        """For subprocess's preexec_fn: moves the new process into the throttled cgroup."""
        write(os.path.join(self.cgroup, "cgroup.procs"), "%d\n" % os.getpid())

    def reads(self):
        """Read requests the cgroup has sent the device so far, and the bytes they asked for."""
        return self.read_count("blkio.throttle.io_serviced"), self.read_count("blkio.throttle.io_service_bytes")

    def read_count(self, name):
        with open(os.path.join(self.cgroup, name)) as handle:
            for line in handle:
                fields = line.split()
                if len(fields) == 3 and fields[1] == "Read":
                    return int(fields[2])
        return 0


@contextlib.contextmanager
def throttled_disk(size, iops, bps):
    """Yields a Disk of `size` bytes mounted in a private directory, removed on every path."""
    with contextlib.ExitStack() as undo:
        work = tempfile.mkdtemp(prefix="twinsift-spin-")
        undo.callback(shutil.rmtree, work, True)
        image = os.path.join(work, "disk.img")
        fd = os.open(image, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        os.ftruncate(fd, size)
        os.close(fd)
        subprocess.run(["mkfs.ext4", "-q", "-F", image], check=True)
        device = subprocess.run(["losetup", "--direct-io=on", "--find", "--show", image], check=True,
                                capture_output=True, text=True).stdout.strip()
        undo.callback(remove_loop, device)
        undo.callback(subprocess.run, ["losetup", "-d", device], check=False)
        queue = "/sys/block/%s/queue/" % os.path.basename(device)
        with open("/sys/block/%s/dev" % os.path.basename(device)) as handle:
            major_minor = handle.read().strip()

        # The throttle takes its time slice when a device's first limit is set: 100 ms on a
        # rotational device, 20 ms otherwise. Within a slice it lets the slice's share of
        # requests through at once, and 15 reads at once at 150 a second look like a disk that
        # does not seek; so the limits are set while the device says it does not spin.
        write(queue + "rotational", "0\n")
        cgroup = os.path.join(BLKIO, "twinsift-spin-%d" % os.getpid())
        os.mkdir(cgroup)
        undo.callback(remove_cgroup, cgroup)
        write(os.path.join(cgroup, "blkio.throttle.read_iops_device"), "%s %d\n" % (major_minor, iops))
        write(os.path.join(cgroup, "blkio.throttle.read_bps_device"), "%s %d\n" % (major_minor, bps))
        write(queue + "rotational", "1\n")
        with open(queue + "rotational") as handle:
            if handle.read().strip() != "1":
                raise RuntimeError("%s does not report itself rotational" % device)

        mount = os.path.join(work, "mnt")
        os.mkdir(mount, 0o700)
        subprocess.run(["mount", device, mount], check=True)
        undo.callback(subprocess.run, ["umount", mount], check=False)
        undo.callback(end_members, cgroup)
        yield Disk(mount, device, cgroup)


def end_members(cgroup):
    """Ends what still runs in the cgroup, so that the disk can be unmounted: a run cut short
    leaves the measured program behind, a child of GNU time."""
    procs = os.path.join(cgroup, "cgroup.procs")
    for _ in range(50):
        with open(procs) as handle:
            pids = handle.read().split()
        if not pids:
            return
        for pid in pids:
            with contextlib.suppress(ProcessLookupError):
                os.kill(int(pid), signal.SIGKILL)
        time.sleep(0.1)


def remove_cgroup(cgroup):
    # A process that has just ended may still be counted for a moment.
    for _ in range(50):
        try:
            os.rmdir(cgroup)
            return
        except OSError:
            time.sleep(0.1)


def remove_loop(device):
    """Removes the detached loop device itself, so that the next one made has no throttle state."""
    try:
        fd = os.open("/dev/loop-control", os.O_RDWR)
    except OSError:
        return
    try:
        fcntl.ioctl(fd, LOOP_CTL_REMOVE, int(device[len("/dev/loop"):]))
    except OSError:
        pass
    finally:
        os.close(fd)


def read_times(disk, paths, count=8):
    """What a probe of the disk sees from the throttled cgroup: the seconds `count` blocks read
    past the page cache take one after another, and `count` others at once."""
    picks = [paths[i * len(paths) // (2 * count)] for i in range(2 * count)]
    out = subprocess.run([sys.executable, os.path.abspath(__file__)] + picks, preexec_fn=disk.join,
                         capture_output=True, text=True, check=True).stdout
    in_turn, at_once = out.split()
    return float(in_turn), float(at_once)


def read_block(path):
    fd = os.open(path, os.O_RDONLY | os.O_DIRECT)
    try:
        os.preadv(fd, [mmap.mmap(-1, 4096)], os.fstat(fd).st_size // 2 // 4096 * 4096)
    finally:
        os.close(fd)


def main(paths):
    """The even paths' blocks one after another, then the odd ones' at once."""
    start = time.perf_counter()
    for path in paths[0::2]:
        read_block(path)
    in_turn = time.perf_counter() - start
    threads = [threading.Thread(target=read_block, args=(path,)) for path in paths[1::2]]
    start = time.perf_counter()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print("%.6f %.6f" % (in_turn, time.perf_counter() - start))


if __name__ == "__main__":
    main(sys.argv[1:])

"""A private network namespace for one e2e case: a loopback of its own, so that cases running at
the same time can each serve the development port (5173) and no two copies of the client see
each other's sockets.

Where no namespace can be made (no root and no unprivileged user namespaces), the cases that
serve the development port take turns instead: ctest through RESOURCE_LOCK (the build runs
`netns.py` once to decide), and every run through a machine-wide lock file.

Run as a program it reports whether a namespace can be made: exit 0, or 1 with the reason.
"""

from __future__ import annotations

import ctypes
import fcntl
import os
import socket
import struct
import sys
from pathlib import Path

_CLONE_NEWUSER = 0x10000000
_CLONE_NEWNET = 0x40000000
_SIOCGIFFLAGS = 0x8913
_SIOCSIFFLAGS = 0x8914
_IFF_UP = 0x1
_IFREQ = "16sH14x"  # struct ifreq with ifr_flags
SHARED_PORT_LOCK = Path("/tmp/orvanel-e2e-port-5173.lock")


def _unshare(flags: int) -> None:
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(flags) != 0:
        err = ctypes.get_errno()
        raise OSError(err, os.strerror(err))


def _loopback_up() -> None:
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        reply = fcntl.ioctl(sock, _SIOCGIFFLAGS, struct.pack(_IFREQ, b"lo", 0))
        flags = struct.unpack(_IFREQ, reply)[1]
        fcntl.ioctl(sock, _SIOCSIFFLAGS, struct.pack(_IFREQ, b"lo", flags | _IFF_UP))


def enter_private_network() -> str | None:
    """Moves this process, and so everything it starts later, into a new network namespace with
    loopback up. Returns None, or why no namespace could be made (the process is then unchanged).

    Must run before the process starts a thread: the kernel refuses a user namespace to a
    threaded process."""
    if os.environ.get("ORVANEL_E2E_SHARED_NETWORK"):
        return "ORVANEL_E2E_SHARED_NETWORK is set"
    try:
        _unshare(_CLONE_NEWNET)  # root, or root of a user namespace already
    except OSError as as_is:
        uid, gid = os.getuid(), os.getgid()
        try:
            _unshare(_CLONE_NEWUSER)
        except OSError as as_user:
            return (f"cannot make a network namespace ({as_is.strerror}) nor a user namespace "
                    f"({as_user.strerror})")
        # From here on there is no way back; a failure is an error, not a fallback.
        Path("/proc/self/setgroups").write_text("deny")
        Path("/proc/self/uid_map").write_text(f"0 {uid} 1")
        Path("/proc/self/gid_map").write_text(f"0 {gid} 1")
        _unshare(_CLONE_NEWNET)
    _loopback_up()
    return None


def take_shared_port() -> int:
    """Blocks until this process holds the machine-wide turn on the development port; the turn
    ends with the process. Returns the lock's descriptor."""
    fd = os.open(SHARED_PORT_LOCK, os.O_RDONLY | os.O_CREAT, 0o666)
    fcntl.flock(fd, fcntl.LOCK_EX)
    return fd


def isolate(uses_dev_port: bool) -> None:
    """What every e2e process does first: a private network, or else a turn on the shared port.
    Says on stdout which one it got."""
    reason = enter_private_network()
    if reason is None:
        return
    if uses_dev_port:
        print(f"shared network: {reason}; waiting for the turn on port 5173 ({SHARED_PORT_LOCK})",
              flush=True)
        take_shared_port()
    else:
        print(f"shared network: {reason}", flush=True)


if __name__ == "__main__":
    why = enter_private_network()
    if why:
        print(why)
    sys.exit(1 if why else 0)

"""The own origin's page servers hold every loopback address of localhost, so that no other
local user can serve the own origin on the one left free.

Uses port 5173: run it on a private loopback (unshare -rn), as every test run here is."""

from __future__ import annotations

import errno
import os
import socket
import subprocess
import sys
import tempfile
import unittest
import urllib.request
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
SERVER = ROOT / "scripts" / "localhost_server.py"
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import harness  # noqa: E402

PORT = 5173
LOOPBACK = [(socket.AF_INET6, "::1"), (socket.AF_INET, "127.0.0.1")]


def bind_error(family: int, address: str) -> int:
    """0 when (address, PORT) can be bound by someone else, else the errno."""
    with socket.socket(family, socket.SOCK_STREAM) as probe:
        if family == socket.AF_INET6:
            probe.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
        try:
            probe.bind((address, PORT))
        except OSError as error:
            return error.errno
    return 0


def fetch(address: str) -> bytes:
    host = f"[{address}]" if ":" in address else address
    with urllib.request.urlopen(f"http://{host}:{PORT}/index.html", timeout=30) as reply:
        return reply.read()


class OwnOriginServers(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())
        (self.folder / "index.html").write_bytes(b"own page")

    def assert_holds_every_address(self):
        for family, address in LOOPBACK:
            with self.subTest(address=address):
                self.assertEqual(bind_error(family, address), errno.EADDRINUSE)
                self.assertEqual(fetch(address), b"own page")

    def start_dev_server(self) -> subprocess.Popen:
        server = subprocess.Popen([sys.executable, str(SERVER), str(PORT), str(self.folder)],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(server.stdout.close)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        return server

    def test_development_server_holds_every_loopback_address(self):
        server = self.start_dev_server()
        self.assertTrue(server.stdout.readline().startswith("serving"))
        self.assert_holds_every_address()

    def test_development_server_does_not_start_when_one_address_is_taken(self):
        for family, address in LOOPBACK:
            with self.subTest(taken=address), socket.socket(family, socket.SOCK_STREAM) as other:
                if family == socket.AF_INET6:
                    other.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
                other.bind((address, PORT))
                other.listen()
                server = self.start_dev_server()
                output = server.stdout.read()
                self.assertEqual(server.wait(), 1)
                self.assertIn(f"{address}", output)
                # Nothing half-bound stays behind.
                for free_family, free in LOOPBACK:
                    if free != address:
                        self.assertEqual(bind_error(free_family, free), 0)

    def test_harness_own_origin_server_holds_every_loopback_address(self):
        server = harness.RecordingServer(self.folder, PORT)
        self.addCleanup(server.close)
        self.assert_holds_every_address()


if __name__ == "__main__":
    if bind_error(socket.AF_INET6, "::1") in (errno.EADDRNOTAVAIL, errno.EAFNOSUPPORT):
        print("skipped: no IPv6 loopback here, so nobody can bind it")
        sys.exit(77)
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)

#!/usr/bin/env python3
"""Serves a folder over HTTP on every address of "localhost", or not at all.

The web engine resolves "localhost" to both loopback addresses itself, whatever /etc/hosts says,
and tries ::1 first. A server on 127.0.0.1 alone leaves [::1]:<port> free for any other local
user, whose server would then be the own origin with all its rights. So every address is bound,
and when one of them is taken the server does not start.

    scripts/localhost_server.py PORT FOLDER
"""

from __future__ import annotations

import errno
import http.server
import signal
import socket
import sys
import threading

# An address of a family the host lacks cannot be bound by anyone: nothing is left open.
_ABSENT = (errno.EAFNOSUPPORT, errno.EADDRNOTAVAIL, errno.EPROTONOSUPPORT)


def localhost_addresses(port: int) -> list[tuple[int, str]]:
    """(family, address) of "localhost" as the resolver and the engine see it, IPv6 first."""
    found = {(socket.AF_INET6, "::1"), (socket.AF_INET, "127.0.0.1")}
    try:
        for family, _, _, _, address in socket.getaddrinfo("localhost", port,
                                                           type=socket.SOCK_STREAM):
            if family in (socket.AF_INET, socket.AF_INET6):
                found.add((family, address[0]))
    except socket.gaierror:
        pass
    return sorted(found, key=lambda entry: (entry[0] != socket.AF_INET6, entry[1]))


def _server_class(family: int):
    class Server(http.server.ThreadingHTTPServer):
        address_family = family
        daemon_threads = True

        def server_bind(self):
            if family == socket.AF_INET6:
                # The IPv4 address gets a socket of its own.
                self.socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
            super().server_bind()

    return Server


class LocalhostServer:
    """HTTP with `handler` on one port of every localhost address (or of `addresses`, as
    (family, address) pairs). Port 0: a free one."""

    def __init__(self, handler, port: int = 0, addresses: list[tuple[int, str]] | None = None):
        self._servers: list[http.server.ThreadingHTTPServer] = []
        self._threads: list[threading.Thread] = []
        try:
            for family, address in addresses or localhost_addresses(port):
                try:
                    server = _server_class(family)((address, port), handler)
                except OSError as error:
                    if error.errno in _ABSENT:
                        continue
                    raise OSError(error.errno,
                                  f"cannot serve on {_show(family, address)}:{port}: "
                                  f"{error.strerror}") from None
                self._servers.append(server)
                port = server.server_address[1]
        except BaseException:
            self.close()
            raise
        if not self._servers:
            raise OSError(errno.EADDRNOTAVAIL, "no loopback address to serve on")
        self.port = port

    @property
    def addresses(self) -> list[str]:
        return [_show(server.address_family, server.server_address[0])
                for server in self._servers]

    def start(self) -> "LocalhostServer":
        for server in self._servers:
            thread = threading.Thread(target=server.serve_forever, daemon=True)
            thread.start()
            self._threads.append(thread)
        return self

    def close(self) -> None:
        for server in self._servers:
            if self._threads:
                server.shutdown()
            server.server_close()
        self._servers.clear()


def _show(family: int, address: str) -> str:
    return f"[{address}]" if family == socket.AF_INET6 else address


def main(argv: list[str]) -> int:
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    port, folder = int(argv[1]), argv[2]

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def log_message(self, *args):
            pass

    try:
        server = LocalhostServer(Handler, port).start()
    except OSError as error:
        print(f"localhost_server: {error.strerror or error}", file=sys.stderr)
        return 1
    print(f"serving {folder} on {', '.join(f'{a}:{server.port}' for a in server.addresses)}",
          flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    stop.wait()
    server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

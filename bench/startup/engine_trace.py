"""The engine's own start-up steps, in its processes, read with perf on the launcher's clock.

The client marks its own steps (VELMO_STARTUP_MARKS); the engine's web and network processes
cannot. perf records, machine-wide and on CLOCK_MONOTONIC (time.monotonic_ns's clock): each exec,
entry to the engine's process main functions, and every dlopen with its return. From those a run
gets:

  network process exec, page process exec       the engine launched the process
  page process main                             its dynamic loader is done
  page process initialised                      it loaded its injected bundle, which it does on
                                                the UI process's initialisation message
  page process GL driver, ... loaded            the Mesa/vendor driver its EGL display opens

Needs perf (Debian's linux-perf) with uprobes, and root; the probes are removed on exit.
"""

from __future__ import annotations

import contextlib
import re
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

GROUP = "velmo_engine"
MAINS = {"WebProcessMain": "page process main", "NetworkProcessMain": "network process main"}
EXECS = {"WebKitWebProcess": "page process exec", "WebKitNetworkProcess": "network process exec"}


class EngineTraceError(RuntimeError):
    pass


def _library(client: Path, soname_prefix: str) -> Path:
    listing = subprocess.run(["ldd", str(client)], capture_output=True, text=True,
                             check=True).stdout
    for line in listing.splitlines():
        name, _, rest = line.strip().partition(" => ")
        if name.startswith(soname_prefix) and rest:
            return Path(rest.split()[0]).resolve()
    raise EngineTraceError(f"{client} does not load {soname_prefix}*")


def _symbol_address(library: Path, mangled_fragment: str) -> int:
    table = subprocess.run(["nm", "-D", "--defined-only", str(library)], capture_output=True,
                           text=True, check=True).stdout
    for line in table.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] == "T" and mangled_fragment in fields[2]:
            return int(fields[0], 16)
    raise EngineTraceError(f"{library.name} exports no {mangled_fragment}")


def _probe(*spec: str) -> None:
    done = subprocess.run(["perf", "probe", "-q", *spec], capture_output=True, text=True)
    if done.returncode != 0:
        raise EngineTraceError(f"perf probe {' '.join(spec)}: {done.stderr.strip()}")


class EngineTrace:
    """Use as a context manager around the runs; then `steps(started, until)` per run."""

    def __init__(self, client: Path):
        if shutil.which("perf") is None:
            raise EngineTraceError("perf is not installed (Debian: linux-perf)")
        self.engine = _library(client, "libwebkit2gtk")
        self.libc = _library(client, "libc.so")
        self.workdir = Path(tempfile.mkdtemp(prefix="engine-trace-"))
        self.events: list[tuple[int, int, int, str, str]] = []
        self.recorder: subprocess.Popen | None = None

    def __enter__(self) -> EngineTrace:
        self._remove_probes()
        _probe("-x", str(self.libc), f"{GROUP}:dlopen=dlopen file=+0(%di):string")
        _probe("-x", str(self.libc), f"{GROUP}:dlopen_done=dlopen%return")
        for symbol in MAINS:
            address = _symbol_address(self.engine, f"{len(symbol)}{symbol}E")
            _probe("-x", str(self.engine), f"{GROUP}:{symbol}={address:#x}")
        events = ["-e", "sched:sched_process_exec", "-e", f"{GROUP}:*"]
        self.recorder = subprocess.Popen(
            ["perf", "record", "-q", "-a", "-k", "CLOCK_MONOTONIC", *events,
             "-o", str(self.workdir / "perf.data")],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(1.0)  # perf opens its events on every CPU before the first run starts
        if self.recorder.poll() is not None:
            raise EngineTraceError(f"perf record: {self.recorder.stderr.read().decode().strip()}")
        return self

    def __exit__(self, *exc) -> None:
        try:
            if self.recorder is not None and self.recorder.poll() is None:
                self.recorder.send_signal(signal.SIGINT)
                with contextlib.suppress(subprocess.TimeoutExpired):
                    self.recorder.wait(timeout=30)
            if exc[0] is None:
                self._read()
        finally:
            self._remove_probes()
            shutil.rmtree(self.workdir, ignore_errors=True)

    def _remove_probes(self) -> None:
        subprocess.run(["perf", "probe", "-q", "-d", f"{GROUP}:*"], capture_output=True)

    def _read(self) -> None:
        script = subprocess.run(
            ["perf", "script", "-i", str(self.workdir / "perf.data"),
             "-F", "pid,tid,time,event,trace"], capture_output=True, text=True)
        line_form = re.compile(r"\s*(\d+)/(\d+)\s+(\d+)\.(\d+):\s+(\S+):\s*(.*)")
        for line in script.stdout.splitlines():
            found = line_form.match(line)
            if found:
                pid, tid, seconds, fraction, event, rest = found.groups()
                ns = int(seconds) * 10**9 + int(fraction.ljust(9, "0")[:9])
                name = event.split(":")[-1].removesuffix("__return")
                self.events.append((ns, int(pid), int(tid), name, rest))

    def steps(self, started: int, until: int) -> dict[str, float]:
        """The engine's steps between two monotonic times, in ms since `started`."""
        steps: dict[str, float] = {}
        roles: dict[int, str] = {}  # pid -> "page process" / "network process"
        opening: dict[int, tuple[int, str]] = {}  # tid -> dlopen start and file
        for ns, pid, tid, event, rest in self.events:
            if not started <= ns <= until:
                continue
            since = (ns - started) / 1e6
            if event == "sched_process_exec":
                for binary, step in EXECS.items():
                    if f"/{binary} " in rest + " ":
                        roles[pid] = step.rsplit(" ", 1)[0]
                        steps.setdefault(step, since)
            elif event in MAINS and pid in roles:
                steps.setdefault(MAINS[event], since)
            elif event == "dlopen" and roles.get(pid) == "page process" and pid == tid:
                found = re.search(r'file="([^"]*)"', rest)
                opening[tid] = (ns, found.group(1) if found else "")
            elif event == "dlopen_done" and tid in opening:
                begun, file = opening.pop(tid)
                if "injected-bundle" in file:
                    steps.setdefault("page process initialised", (begun - started) / 1e6)
                elif file.endswith("_dri.so") and "/tls/" not in file:
                    steps.setdefault("page process GL driver", (begun - started) / 1e6)
                    steps.setdefault("page process GL driver loaded", since)
        return steps

"""End-to-end cases of a second launch of the real client on a private desktop.

Usage: second_launch_cases.py --client PATH --demo DIR --artifacts DIR CASE
Exits 77 (skipped) when the client has not been built.
"""

from __future__ import annotations

import os
import signal
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing is written into the source tree
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent / "tray"))
sys.path.insert(0, str(HERE))
from case_runner import run_cases  # noqa: E402
from client_cases import DEV_PORT, TITLE, active_window, start, wait_page  # noqa: E402
from fake_first_copy import FakeFirstCopy  # noqa: E402
from harness import SKIP, Desktop, HarnessError, wait_for  # noqa: E402
from hand_off_trace import VARIABLE, read_trace  # noqa: E402

SEND_LIMIT = 10.0  # how long a second copy waits for the running copy's answer
LOAD_COPIES = 30


def trace_file(desktop: Desktop) -> Path:
    return desktop.workdir / "hand-offs.log"


def launch(desktop: Desktop, args, name: str, *extra: str):
    return desktop.launch([str(args.client.resolve()), *extra], name=name)


def runtime(desktop: Desktop) -> Path:
    return Path(desktop.env["XDG_RUNTIME_DIR"])


def ended_quietly(copy, timeout: float) -> float:
    """Waits for a second copy to end; it must end with 0 and write nothing. Returns seconds."""
    began = time.monotonic()
    wait_for(f"{copy.log.stem} to end", lambda: not copy.alive(), timeout=timeout)
    took = time.monotonic() - began
    assert copy.process.returncode == 0, (copy.process.returncode, copy.output())
    assert copy.output() == "", copy.output()
    return took


def hide(desktop: Desktop, window: str) -> None:
    desktop.close_window(window)
    wait_for("the window to be hidden",
             lambda: desktop.geometry(window)["state"] != "IsViewable", timeout=10)


def assert_raised(desktop: Desktop, window: str) -> None:
    wait_for("the first window to come back",
             lambda: desktop.geometry(window)["state"] == "IsViewable", timeout=10)
    wait_for("the first window to be in front",
             lambda: active_window(desktop) == int(window), timeout=10)


def case_raises_hidden_window(desktop, args):
    """Each second launch, plain or minimised, ends with 0 and brings the hidden window back."""
    server, first, window = start(desktop, args)
    wait_page(server, first)
    windows_before = sorted(desktop.windows_named(TITLE, visible_only=False))
    for number, extra in enumerate([(), ("--minimized",), ("some", "", "arguments")]):
        hide(desktop, window)
        second = launch(desktop, args, f"second-{number}", *extra)
        ended_quietly(second, timeout=20)
        assert_raised(desktop, window)
        # The second copy made no window of its own, shown or hidden.
        assert sorted(desktop.windows_named(TITLE, visible_only=False)) == windows_before
        assert desktop.x("xdotool", "search", "--pid", str(second.process.pid),
                         check=False).split() == []
    assert first.alive(), first.output()
    assert len(server.seen("/")) == 1, "the page was loaded again"
    trace = read_trace(trace_file(desktop))
    assert [s["outcome"] for s in trace.sent] == ["answered"] * 3, trace
    assert [r["arguments"] for r in trace.received] == [1, 2, 4], trace


def case_waits_for_socket(desktop, args):
    """Lock held, socket not there yet: the second copy keeps searching and hands off once it is."""
    with FakeFirstCopy(runtime(desktop), socket_after=0.3, after_lock_tried=True) as fake:
        second = launch(desktop, args, "second", "--minimized")
        ended_quietly(second, timeout=20)
    assert len(fake.frames) == 1, fake.frames
    tag, payload = fake.frames[0]
    assert tag == 1543, tag
    assert payload == b"\0".join(
        [os.path.realpath(desktop.workdir).encode(), str(args.client.resolve()).encode(),
         b"--minimized"]), payload
    sent = read_trace(trace_file(desktop)).sent
    assert len(sent) == 1 and sent[0]["outcome"] == "answered", sent
    # Found on a later search, well inside the 40 searches of about a second.
    assert 1 < sent[0]["searches"] < 40, sent
    print(f"found on search {sent[0]['searches']}, hand-off {sent[0]['ms']} ms")


def case_gives_up_on_silent_copy(desktop, args):
    """A running copy that takes the frame but never answers: the second gives up after 10 s, 0."""
    with FakeFirstCopy(runtime(desktop), answer=False) as fake:
        second = launch(desktop, args, "second")
        took = ended_quietly(second, timeout=SEND_LIMIT + 20)
        assert len(fake.frames) == 1, fake.frames
    sent = read_trace(trace_file(desktop)).sent
    assert len(sent) == 1 and sent[0]["outcome"] == "timed_out", sent
    assert took >= SEND_LIMIT, took
    assert SEND_LIMIT * 1000 <= sent[0]["ms"] < (SEND_LIMIT + 2) * 1000, sent


def case_gives_up_without_socket(desktop, args):
    """Lock held, no socket ever: the second copy searches 40 times, sends nothing, ends with 0."""
    with FakeFirstCopy(runtime(desktop), socket_after=3600) as fake:
        ended_quietly(launch(desktop, args, "second"), timeout=20)
        assert fake.frames == []
    sent = read_trace(trace_file(desktop)).sent
    assert [(s["outcome"], s["searches"]) for s in sent] == [("not_found", 40)], sent
    # 40 searches with 25 ms after each: about a second.
    assert 900 <= sent[0]["ms"] < 3000, sent


def case_next_launch_after_kill(desktop, args):
    """A copy killed before its clean-up leaves its socket file behind; the next launch is a
    first copy all the same and receives hand-offs."""
    server, first, window = start(desktop, args)
    wait_page(server, first)
    first.process.send_signal(signal.SIGTERM)
    wait_for("the first copy to end", lambda: not first.alive(), timeout=10)
    wait_for("its window to go", lambda: not desktop.windows_named(TITLE, visible_only=False),
             timeout=10)
    assert (runtime(desktop) / "com.quillmere.crm-siw").exists(), "no stale socket to step over"

    again = launch(desktop, args, "again")
    window = wait_for("the new copy's window", lambda: (
        found := desktop.windows_named(TITLE)) and len(found) == 1 and found[0], timeout=30)
    assert f"_NET_WM_PID = {again.process.pid}" in desktop.x(
        "xprop", "-notype", "-id", window, "_NET_WM_PID")
    # It holds the lock now, and keeps running: the next launch hands off to it.
    hide(desktop, window)
    ended_quietly(launch(desktop, args, "third"), timeout=20)
    assert_raised(desktop, window)
    assert again.alive(), again.output()


def no_new_tray_item(watcher, seconds: float) -> None:
    try:
        event = watcher.next_event("registered", timeout=seconds)
    except HarnessError:
        return
    raise AssertionError(f"a second tray item appeared: {event}")


def case_quit_from_menu(desktop, args):
    """A second copy adds no tray item; after "退出" the next launch is a first copy again."""
    # The tray's own cases hold the watcher peer's driver; only this case needs it.
    from tray_cases import Watcher, menu_entries

    watcher = Watcher(desktop)
    server = desktop.serve(args.demo, port=DEV_PORT)
    first = launch(desktop, args, "first")
    item = watcher.next_event("registered", timeout=30)["item"]
    wait_page(server, first)

    ended_quietly(launch(desktop, args, "second"), timeout=20)
    no_new_tray_item(watcher, seconds=1.0)

    quit_id = next(e["id"] for e in menu_entries(watcher, item)
                   if e["props"].get("label") == "退出")
    watcher.command("event", item=item, menu_id=quit_id, name="clicked")
    wait_for("the first copy to quit", lambda: not first.alive(), timeout=15)
    assert first.process.returncode == 0, first.output()

    again = launch(desktop, args, "again")
    watcher.next_event("registered", timeout=30)
    window = wait_for("the new copy's window", lambda: (
        found := desktop.windows_named(TITLE)) and len(found) == 1 and found[0], timeout=30)
    assert f"_NET_WM_PID = {again.process.pid}" in desktop.x(
        "xprop", "-notype", "-id", window, "_NET_WM_PID")
    hide(desktop, window)
    ended_quietly(launch(desktop, args, "third"), timeout=20)
    assert_raised(desktop, window)
    assert again.alive(), again.output()
    assert [r["arguments"] for r in read_trace(trace_file(desktop)).received] == [1, 1]


def case_load(desktop, args):
    """30 copies at once, none running before: one stays, 29 end with 0, every hand-off arrives."""
    desktop.serve(args.demo, port=DEV_PORT)
    began = time.monotonic()
    copies = [launch(desktop, args, f"copy-{n}", f"--copy={n}") for n in range(LOAD_COPIES)]

    def settled():
        running = [c for c in copies if c.alive()]
        return len(running) == 1 and running

    running = wait_for("all but one copy to end", settled, timeout=60, interval=0.02)
    all_ended = time.monotonic() - began
    first = running[0]
    others = [c for c in copies if c is not first]
    failures = [(c.log.stem, c.process.returncode, c.output()) for c in others
                if c.process.returncode != 0 or c.output()]
    assert not failures, failures
    window = wait_for("the running copy's window", lambda: (
        found := desktop.windows_named(TITLE)) and len(found) == 1 and found[0], timeout=30)
    assert f"_NET_WM_PID = {first.process.pid}" in desktop.x(
        "xprop", "-notype", "-id", window, "_NET_WM_PID")

    trace = wait_for("every hand-off to be logged", lambda: (
        t := read_trace(trace_file(desktop))) and len(t.received) >= len(others) and t, timeout=10)
    assert [s["outcome"] for s in trace.sent] == ["answered"] * len(others), trace.sent
    assert len(trace.received) == len(others), trace.received
    assert first.alive(), first.output()
    longest = max(s["ms"] for s in trace.sent)
    print(f"load: {len(others)} second copies ended {all_ended:.2f} s after the launch; "
          f"longest hand-off {longest} ms; most searches {max(s['searches'] for s in trace.sent)}")
    figures = args.artifacts / "single-instance-load.txt"
    figures.parent.mkdir(parents=True, exist_ok=True)
    figures.write_text(f"copies={LOAD_COPIES} all_ended_s={all_ended:.3f} longest_ms={longest}\n")


def trace_everything(desktop: Desktop, args) -> None:
    # Every copy on this desktop, the first one included, traces its hand-offs.
    desktop.env[VARIABLE] = str(trace_file(desktop))


if __name__ == "__main__":
    sys.exit(run_cases(globals(), ["demo", "artifacts"], prepare=trace_everything))

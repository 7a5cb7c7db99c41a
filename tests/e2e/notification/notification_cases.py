"""The page's notifications in the real client, shown by a notification server on the private
session bus: our own test peer, and Debian's dunst driven by dunstctl.

Usage: notification_cases.py --client PATH --artifacts DIR CASE
Exits 77 (skipped) when the client has not been built. The page reports through the server's
beacon path and waits for the test between steps (/go-<step>.txt).
"""

from __future__ import annotations

import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing is written into the source tree
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent / "bridge"))
sys.path.insert(0, str(HERE.parent / "peers"))
from bridge_cases import DEV_PORT, beacons, page, wait_results  # noqa: E402
from case_runner import run_cases  # noqa: E402
from harness import HarnessError, wait_for  # noqa: E402
from line_peer import LinePeer  # noqa: E402

SERVER_SCRIPT = HERE.parent / "peers" / "notification_server.py"
IDENTIFIER = "com.quillmere.crm"

# Before every body: step(n) waits for the test's go-ahead; listen(name) registers an
# "actionPerformed" listener that reports each record it hears as <name>-<count>.
HELPERS = """
    const step = async (n) => {
      while (!(await fetch("/go-" + n + ".txt", {cache: "no-store"})).ok) {
        await new Promise((done) => setTimeout(done, 50));
      }
    };
    const notification = window.__VELMO__.notification;
    const heard = {};
    const listen = (name) => notification.onAction((record) => {
      heard[name] = (heard[name] || 0) + 1;
      report(name + "-" + heard[name], record);
    });
"""


class NotificationServer(LinePeer):
    def __init__(self, desktop, *argv: str, env: dict | None = None):
        super().__init__(desktop, SERVER_SCRIPT, *argv, what="notification server", env=env)
        self.next_event("ready")


def start(desktop, args, body: str, env: dict | None = None):
    root = desktop.workdir / "own"
    root.mkdir()
    (root / "index.html").write_text(page(HELPERS + body), encoding="utf-8")
    server = desktop.serve(root, port=DEV_PORT)
    client = desktop.launch([str(args.client.resolve())], extra_env=env)
    return root, server, client


# A session bus that starts no service of the machine's (such as an installed notification
# daemon) when a name is called.
BARE_BUS = """<busconfig>
  <type>session</type>
  <listen>unix:path=PATH</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>"""


def bare_bus(desktop) -> dict:
    """Starts a bare session bus; returns the environment that names it."""
    config = desktop.workdir / "bare-bus.conf"
    config.write_text(BARE_BUS.replace("PATH", str(desktop.workdir / "runtime" / "bare-bus")))
    bus = desktop._spawn(["dbus-daemon", f"--config-file={config}", "--nofork",
                          "--print-address=1"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, env=desktop.env, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise HarnessError("the bare session bus did not start")
    return dict(desktop.env, DBUS_SESSION_BUS_ADDRESS=address)


def go(root: Path, n: int) -> None:
    (root / f"go-{n}.txt").write_text("go")


def case_web_notification(desktop, args):
    """new Notification("Hi"): summary Hi, empty body, silent, from the product; permission
    reads granted before the page has asked anything."""
    peer = NotificationServer(desktop)
    body = """
    await new Promise((done) => setTimeout(done, 0));
    report("permission", Notification.permission);
    new Notification("Hi");
"""
    _, server, client = start(desktop, args, body)
    assert wait_results(server, client, ["permission"])["permission"] == "granted"
    shown = peer.next_event("notify", timeout=30)
    assert shown["summary"] == "Hi" and shown["body"] == "", shown
    assert shown["app_name"] == "Orvanel" and shown["app_icon"] == IDENTIFIER, shown
    assert shown["hints"] == {"desktop-entry": IDENTIFIER, "suppress-sound": True}, shown
    assert shown["actions"] == [] and shown["expire_timeout"] == -1, shown
    assert client.alive(), client.output()


def case_answers(desktop, args):
    """Two listeners and a registered action type: two buttons in order; each answer reaches
    both listeners once; closing answers nothing; show and cancel are not found."""
    peer = NotificationServer(desktop)
    body = """
    await notification.registerActionTypes([{id: "lead", actions: [
        {id: "call", title: "Call back"}, {id: "later", title: "Later"}]}]);
    await listen("first");
    await listen("second");
    notification.sendNotification({id: 7, title: "New lead", body: "Acme", actionTypeId: "lead"});
    await step(1);
    notification.sendNotification({id: 8, title: "Reminder"});
    await step(2);
    notification.sendNotification({id: 9, title: "Closed"});
    notification.sendNotification({id: 10, title: "After"});
    for (const name of ["show", "cancel"]) {
      report(name, await outcome(window.__VELMO_IPC__.invoke("plugin:notification|" + name, {})));
    }
"""
    root, server, client = start(desktop, args, body)
    shown = peer.next_event("notify", timeout=30)
    assert shown["actions"] == ["default", "New lead", "call", "Call back", "later", "Later"], shown
    peer.command("invoke", notification=shown["id"], action="later")
    got = wait_results(server, client, ["first-1", "second-1"])
    assert got["first-1"] == got["second-1"], got
    record = got["first-1"]
    assert list(record) == ["actionId", "inputValue", "notification"], record
    assert record["actionId"] == "later" and record["inputValue"] is None, record
    written = record["notification"]
    assert len(written) == 23 and list(written) == sorted(written), written
    assert (written["id"], written["title"], written["body"], written["actionTypeId"]) == (
        7, "New lead", "Acme", "lead"), written
    # The same notification answers once only.
    peer.command("invoke", notification=shown["id"], action="call")

    go(root, 1)
    shown = peer.next_event("notify")
    assert shown["actions"] == ["default", "Reminder"], shown  # a listener, no action type
    peer.command("invoke", notification=shown["id"], action="default")
    got = wait_results(server, client, ["first-2", "second-2"])
    assert got["first-2"]["actionId"] == "tap", got
    assert got["first-2"]["notification"]["id"] == 8, got

    go(root, 2)
    # Two notify calls run side by side on the workers: the server may get them either way.
    shown = {event["summary"]: event for event in (peer.next_event("notify"),
                                                   peer.next_event("notify"))}
    closed, after = shown["Closed"], shown["After"]
    peer.command("close", notification=closed["id"], reason=2)
    peer.command("invoke", notification=closed["id"], action="default")  # too late: closed
    peer.command("invoke", notification=after["id"], action="default")
    got = wait_results(server, client, ["first-3", "second-3", "show", "cancel"])
    assert got["first-3"]["notification"]["id"] == 10, got  # nothing came for the closed one
    for name in ("show", "cancel"):
        assert got[name] == {"ok": False, "error": f"Command {name} not found"}, got
    assert "first-4" not in beacons(server) and "second-4" not in beacons(server)
    assert client.alive(), client.output()


def case_reload(desktop, args):
    """A listener of a page since reloaded still makes notifications wait, with buttons, but
    what it is sent is lost: the new document's channel of the same number hears nothing."""
    peer = NotificationServer(desktop)
    body = """
    // The same calls in both documents, so that their channels get the same numbers.
    await notification.registerActionTypes([{id: "lead", actions: [{id: "call", title: "Call"}]}]);
    const all = [];
    if (location.search !== "?2") {
      await notification.onAction(() => {});
      location.href = "/?2";
      return;
    }
    await notification.onNotificationReceived((record) => all.push(["same number", record]));
    notification.sendNotification({id: 1, title: "For the old page", actionTypeId: "lead"});
    await step(1);
    await notification.onAction((record) => {
      all.push(["new listener", record.notification.id]);
      report("heard", all);
    });
    notification.sendNotification({id: 2, title: "For the new page"});
"""
    root, server, client = start(desktop, args, body)
    shown = peer.next_event("notify", timeout=30)
    assert shown["summary"] == "For the old page", shown
    assert shown["actions"] == ["default", "For the old page", "call", "Call"], shown
    peer.command("invoke", notification=shown["id"], action="call")
    go(root, 1)
    shown = peer.next_event("notify")
    peer.command("invoke", notification=shown["id"], action="default")
    # Messages reach a page in the order they are sent: a leak would have come first.
    assert wait_results(server, client, ["heard"])["heard"] == [["new listener", 2]]
    assert client.alive(), client.output()


def case_server_capabilities(desktop, args):
    """A server without actions shows the notification without buttons; one with body markup
    gets the body escaped."""
    peer = NotificationServer(desktop, "--capabilities", "body,body-markup")
    body = """
    await notification.registerActionTypes([{id: "lead", actions: [{id: "a", title: "A"}]}]);
    await listen("first");
    notification.sendNotification({title: "<b>x</b>", body: "<b>Acme</b> & \\"co\\" 'x'",
                                   actionTypeId: "lead", sound: "Mail"});
"""
    _, _, client = start(desktop, args, body)
    shown = peer.next_event("notify", timeout=30)
    assert shown["actions"] == [], shown
    assert shown["summary"] == "<b>x</b>", shown
    assert shown["body"] == "&lt;b&gt;Acme&lt;/b&gt; &amp; \"co\" 'x'", shown
    assert shown["hints"] == {"desktop-entry": IDENTIFIER, "sound-name": "message-new-email"}, shown
    assert client.alive(), client.output()


def case_no_server(desktop, args):
    """Without a notification server, notify still answers null and the client carries on; a
    server that comes later gets the next notification."""
    body = """
    await listen("first");
    report("without", await outcome(window.__VELMO_IPC__.invoke("plugin:notification|notify",
                                                                {options: {title: "lost"}})));
    await step(1);
    report("with", await outcome(window.__VELMO_IPC__.invoke("plugin:notification|notify",
                                                             {options: {title: "later"}})));
"""
    env = bare_bus(desktop)
    root, server, client = start(desktop, args, body, env)
    assert wait_results(server, client, ["without"])["without"] == {"ok": True, "value": None}
    peer = NotificationServer(desktop, env=env)
    go(root, 1)
    assert wait_results(server, client, ["with"])["with"] == {"ok": True, "value": None}
    assert peer.next_event("notify", timeout=30)["summary"] == "later"
    assert peer.command("count") == 1
    assert client.alive(), client.output()


DUNST_CONFIG = """[global]
    follow = none
    markup = full
    format = "%s\\n%b"
[urgency_normal]
    timeout = 0
"""


def dunst_history(desktop) -> list[dict]:
    text = desktop.x("dunstctl", "history", check=False)
    if not text.strip():
        return []
    return json.loads(text)["data"][0]


def dunst_displayed(desktop) -> int:
    return int(desktop.x("dunstctl", "count", "displayed").strip() or 0)


def case_dunst(desktop, args):
    """Debian's dunst shows the notification with its title and body; its default action
    reaches the page as tap."""
    config = desktop.workdir / "dunstrc"
    config.write_text(DUNST_CONFIG)
    desktop._spawn(["dunst", "-config", str(config)], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=desktop.env)
    wait_for("dunst on the bus", lambda: subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.GetNameOwner",
         "string:org.freedesktop.Notifications"], env=desktop.env,
        capture_output=True).returncode == 0)
    body = """
    await listen("first");
    notification.sendNotification({id: 5, title: "New lead", body: "Acme & <co>"});
"""
    _, server, client = start(desktop, args, body)
    wait_for("dunst to show the notification", lambda: dunst_displayed(desktop) == 1, timeout=30)
    desktop.x("dunstctl", "action", "0")
    got = wait_results(server, client, ["first-1"])
    assert got["first-1"]["actionId"] == "tap", got
    assert got["first-1"]["notification"]["id"] == 5, got
    # Closed, it goes to dunst's history, where its texts can be read back.
    desktop.x("dunstctl", "close")
    wait_for("dunst's history", lambda: dunst_history(desktop))
    shown = dunst_history(desktop)[0]
    assert shown["summary"]["data"] == "New lead", shown
    # dunst announces body markup: it keeps the escaped text, which it shows as the page wrote it.
    assert shown["body"]["data"] == "Acme &amp; &lt;co&gt;", shown
    assert shown["appname"]["data"] == "Orvanel", shown
    assert client.alive(), client.output()


MANY = 10_000


# The engine's collector keeps a pool of helper threads in the client, sized by the machine's
# cores; under heavy page traffic it may start them, once.
ENGINE_POOL = "HeapHelper"


def threads_of(pid: int) -> int:
    """The client's threads, the engine's collector pool aside (see collector_threads)."""
    return sum(1 for comm in thread_names(pid) if comm != ENGINE_POOL)


def collector_threads(pid: int) -> int:
    return sum(1 for comm in thread_names(pid) if comm == ENGINE_POOL)


def thread_names(pid: int) -> list[str]:
    names = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            names.append(Path(f"/proc/{pid}/task/{task}/comm").read_text().strip())
        except OSError:
            pass  # ended meanwhile
    return names


def case_many(desktop, args):
    """A page that sends 10,000 waiting notifications: the client gains no thread per
    notification, and answers the page at once while they all wait."""
    peer = NotificationServer(desktop, "--quiet")
    body = f"""
    await listen("first");
    const invoke = window.__VELMO_IPC__.invoke;
    report("ready", true);
    await step(1);
    const started = performance.now();
    const sent = [];
    for (let i = 0; i < {MANY}; i++) {{
      sent.push(invoke("plugin:notification|notify", {{options: {{id: i, title: "n" + i}}}}));
    }}
    // Queued behind all of them.
    const behind = invoke("plugin:app|version", {{}}).then(() => performance.now() - started);
    const answers = await Promise.all(sent);
    report("sent", {{ms: performance.now() - started, behind_ms: await behind,
                    nulls: answers.filter((a) => a === null).length}});
    await step(2);
    const asked = performance.now();
    const granted = await invoke("plugin:notification|is_permission_granted", {{}});
    report("responsive", {{granted, ms: performance.now() - asked}});
"""
    root, server, client = start(desktop, args, body)
    pid = client.process.pid
    wait_results(server, client, ["ready"])
    before = threads_of(pid)
    most = before

    def all_shown():
        nonlocal most
        most = max(most, threads_of(pid))
        return peer.command("count") == MANY

    go(root, 1)
    wait_for(f"{MANY} notifications on the server", all_shown, timeout=240, interval=0.1)
    sent = wait_results(server, client, ["sent"], timeout=60)["sent"]
    assert sent["nulls"] == MANY, sent
    go(root, 2)
    got = wait_results(server, client, ["responsive"])
    assert got["responsive"]["granted"] is True, got
    # Every one of them still waits for its answer: the last one shown answers as any other.
    # The workers hand them over side by side, so which one came last is the server's to say.
    peer.command("invoke", notification=MANY, action="default")
    summary = peer.command("notification", notification=MANY)["summary"]
    last = wait_results(server, client, ["first-1"])["first-1"]
    assert last["actionId"] == "tap" and f"n{last['notification']['id']}" == summary, last
    figures = {"notifications": MANY, "threads_before": before, "most_threads": most,
               "threads_after": threads_of(pid), "collector_threads": collector_threads(pid),
               "all_answered_ms": round(sent["ms"]),
               "command_behind_them_ms": round(sent["behind_ms"]),
               "command_while_waiting_ms": round(got["responsive"]["ms"], 1)}
    args.artifacts.mkdir(parents=True, exist_ok=True)
    (args.artifacts / "notification-many.json").write_text(json.dumps(figures, indent=2))
    print(json.dumps(figures))
    # At most the workers (four), the notifier's thread and GDBus's own come in.
    assert most <= before + 6, figures
    assert figures["collector_threads"] <= (os.cpu_count() or 1), figures
    assert client.alive(), client.output()


def no_dunst(args) -> str | None:
    if args.case == "dunst" and not shutil.which("dunst"):
        return "dunst is not installed (scripts/install-deps.sh installs it)"
    return None


if __name__ == "__main__":
    sys.exit(run_cases(globals(), ["artifacts"], skip=no_dunst, failure_log="notification"))

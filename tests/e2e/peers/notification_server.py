#!/usr/bin/python3
"""A desktop notification server (org.freedesktop.Notifications) on the session bus, driven by
a test over stdin and stdout (see line_peer.py).

Usage: notification_server.py [--capabilities a,b,...] [--quiet]

Prints:
  {"event": "ready"}                                       the server name is ours
  {"event": "notify", "id": N, "app_name": ..., "app_icon": ..., "summary": ..., "body": ...,
   "actions": [...], "hints": {...}, "expire_timeout": T}  one Notify call (not with --quiet)
Commands:
  {"cmd": "count"}                                         how many Notify calls so far
  {"cmd": "notifications"}                                 every Notify call so far
  {"cmd": "notification", "notification": N}               the Notify call that made N
  {"cmd": "invoke", "notification": N, "action": KEY}      emits ActionInvoked
  {"cmd": "close", "notification": N, "reason": R}         emits NotificationClosed
  {"cmd": "quit"}
"""

import argparse
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
from line_loop import emit, serve_commands  # noqa: E402

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"

INTROSPECTION = """<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>"""


class Server:
    def __init__(self, bus: Gio.DBusConnection, capabilities: list, quiet: bool):
        self.bus = bus
        self.capabilities = capabilities
        self.quiet = quiet
        self.notifications: list[dict] = []
        info = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION).interfaces[0]
        bus.register_object(PATH, info, self.on_call, None, None)

    def on_call(self, _bus, _sender, _path, _interface, method, parameters, invocation):
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (self.capabilities,)))
        elif method == "Notify":
            app_name, _replaces, icon, summary, body, actions, hints, timeout = parameters.unpack()
            record = {"id": len(self.notifications) + 1, "app_name": app_name, "app_icon": icon,
                      "summary": summary, "body": body, "actions": actions, "hints": hints,
                      "expire_timeout": timeout}
            self.notifications.append(record)
            invocation.return_value(GLib.Variant("(u)", (record["id"],)))
            if not self.quiet:
                emit(dict(record, event="notify"))
        elif method == "CloseNotification":
            invocation.return_value(None)
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("peer", "tests", "1", "1.2")))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def signal(self, name: str, value: GLib.Variant) -> None:
        self.bus.emit_signal(None, PATH, NAME, name, value)

    def run_command(self, command: dict):
        cmd = command.get("cmd")
        if cmd == "count":
            return len(self.notifications)
        if cmd == "notifications":
            return self.notifications
        if cmd == "notification":
            return self.notifications[command["notification"] - 1]
        if cmd == "invoke":
            self.signal("ActionInvoked", GLib.Variant("(us)", (command["notification"],
                                                              command["action"])))
            return None
        if cmd == "close":
            self.signal("NotificationClosed", GLib.Variant("(uu)", (command["notification"],
                                                                   command.get("reason", 2))))
            return None
        raise ValueError(f"unknown command {cmd!r}")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--capabilities", default="actions,body")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    server = Server(bus, [c for c in args.capabilities.split(",") if c], args.quiet)

    def lost(_bus, _name):
        emit({"event": "lost"})
        loop.quit()

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                   lambda *_: emit({"event": "ready"}), lost)
    serve_commands(loop, server.run_command)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())

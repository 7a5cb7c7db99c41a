#!/usr/bin/python3
"""A StatusNotifierWatcher on the session bus, driven by a test over stdin and stdout.

Prints one JSON object a line on stdout:
  {"event": "ready", "unique": ":1.4"}                    the watcher name is ours
  {"event": "registered", "item": "BUS/PATH", "service": S, "sender": ":1.5"}
  {"event": "unregistered", "item": "BUS/PATH"}            its bus name left the bus
  {"event": "signal", "item": "BUS/PATH", "name": "NewIcon", "args": [...]}
  {"reply": ID, "ok": true, "result": ...} / {"reply": ID, "ok": false, "error": "..."}

Reads one JSON command a line on stdin, each with an "id" that its reply carries:
  {"cmd": "items"}                                         the registered items
  {"cmd": "properties", "item": I}                         every property of the item
  {"cmd": "call", "item": I, "method": "Activate", "args": [x, y]}
  {"cmd": "layout", "item": I}                             the item's menu via GetLayout
  {"cmd": "event", "item": I, "menu_id": N, "name": "clicked"}
  {"cmd": "quit"}
Byte arrays come back as base64 texts. End of input ends the peer.
"""

import base64
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
from line_loop import emit, serve_commands  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"
CALL_TIMEOUT_MS = 5000

INTROSPECTION = """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>"""


def plain(value):
    """A GVariant's unpacked value as JSON-friendly data."""
    if isinstance(value, GLib.Variant):
        if value.get_type_string() == "ay":
            return base64.b64encode(bytes(value.get_data_as_bytes().get_data())).decode()
        return plain(value.unpack())
    if isinstance(value, (bytes, bytearray)):
        return base64.b64encode(bytes(value)).decode()
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


def split_item(item: str):
    slash = item.index("/")
    return item[:slash], item[slash:]


class Watcher:
    def __init__(self, bus: Gio.DBusConnection):
        self.bus = bus
        self.items: dict[str, str] = {}  # item -> its bus name
        info = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION).interfaces[0]
        bus.register_object(WATCHER_PATH, info, self.on_method, self.on_property, None)
        bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                             "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE,
                             self.on_owner_changed)
        bus.signal_subscribe(None, ITEM_INTERFACE, None, None, None, Gio.DBusSignalFlags.NONE,
                             self.on_item_signal)

    # --- the watcher interface -----------------------------------------------------------------

    def on_method(self, bus, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            (service,) = params.unpack()
            if service.startswith("/"):
                item = sender + service
                owner = sender
            else:
                item = service + "/StatusNotifierItem"
                owner = service
            self.items[item] = owner
            invocation.return_value(None)
            bus.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierItemRegistered",
                            GLib.Variant("(s)", (item,)))
            emit({"event": "registered", "item": item, "service": service, "sender": sender})
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_property(self, bus, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", list(self.items))
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def on_owner_changed(self, bus, sender, path, interface, signal, params):
        name, _old, new = params.unpack()
        if new:
            return
        for item, owner in list(self.items.items()):
            if owner == name:
                del self.items[item]
                bus.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierItemUnregistered",
                                GLib.Variant("(s)", (item,)))
                emit({"event": "unregistered", "item": item})

    def on_item_signal(self, bus, sender, path, interface, signal, params):
        for item, owner in self.items.items():
            bus_name, item_path = split_item(item)
            if item_path == path and self.owner_of(bus_name) == sender:
                emit({"event": "signal", "item": item, "name": signal,
                      "args": plain(params) if params is not None else []})

    # --- the test's commands -------------------------------------------------------------------

    def owner_of(self, name: str) -> str:
        if name.startswith(":"):
            return name
        reply = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "GetNameOwner", GLib.Variant("(s)", (name,)))
        return reply.unpack()[0]

    def call(self, bus_name, path, interface, method, args=None):
        return self.bus.call_sync(bus_name, path, interface, method, args, None,
                                  Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)

    def item_properties(self, item: str) -> dict:
        bus_name, path = split_item(item)
        reply = self.call(bus_name, path, "org.freedesktop.DBus.Properties", "GetAll",
                          GLib.Variant("(s)", (ITEM_INTERFACE,)))
        props = reply.get_child_value(0)
        out = {}
        for i in range(props.n_children()):
            entry = props.get_child_value(i)
            key = entry.get_child_value(0).get_string()
            out[key] = self.variant_json(entry.get_child_value(1).get_variant())
        return out

    def variant_json(self, value: GLib.Variant):
        kind = value.get_type_string()
        if kind == "a(iiay)":
            return [[value.get_child_value(i).get_child_value(0).get_int32(),
                     value.get_child_value(i).get_child_value(1).get_int32(),
                     plain(value.get_child_value(i).get_child_value(2))]
                    for i in range(value.n_children())]
        if kind == "(sa(iiay)ss)":
            return [value.get_child_value(0).get_string(),
                    self.variant_json(value.get_child_value(1)),
                    value.get_child_value(2).get_string(),
                    value.get_child_value(3).get_string()]
        return plain(value)

    def menu_of(self, item: str):
        bus_name, path = split_item(item)
        reply = self.call(bus_name, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (ITEM_INTERFACE, "Menu")))
        return bus_name, reply.unpack()[0]

    def layout(self, item: str) -> dict:
        bus_name, menu_path = self.menu_of(item)
        reply = self.call(bus_name, menu_path, MENU_INTERFACE, "GetLayout",
                          GLib.Variant("(iias)", (0, -1, [])))
        revision, root = reply.unpack()

        def node(entry):
            node_id, props, children = entry
            return {"id": node_id, "props": plain(props), "children": [node(c) for c in children]}

        return {"revision": revision, "root": node(root)}

    def menu_event(self, item: str, menu_id: int, name: str) -> None:
        bus_name, menu_path = self.menu_of(item)
        self.call(bus_name, menu_path, MENU_INTERFACE, "Event",
                  GLib.Variant("(isvu)", (menu_id, name, GLib.Variant("i", 0), 0)))

    def run_command(self, command: dict):
        cmd = command.get("cmd")
        if cmd == "items":
            return list(self.items)
        if cmd == "properties":
            return self.item_properties(command["item"])
        if cmd == "call":
            bus_name, path = split_item(command["item"])
            method = command["method"]
            signature = "(is)" if method == "Scroll" else "(ii)"
            self.call(bus_name, path, ITEM_INTERFACE, method,
                      GLib.Variant(signature, tuple(command.get("args", [0, 0]))))
            return None
        if cmd == "layout":
            return self.layout(command["item"])
        if cmd == "event":
            self.menu_event(command["item"], int(command["menu_id"]), command.get("name", "clicked"))
            return None
        raise ValueError(f"unknown command {cmd!r}")


def main() -> int:
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    watcher = Watcher(bus)

    def acquired(_bus, _name):
        emit({"event": "ready", "unique": bus.get_unique_name()})

    def lost(_bus, _name):
        emit({"event": "lost"})
        loop.quit()

    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, acquired,
                                   lost)

    serve_commands(loop, watcher.run_command)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())

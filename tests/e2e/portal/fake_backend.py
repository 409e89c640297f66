#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A desktop portal backend of the tests' own: GlobalShortcuts as a desktop
would implement it behind the real xdg-desktop-portal, binding every
shortcut it is asked for. What it was asked is written as JSON lines to LOG;
the test drives it through org.tessarine.test.FakePortal (Activate,
Deactivate, Unbind) to press, release and take back shortcuts.

  fake_backend.py LOG
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IMPL = "org.freedesktop.impl.portal.GlobalShortcuts"
TEST = "org.tessarine.test.FakePortal"
log_path = sys.argv[1]


def log(entry):
    with open(log_path, "a") as f:
        f.write(json.dumps(entry) + "\n")


class Backend(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.session = None
        self.shortcuts = []

    def listing(self):
        return dbus.Array([(sid, dbus.Dictionary({"description": props.get("description", ""),
                                                   "trigger_description": props.get("preferred_trigger", "")},
                                                  signature="sv"))
                           for sid, props in self.shortcuts], signature="(sa{sv})")

    @dbus.service.method(IMPL, in_signature="oosa{sv}", out_signature="ua{sv}")
    def CreateSession(self, handle, session_handle, app_id, options):
        self.session = session_handle
        log({"call": "CreateSession", "app_id": str(app_id)})
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

    @dbus.service.method(IMPL, in_signature="ooa(sa{sv})sa{sv}", out_signature="ua{sv}")
    def BindShortcuts(self, handle, session_handle, shortcuts, parent_window, options):
        self.shortcuts = [(str(sid), {str(k): str(v) for k, v in props.items()}) for sid, props in shortcuts]
        log({"call": "BindShortcuts", "shortcuts": {sid: props for sid, props in self.shortcuts}})
        return dbus.UInt32(0), dbus.Dictionary({"shortcuts": self.listing()}, signature="sv")

    @dbus.service.method(IMPL, in_signature="oo", out_signature="ua{sv}")
    def ListShortcuts(self, handle, session_handle):
        return dbus.UInt32(0), dbus.Dictionary({"shortcuts": self.listing()}, signature="sv")

    @dbus.service.signal(IMPL, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(IMPL, signature="osta{sv}")
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(IMPL, signature="oa(sa{sv})")
    def ShortcutsChanged(self, session_handle, shortcuts):
        pass

    @dbus.service.method(TEST, in_signature="s", out_signature="")
    def Activate(self, shortcut_id):
        self.Activated(self.session, shortcut_id, dbus.UInt64(0), dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(TEST, in_signature="s", out_signature="")
    def Deactivate(self, shortcut_id):
        self.Deactivated(self.session, shortcut_id, dbus.UInt64(0), dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(TEST, in_signature="s", out_signature="")
    def Unbind(self, shortcut_id):
        self.shortcuts = [(sid, props) for sid, props in self.shortcuts if sid != shortcut_id]
        self.ShortcutsChanged(self.session, self.listing())


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
session_bus = dbus.SessionBus()
backend = Backend(session_bus)
name = dbus.service.BusName("org.freedesktop.impl.portal.desktop.tesstest", session_bus)
log({"call": "ready"})
GLib.MainLoop().run()

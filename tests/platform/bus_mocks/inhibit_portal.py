'''The desktop portal's Inhibit interface alone: each Inhibit makes a request object, whose Close ends
the inhibit. With the parameter {"refuse": true} the request answers Response 2, as a backend that
cannot inhibit does.'''

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Inhibit'
SYSTEM_BUS = False

INHIBIT = '''
path = "/org/freedesktop/portal/desktop/request/mock/" + str(args[2].get("handle_token", "none"))
self.AddObject(path, "org.freedesktop.portal.Request", {}, [("Close", "", "", "")])
if self.refuse:
    objects[path].EmitSignal("org.freedesktop.portal.Request", "Response", "ua{sv}",
                             [dbus.UInt32(2), dbus.Dictionary({}, signature="sv")])
ret = dbus.ObjectPath(path)
'''


def load(mock, parameters):
    import dbus
    mock.refuse = bool(parameters.get('refuse', False))
    mock.AddProperties(MAIN_IFACE, {'version': dbus.UInt32(3)})
    mock.AddMethods(MAIN_IFACE, [('Inhibit', 'sua{sv}', 'o', INHIBIT)])

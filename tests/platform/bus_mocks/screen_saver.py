'''A screen saver on the session bus that takes idle inhibits: Inhibit hands out a cookie, UnInhibit
takes it back. The cookies start at 42.'''

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False


def load(mock, _parameters):
    mock.next_cookie = 42
    mock.AddMethods(MAIN_IFACE, [
        ('Inhibit', 'ss', 'u', 'ret = self.next_cookie\nself.next_cookie += 1'),
        ('UnInhibit', 'u', '', ''),
    ])

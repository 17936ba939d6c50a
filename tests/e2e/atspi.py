#!/usr/bin/python3
# Reads the program's window through the accessibility bus, as a screen reader does (pyatspi), for
# accessibility.test.mjs. Prints JSON on stdout.
#   atspi.py tree PID     the controls of the application of process PID, depth first: role, name,
#                         description, states and, for a button, its key binding; {"controls": []}
#                         while the application is not on the bus
#   atspi.py listen PID   one line per description change of a control of that application, as it
#                         comes, until killed
import json
import sys

import pyatspi

STATES = {
    'enabled': pyatspi.STATE_ENABLED,
    'showing': pyatspi.STATE_SHOWING,
    'focusable': pyatspi.STATE_FOCUSABLE,
    'focused': pyatspi.STATE_FOCUSED,
    'animated': pyatspi.STATE_ANIMATED,
}


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that left the bus meanwhile
            continue
    return None


def key_binding(control):
    try:
        action = control.queryAction()
    except NotImplementedError:
        return ''
    return action.getKeyBinding(0) if action.nActions > 0 else ''


def controls(node, found):
    for child in node:
        if child is None:
            continue
        states = child.getState()
        found.append({
            'role': child.getRoleName(),
            'name': child.name,
            'description': child.description,
            'states': [name for name, state in STATES.items() if states.contains(state)],
            'key': key_binding(child) if child.getRole() == pyatspi.ROLE_PUSH_BUTTON else '',
        })
        controls(child, found)
    return found


def tree(pid):
    app = application(pid)
    print(json.dumps({'controls': controls(app, []) if app else []}))


def listen(pid):
    def changed(event):
        try:
            if event.source.get_process_id() != pid:
                return
            print(json.dumps({'name': event.source.name, 'description': event.source.description}), flush=True)
        except Exception:  # the control went away before it was read
            pass

    pyatspi.Registry.registerEventListener(changed, 'object:property-change:accessible-description')
    print(json.dumps({'listening': True}), flush=True)
    pyatspi.Registry.start()


if __name__ == '__main__':
    {'tree': tree, 'listen': listen}[sys.argv[1]](int(sys.argv[2]))

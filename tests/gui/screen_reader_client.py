"""A screen reader's side of the launcher, through pyatspi as Orca uses it:
   screen_reader_client.py OUT APP_NAME OPENED_MARK INSTALLED_JSON
Finds the launcher in the desktop's tree, then installs the app named APP_NAME by
pressing its card's "Install" button, reads the download's progress (the test holds the
download half-way until OUT/progress appears), opens the app (which writes OPENED_MARK)
and uninstalls it through its menu and the dialog. Each step done is a line in
OUT/steps. Last it reads the search box and the table view, checks the events it heard,
and closes the window. The first half reads through libatspi's cache, kept current by the
launcher's events; the second half asks the launcher each time."""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

out, app_name, opened_mark, installed_json = sys.argv[1:5]


def step(text):
    with open(os.path.join(out, "steps"), "a") as f:
        f.write(text + "\n")


def pump():
    """Lets libatspi take the launcher's events, which keep its cache current."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def until(what, check, limit=60):
    """The first true value of check() within `limit` seconds; objects may vanish meanwhile."""
    give_up = time.monotonic() + limit
    while time.monotonic() < give_up:
        pump()
        try:
            found = check()
        except Exception:  # a control gone between two questions
            found = None
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit("gave up waiting for " + what)


def find(root, match, depth=0):
    if match(root):
        return root
    if depth > 12:
        return None
    for child in root:
        if child is not None:
            hit = find(child, match, depth + 1)
            if hit is not None:
                return hit
    return None


def is_role(role, name=None):
    return lambda a: a.getRole() == role and (name is None or name(a.name))


def press(accessible):
    action = accessible.queryAction()
    assert action.nActions >= 1 and action.getName(0) == "click", (accessible.name, action.getName(0))
    assert action.doAction(0), "the launcher refused " + accessible.name


def installed():
    try:
        with open(installed_json) as f:
            return '"kite"' in f.read()
    except OSError:
        return False


desktop = pyatspi.Registry.getDesktop(0)
# What the launcher tells of its changes, as Orca listens for it.
seen = []


def hear(event):
    try:
        seen.append((event.type, event.source.name if event.source else "", event.detail1))
    except Exception:  # the source is gone already
        pass


pyatspi.Registry.registerEventListener(hear, "object:children-changed", "object:property-change",
                                       "object:state-changed", "object:announcement", "window:activate")
launcher = until("the launcher on the desktop", lambda: find(desktop, lambda a: a.getRole() == pyatspi.ROLE_APPLICATION
                                                                   and a.name == "Suite OV"))
window = launcher[0]
assert window.getRole() == pyatspi.ROLE_FRAME and window.name == "Suite OV", (window.getRoleName(), window.name)
assert launcher.get_toolkit_name() == "Suite OV"
step("found")

card = until("the app's card", lambda: find(window, is_role(pyatspi.ROLE_LIST_ITEM, lambda n: n == app_name)))
available = card.description
assert available, "the card's status caption is its description"
extents = card.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
assert extents.width > 0 and extents.height > 0, extents
press(until("Install", lambda: find(card, is_role(pyatspi.ROLE_PUSH_BUTTON, lambda n: n == "Install"))))
step("install pressed")

# The download is held half-way: its bar reads between the ends.
bar = until("the progress bar", lambda: find(card, is_role(pyatspi.ROLE_PROGRESS_BAR)))
value = bar.queryValue()
assert value.minimumValue == 0 and value.maximumValue == 100, (value.minimumValue, value.maximumValue)
until("progress under way", lambda: 0 < bar.queryValue().currentValue < 100)
# Read from the cache: the launcher told it the caption changed.
until("the caption of a busy app", lambda: card.description != available)
step("progress read")
open(os.path.join(out, "progress"), "w").close()

opener = until("Open", lambda: find(card, is_role(pyatspi.ROLE_PUSH_BUTTON, lambda n: n.startswith("Open"))))
assert installed()
step("installed")
press(opener)
until("the app to run", lambda: os.path.exists(opened_mark))
step("opened")

# From here on every answer comes from the launcher itself.
launcher.setCacheMask(pyatspi.cache.NONE)
launcher.clearCache()
card = until("the app's card", lambda: find(window, is_role(pyatspi.ROLE_LIST_ITEM, lambda n: n == app_name)))
press(until("the menu button", lambda: find(card, is_role(pyatspi.ROLE_PUSH_BUTTON,
                                                         lambda n: n.startswith("More actions")))))
menu = until("the menu", lambda: find(window, is_role(pyatspi.ROLE_MENU)))
press(until("Uninstall…", lambda: find(menu, is_role(pyatspi.ROLE_MENU_ITEM, lambda n: n.startswith("Uninstall")))))
dialog = until("the dialog", lambda: find(window, is_role(pyatspi.ROLE_DIALOG)))
assert dialog.getState().contains(pyatspi.STATE_MODAL), "the dialog is modal"
buttons = {b.name: b for b in dialog if b is not None and b.getRole() == pyatspi.ROLE_PUSH_BUTTON}
assert "Cancel" in buttons and "Uninstall" in buttons, list(buttons)
step("dialog read")
press(buttons["Uninstall"])
until("the app to be uninstalled", lambda: not installed())
until("Install again", lambda: find(window, is_role(pyatspi.ROLE_PUSH_BUTTON, lambda n: n == "Install")))
step("uninstalled")

# The search box takes the keyboard when asked, and its text is read back.
search = find(window, is_role(pyatspi.ROLE_ENTRY, lambda n: n == "Search apps"))
assert search.queryComponent().grabFocus()
until("the search box's focus", lambda: search.getState().contains(pyatspi.STATE_FOCUSED))
subprocess.run(["xdotool", "type", "--delay", "120", "kite"], check=True)
until("the typed search", lambda: search.queryText().getText(0, -1) == "kite")
assert search.queryText().characterCount == 4
step("search typed")

# The table view: a header per column, a row per app.
press(find(window, is_role(pyatspi.ROLE_PUSH_BUTTON, lambda n: n == "Show apps as a table")))
table = until("the table", lambda: find(window, is_role(pyatspi.ROLE_TABLE)))
grid = table.queryTable()
until("the one app found", lambda: table.queryTable().nRows == 1)
assert grid.nColumns > 1 and grid.getColumnHeader(0).name, (grid.nColumns, grid.getColumnHeader(0))
row = grid.getAccessibleAt(0, 0)
assert row.getRole() == pyatspi.ROLE_TABLE_ROW and row.name == app_name, (row.getRoleName(), row.name)
step("table read")

# What the launcher told of its changes along the way, as Orca hears it.
def heard(kind, source=None, detail1=None):
    return any(t == kind and (source is None or s == source) and (detail1 is None or d == detail1) for t, s, d in seen)
for kind, source, detail1 in [
        ("object:children-changed:add", app_name, None),  # the progress bar, then Open
        ("object:children-changed:remove", app_name, None),
        ("object:property-change:accessible-description", app_name, None),
        ("object:property-change:accessible-value", None, None),
        ("object:state-changed:expanded", None, 1),  # the menu
        ("object:state-changed:focused", "Cancel", 1),  # the dialog's ring
        ("object:state-changed:focused", "Search apps", 1)]:
    assert heard(kind, source, detail1), (kind, source, detail1, seen)
assert any(t == "object:announcement" and "Orvane Kite" in s for t, s, d in seen), seen
step("events heard")

# The window closes as its button's click closes it, with the bus still open.
press(find(window, is_role(pyatspi.ROLE_PUSH_BUTTON, lambda n: n == "Close")))
step("closed")

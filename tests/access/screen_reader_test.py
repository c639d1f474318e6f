#!/usr/bin/python3
"""The game through a screen reader's eyes (AT-SPI, read with pyatspi).

On a private X server, session bus and accessibility bus, it finds the game,
its frame and buttons by name, accepts the terms and presses "Play" through
the Action interface, reads the board as a table of cells named by value,
moves the keyboard's focus and hears the focus events in order, opens the
help popup's language chooser, finds every language by its own name, chooses
French and finds the French names, and in a second run wins a level by
actions alone, hearing each move's announcement (a merge, an explosion, the
win). Exits 77 (skipped) with the reason where the desktop's accessibility
stack is not installed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
# Every language the chooser offers, each by its own name.
LANGUAGES = ("English", "Français", "Deutsch", "Español", "Italiano", "Português", "Nederlands",
             "Polski", "Svenska", "Dansk", "Norsk", "Suomi")
TIMEOUT = 90  # seconds any one condition may take on a loaded machine


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def check_tools():
    if not os.path.exists(BUS_LAUNCHER):
        skip("at-spi2-core is not installed (no %s)" % BUS_LAUNCHER)
    for tool in ("Xvfb", "dbus-daemon"):
        if not shutil.which(tool):
            skip("%s is not installed" % tool)
    try:
        import gi  # noqa: F401
        import pyatspi  # noqa: F401  (imported again once the buses run)
    except ImportError as e:
        skip("python3-pyatspi is not installed (%s)" % e)


class Desktop:
    """An X server and a session bus of our own; the accessibility bus on demand."""

    def __init__(self, tmp):
        self.procs = []
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "800x1000x24",
                                 "-nolisten", "tcp"], pass_fds=[w], stderr=subprocess.DEVNULL)
        os.close(w)
        self.procs.append(xvfb)
        display = b""
        with os.fdopen(r, "rb") as f:
            display = f.readline().strip()
        if not display:
            fail("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + display.decode()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE)
        self.procs.append(bus)
        address = bus.stdout.readline().decode().strip()
        if not address:
            fail("the session bus did not start")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        os.environ["XDG_RUNTIME_DIR"] = tmp
        # The accessibility bus starts as on a desktop: the screen reader's
        # first call activates it, before the game starts.

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()


class Reader:
    """A screen reader's side: the tree, the events heard, waits on conditions."""

    def __init__(self):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import GLib
        import pyatspi
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.focused = []
        self.announced = []
        pyatspi.Registry.registerEventListener(self.on_focus, "object:state-changed:focused")
        pyatspi.Registry.registerEventListener(self.on_announcement, "object:announcement")

    def on_focus(self, event):
        if event.detail1:
            self.focused.append(event.source.name)

    def on_announcement(self, event):
        self.announced.append(str(event.any_data))

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def wait(self, what, condition, timeout=TIMEOUT):
        end = time.monotonic() + timeout
        while True:
            self.pump()
            try:
                value = condition()
            except Exception:  # an object gone between two looks
                value = None
            if value:
                return value
            if time.monotonic() > end:
                fail("waited %d s in vain for %s" % (timeout, what))
            time.sleep(0.02)

    def app(self, name="Ondrix"):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for a in desktop:
            if a is not None and a.name == name:
                return a
        return None

    def find(self, root, role, name=None):
        """Every object under root of that role (and name)."""
        found = []

        def walk(node):
            for child in node:
                if child is None:
                    continue
                if child.getRole() == role and (name is None or child.name == name):
                    found.append(child)
                walk(child)
        walk(root)
        return found

    def one(self, root, role, name):
        return self.wait("%s %r" % (role, name),
                         lambda: (self.find(root, role, name) or [None])[0])

    def press(self, obj):
        action = obj.queryAction()
        if action.nActions < 1 or not action.doAction(0):
            fail("%r did not take its action" % obj.name)


def start_game(args, save, *extra):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    return subprocess.Popen([args.ondrix, "--data-dir", args.data_dir, "--save-dir", save,
                             "--size", "480x800", *extra], env=env)


def key(window, name):
    subprocess.run(["xdotool", "windowfocus", window], check=False)
    subprocess.run(["xdotool", "key", name], check=True)


def first_run(args, reader, tmp):
    p = reader.pyatspi
    game = start_game(args, os.path.join(tmp, "save1"), "--lang", "en")
    try:
        app = reader.wait("the game on the accessibility bus", reader.app)
        frame = reader.wait("its frame", lambda: (reader.find(app, p.ROLE_FRAME) or [None])[0])
        if frame.name != "Ondrix":
            fail("the frame is called %r" % frame.name)
        # The terms: a dialog holding its texts, accepted by its button.
        dialog = reader.wait("the terms' dialog",
                             lambda: (reader.find(frame, p.ROLE_DIALOG) or [None])[0])
        texts = [t.name for t in reader.find(dialog, p.ROLE_LABEL)]
        links = [b.name for b in reader.find(dialog, p.ROLE_PUSH_BUTTON)]
        if not texts or not any("terms" in t.lower() for t in links):
            fail("the terms' dialog says %r, its buttons %r" % (texts, links))
        reader.press(reader.one(dialog, p.ROLE_PUSH_BUTTON, "Accept"))

        # The title's buttons, by what they do.
        play = reader.one(frame, p.ROLE_PUSH_BUTTON, "Play level 1")
        for name in ("Daily gift", "Help", "Skin shop"):
            button = reader.one(frame, p.ROLE_PUSH_BUTTON, name)
            states = button.getState()
            for s in (p.STATE_FOCUSABLE, p.STATE_ENABLED, p.STATE_SHOWING):
                if not states.contains(s):
                    fail("%r is not %s" % (name, s))
            box = button.queryComponent().getExtents(p.XY_WINDOW)
            if box.width <= 0 or box.height <= 0 or box.x < 0 or box.y < 0:
                fail("%r stands nowhere: %r" % (name, box))

        # The keyboard's focus, in the order of the stops (the frame's buttons).
        order = [b.name for b in reader.find(frame, p.ROLE_PUSH_BUTTON)]
        window = None
        if shutil.which("xdotool"):
            window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Ondrix$"],
                                    capture_output=True, text=True, timeout=TIMEOUT
                                    ).stdout.split()[0]
        expected = order + order[:1]
        for n in range(len(expected)):
            if window:
                key(window, "Tab")
            else:
                reader.find(frame, p.ROLE_PUSH_BUTTON)[n % len(order)].queryComponent().grabFocus()
            reader.wait("the focus on %r" % expected[n], lambda: len(reader.focused) > n)
        if reader.focused != expected:
            fail("the focus went %r, not %r" % (reader.focused, expected))
        focusedNow = [b.name for b in reader.find(frame, p.ROLE_PUSH_BUTTON)
                      if b.getState().contains(p.STATE_FOCUSED)]
        if focusedNow != [expected[-1]]:
            fail("focused now: %r" % focusedNow)

        # The shop: every item says what it is and what it costs, or that it is worn.
        reader.press(reader.one(frame, p.ROLE_PUSH_BUTTON, "Skin shop"))
        item = re.compile(r"^(Number style|Colour palette|Tile style) \d+, "
                          r"(1,000 coins|owned|owned, equipped)$")
        def shopItems():
            return [b.name for b in reader.find(frame, p.ROLE_PUSH_BUTTON) if item.match(b.name)]

        def wornAndPriced(names):
            worn = [n for n in names if n.endswith("owned, equipped")]
            return len(worn) == 3 and any(n.endswith("1,000 coins") for n in names)

        # The shop's tree comes in as its lists are laid out: wait for the whole of it.
        seen = []
        def shopRead():
            seen[:] = shopItems()
            return wornAndPriced(seen)
        try:
            reader.wait("the shop's items", shopRead)
        except SystemExit:
            fail("the shop's items read %r" % seen)
        reader.press(reader.one(frame, p.ROLE_PUSH_BUTTON, "OK"))
        reader.one(frame, p.ROLE_PUSH_BUTTON, "Play level 1")

        # The language, chosen in the help popup's chooser: every name in French.
        reader.press(reader.one(frame, p.ROLE_PUSH_BUTTON, "Help"))
        help_dialog = reader.wait("the help dialog",
                                  lambda: (reader.find(frame, p.ROLE_DIALOG) or [None])[0])
        reader.one(help_dialog, p.ROLE_PUSH_BUTTON, "Sound on")
        reader.press(reader.one(help_dialog, p.ROLE_PUSH_BUTTON, "Language: English"))
        # The chooser: a dialog of its own, each language a button called by
        # its own name, the one in use marked, its cross called "Close".
        chooser = reader.wait("the language chooser", lambda: [
            d for d in reader.find(frame, p.ROLE_DIALOG) if d.name == "Language"])[0]
        for name in LANGUAGES:
            button = reader.one(chooser, p.ROLE_PUSH_BUTTON, name)
            states = button.getState()
            marked = states.contains(p.STATE_SELECTED) or states.contains(p.STATE_PRESSED)
            if marked != (name == "English"):
                fail("%r is %smarked as the language in use" % (name, "" if marked else "not "))
            if not states.contains(p.STATE_FOCUSABLE) or not states.contains(p.STATE_ENABLED):
                fail("%r cannot be reached" % name)
        reader.one(chooser, p.ROLE_PUSH_BUTTON, "Close")
        reader.press(reader.one(chooser, p.ROLE_PUSH_BUTTON, "Français"))
        # The title is built again in French with the help popup open: a new dialog.
        reader.one(frame, p.ROLE_PUSH_BUTTON, "Langue : français")
        reader.one(frame, p.ROLE_PUSH_BUTTON, "Son activé")
        reader.press(reader.one(frame, p.ROLE_PUSH_BUTTON, "Fermer"))
        for name in ("Cadeau du jour", "Aide", "Boutique de styles"):
            reader.one(frame, p.ROLE_PUSH_BUTTON, name)

        # Play: the board, a table of cells named by their values.
        reader.press(reader.one(frame, p.ROLE_PUSH_BUTTON, "Jouer le niveau 1"))
        table = reader.wait("the board", lambda: (reader.find(frame, p.ROLE_TABLE) or [None])[0])
        if table.name != "Plateau":
            fail("the board is called %r" % table.name)
        t = table.queryTable()
        cells = reader.find(table, p.ROLE_TABLE_CELL)
        if (t.nRows, t.nColumns, len(cells)) != (4, 4, 16):
            fail("the tutorial's board is %dx%d with %d cells" % (t.nRows, t.nColumns, len(cells)))
        names = [c.name for c in cells]
        allowed = {"vide", "étoile"} | {str(v) for v in range(1, 10)}
        if not set(names) <= allowed or set(names) == {"vide"}:
            fail("the cells are called %r" % names)
        # Each cell where the table says it is, and the table's cell there is it.
        places = set()
        for c in cells:
            k = c.getIndexInParent()
            row, column = t.getRowAtIndex(k), t.getColumnAtIndex(k)
            places.add((row, column))
            at = t.getAccessibleAt(row, column)
            if at is None or at.name != c.name or at.getIndexInParent() != k:
                fail("the cell at %d,%d is not %r" % (row, column, c.name))
        if len(places) != 16:
            fail("the cells stand on %d places" % len(places))
    finally:
        game.terminate()
        game.wait(30)


def value_of(name):
    return 0 if name == "empty" else 10 if name == "star" else int(name)


def choose_move(grid):
    """What a simple player sees: two stars, a star made next to a star, a
    star, else the merge that leaves a pair making ten."""
    sides = ((0, 1), (1, 0), (0, -1), (-1, 0))
    best, best_score = None, None
    for (r, c), a in sorted(grid.items()):
        for dr, dc in sides:
            b = grid.get((r + dr, c + dc))
            if not a or not b or (a == 10) != (b == 10):
                continue
            result = a + b if a + b <= 10 else a + b - 10
            near = [grid.get((r + dr + er, c + dc + ec)) for er, ec in sides
                    if (r + dr + er, c + dc + ec) != (r, c)]
            if a == 10:
                score = 1000
            elif result == 10:
                score = 800 if 10 in near else 500
            else:
                score = 100 + 50 * sum(1 for v in near if v and v != 10 and v + result == 10)
                score += 10 if a + b > 10 else 0
            if best_score is None or score > best_score:
                best, best_score = ((r, c), (r + dr, c + dc)), score
    return best


GAMES = 12  # a simple player loses some games: it plays again until it wins


def play_one(reader, table):
    """One game by actions alone: each move heard once, as it came to pass.
    True when it was won."""
    p = reader.pyatspi
    t = table.queryTable()
    for move in range(500):
        grid = {}
        for r in range(t.nRows):
            for c in range(t.nColumns):
                cell = t.getAccessibleAt(r, c)
                if cell is not None:
                    grid[(r, c)] = value_of(cell.name)
        chosen = choose_move(grid)
        if chosen is None:
            fail("no move left on %r" % grid)
        (r1, c1), (r2, c2) = chosen
        heard = len(reader.announced)
        reader.press(t.getAccessibleAt(r1, c1))
        reader.wait("cell %d,%d selected" % (r1, c1),
                    lambda: t.getAccessibleAt(r1, c1).getState().contains(p.STATE_SELECTED))
        reader.press(t.getAccessibleAt(r2, c2))
        said = reader.wait("the announcement of move %d" % move,
                           lambda: reader.announced[heard:])
        a, b = grid[(r1, c1)], grid[(r2, c2)]
        if a == 10:
            # A chain's explosions are one move, told once at its end.
            if not said[0].startswith("Explosion"):
                fail("two stars met and the game said %r" % said)
        else:
            total = a + b if a + b <= 10 else a + b - 10
            name = "star" if total == 10 else str(total)
            if not said[0].startswith("%d + %d = %s. Score " % (a, b, name)):
                fail("%d onto %d was told %r" % (a, b, said))
            now = t.getAccessibleAt(r2, c2).name
            if now != name:
                fail("the cell after %d + %d is called %r" % (a, b, now))
        if len(reader.announced[heard:]) != 1:
            fail("move %d was announced %r" % (move, reader.announced[heard:]))
        if "Level won!" in said[0]:
            return True
        if "level lost" in said[0]:
            return False
    fail("500 moves and no end")


def win_a_level(args, reader, tmp):
    p = reader.pyatspi
    game = start_game(args, os.path.join(tmp, "save2"), "--lang", "en", "--level", "0",
                      "--seed", str(args.seed))
    try:
        app = reader.wait("the second run on the bus",
                          lambda: [a for a in reader.pyatspi.Registry.getDesktop(0)
                                   if a is not None and a.name == "Ondrix"
                                   and reader.find(a, p.ROLE_TABLE)])[0]
        reader.announced.clear()
        for game_number in range(GAMES):
            table = reader.wait("the board of game %d" % game_number,
                                lambda: (reader.find(app, p.ROLE_TABLE) or [None])[0])
            won = play_one(reader, table)
            # The end of the level: a dialog, its texts and buttons named.
            dialog = reader.wait("the end of the level",
                                 lambda: (reader.find(app, p.ROLE_DIALOG) or [None])[0])
            if not reader.find(dialog, p.ROLE_LABEL):
                fail("the end-of-game dialog shows no text")
            if won:
                break
            reader.press(reader.one(dialog, p.ROLE_PUSH_BUTTON, "REPLAY"))
            reader.wait("a new game", lambda: not reader.find(app, p.ROLE_DIALOG))
        said = " | ".join(reader.announced)
        for heard in ("Explosion", " + ", "Level won!"):
            if heard not in said:
                fail("never heard %r in %s" % (heard, said))
        print("won in game %d; heard: %s" % (game_number + 1, said))
    finally:
        game.terminate()
        game.wait(30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ondrix", required=True)
    parser.add_argument("--data-dir", required=True)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    check_tools()
    tmp = tempfile.mkdtemp(prefix="ondrix-access-")
    desktop = Desktop(tmp)
    try:
        reader = Reader()
        first_run(args, reader, tmp)
        win_a_level(args, reader, tmp)
    finally:
        desktop.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()

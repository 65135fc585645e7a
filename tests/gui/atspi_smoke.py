#!/usr/bin/python3
"""Drives the running window from outside, as a screen-reader user would: through the desktop's
accessibility interface (AT-SPI) it finds the edit boxes by their captions and the buttons by their
texts, runs Build network, Simulate demography and Simulate genetics on the small example, finds the
map and its slider by their spoken names and reads the status bar.

Usage: atspi_smoke.py VANDREL EXAMPLES_FOLDER  (inside a D-Bus session and an X display)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TIMEOUT = 60


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def find(root, role, name):
    for node in walk(root):
        if node.get_role_name() == role and node.get_name() == name:
            return node
    return None


def wait_for(what, probe):
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    sys.exit(f"FAIL: {what} not found within {TIMEOUT} s")


def application(process):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == process.pid:
            return app
    return None


def status_texts(app):
    bar = find(app, "status bar", app_status_name(app))
    return [bar.get_child_at_index(i).get_name() for i in range(bar.get_child_count())] if bar else []


def app_status_name(app):
    for node in walk(app):
        if node.get_role_name() == "status bar":
            return node.get_name()
    return None


def press(app, text):
    button = wait_for(f"button '{text}'", lambda: find(app, "push button", text))
    if not button.get_state_set().contains(Atspi.StateType.ENABLED):
        sys.exit(f"FAIL: button '{text}' is not enabled")
    try:
        button.do_action(0)
    except GLib.Error:
        pass  # the command may outlast the call's own time limit; the status bar tells when it is done


def show_page(app, title):
    tab = wait_for(f"page '{title}'", lambda: find(app, "page tab", title))
    tab.do_action(0)


def wait_for_status(app, text):
    wait_for(f"status '{text}'", lambda: text in [t.strip() for t in status_texts(app)])
    print(f"status bar: {status_texts(app)}")


def main():
    vandrel, examples = sys.argv[1], sys.argv[2]
    # A command runs inside the call that presses its button: give slow (sanitizer) builds time.
    Atspi.set_timeout(30000, 60000)
    folder = tempfile.mkdtemp(prefix="vandrel-atspi-")
    for name in ("example.txt", "Nodes.txt", "Segments.txt", "Sources.pop", "GeneSamples.sam"):
        shutil.copy(os.path.join(examples, name), folder)
    # The window keeps its settings in a configuration folder of the test's, not the user's.
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=os.path.join(folder, "config"))
    # The caption names the version that --version gives (major and minor).
    version = subprocess.run([vandrel, "--version"], capture_output=True, text=True, check=True).stdout.split()[1]
    caption = "Vandrel " + ".".join(version.split(".")[:2])
    process = subprocess.Popen([vandrel, "--seed", "5", "example.txt"], cwd=folder, env=env)
    try:
        app = wait_for("the window vandrel", lambda: application(process))
        wait_for("the loaded project", lambda: find(app, "frame", caption + " - example.txt"))

        show_page(app, "Demographic simulation")
        generations = wait_for("edit box 'Number of Generation:'", lambda: find(app, "text", "Number of Generation:"))
        generations.set_text_contents("60")
        press(app, "Build network")
        wait_for_status(app, "Building drainage...    done.")
        press(app, "Simulate demography")
        wait_for_status(app, "Running demography simulation...     done.")
        # The map, its slider and the log are named in words a person reads.
        wait_for("slider 'Generation shown'", lambda: find(app, "slider", "Generation shown"))
        wait_for("the map", lambda: any(n.get_name() == "Map of the drainage" for n in walk(app)))

        show_page(app, "Genetic simulation")
        press(app, "Simulate genetics")
        wait_for_status(app, "Genetic simmulation running... done.")
        outputs = os.listdir(os.path.join(folder, "GeneticOutput"))
        if not any(name.endswith(".arp") for name in outputs):
            sys.exit(f"FAIL: no Tolvane files among {outputs}")
        print("PASS: the window ran the example through its accessibility interface")
    finally:
        process.terminate()
        process.wait(timeout=10)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()

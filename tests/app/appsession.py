"""What the Python app tests share: starting Bopwell in the private X server with folders of the
test's own, finding its windows, looking at pixels, clicking and pressing keys as a user would."""
import os
import shutil
import signal
import subprocess
import sys
import time

ONBOARDING_MARKER = "config/Bopwell/onboarding_v3_seen"


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout.strip()


def jack_server_runs():
    """Whether a JACK server answers: a server killed without its clean stop leaves its socket file
    behind, so only a client that connects tells."""
    if shutil.which("jack_lsp") is None:
        return False
    probe = subprocess.run(["jack_lsp"], env={**os.environ, "JACK_NO_START_SERVER": "1"}, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    return probe.returncode == 0


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def make_places(places, notice_read=True):
    """The test's own config, runtime and home folders; with the safety notice already read, unless
    the test is about the notice."""
    for sub in ("config", "runtime", "home", "home/Desktop"):
        os.makedirs(f"{places}/{sub}", 0o700, exist_ok=True)
    if notice_read:
        os.makedirs(os.path.dirname(f"{places}/{ONBOARDING_MARKER}"), exist_ok=True)
        with open(f"{places}/{ONBOARDING_MARKER}", "wb") as marker:
            marker.write(b"seen v1\r\n")


def find_window(name, seconds=15.0):
    """The id of the shown window with exactly this name, once there is one; None after the time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"], capture_output=True, text=True)
        if found.stdout.strip():
            return found.stdout.split()[0]
        time.sleep(0.1)
    return None


class App:
    def __init__(self, app, places):
        env = dict(os.environ, XDG_CONFIG_HOME=f"{places}/config", XDG_RUNTIME_DIR=f"{places}/runtime", HOME=f"{places}/home")
        self.process = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = find_window("Bopwell")
        if self.window is None:
            self.quit()
            fail("no window titled Bopwell appeared")
        self.shot = f"{places}/shot.png"

    def screenshot(self, path, window=None):
        run("import", "-window", window or self.window, path)

    def pixel(self, point, window=None):
        self.screenshot(self.shot, window)
        return run("convert", self.shot, "-format", f"%[hex:p{{{point[0]},{point[1]}}}]", "info:").upper()[:6]

    def look_for(self, point, predicate, seconds, window=None):
        """The pixel's colour once the predicate holds, or None after the time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            colour = self.pixel(point, window)
            if predicate(colour):
                return colour
            time.sleep(0.05)
        return None

    def wait_for(self, point, predicate, what, seconds=3.0, window=None):
        colour = self.look_for(point, predicate, seconds, window)
        if colour is None:
            colour = self.pixel(point, window)
            self.fail(f"{what}: the pixel at {point} stayed #{colour}")
        return colour

    def first_click(self, point, seen_at, predicate, what):
        """A click on a window that has only just painted: under a loaded X server its first click can
        arrive before the window takes input, so an unanswered click is made once more. Only for
        clicks whose repetition changes nothing."""
        self.click(point)
        if self.look_for(seen_at, predicate, 1.5) is None:
            self.click(point)
        return self.wait_for(seen_at, predicate, what)

    def click(self, point, button=1, times=1, window=None):
        run("xdotool", "mousemove", "--window", window or self.window, str(point[0]), str(point[1]), "click", "--repeat", str(times),
            "--delay", "8", str(button))

    def key(self, name, window=None):
        run("xdotool", "key", "--window", window or self.window, name)

    def fail(self, message):
        """Ends the test with the message and a picture of the whole screen as it was, taken before
        the app quits, to look at."""
        shot = f"/tmp/bopwell-{os.path.basename(sys.argv[0])}-failure.png"
        taken = subprocess.run(["import", "-window", "root", shot], capture_output=True).returncode == 0
        self.quit()
        fail(message + (f" (the screen: {shot})" if taken else ""))

    def quit(self):
        self.process.send_signal(signal.SIGINT)
        try:
            return self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("the app did not quit within 10 s of Ctrl+C")

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A headless Chromium on a printer's settings page, driven over the DevTools
protocol with nothing but the standard library:

  browser_settings.py CHROMIUM PAGE_URL SHOT_DIRECTORY PROFILE_DIRECTORY FIELD VALUE

It opens the page, reports every setting the form offers (its kind, its
choices and the value shown), sets FIELD to VALUE as a user does (a choice of
a select, or the text typed into a field), presses the form's submit button
with the mouse and waits for the answer page. It saves a screenshot of each
step in SHOT_DIRECTORY and prints one JSON object: the fields before, the
answer page's banner text and the fields after. Exits 1 with a message on
any failure; every wait is bounded."""

import base64
import json
import os
import signal
import socket
import struct
import subprocess
import sys
import time
import urllib.request

WAIT = 30.0


class Failure(Exception):
    pass


class DevTools:
    """One WebSocket connection to a page target: JSON commands and events."""

    def __init__(self, url):
        rest = url[len("ws://"):]
        hostport, path = rest.split("/", 1)
        host, port = hostport.rsplit(":", 1)
        self.sock = socket.create_connection((host, int(port)), timeout=WAIT)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET /{path} HTTP/1.1\r\nHost: {hostport}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise Failure("the browser closed the DevTools connection")
            answer += chunk
        head, self.pending = answer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise Failure("the browser refused the DevTools connection: " + head.decode(errors="replace"))
        self.next_id = 0
        self.events = []

    def _read(self, count):
        while len(self.pending) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise Failure("the browser closed the DevTools connection")
            self.pending += chunk
        data, self.pending = self.pending[:count], self.pending[count:]
        return data

    def _send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        header = bytes([0x81])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def _message(self):
        text = b""
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            data = self._read(length)
            opcode = first & 0x0F
            if opcode == 8:
                raise Failure("the browser closed the DevTools connection")
            if opcode in (0, 1, 2):
                text += data
                if first & 0x80:
                    return json.loads(text)

    def call(self, method, **params):
        self.next_id += 1
        number = self.next_id
        self._send(json.dumps({"id": number, "method": method, "params": params}))
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            message = self._message()
            if message.get("id") == number:
                if "error" in message:
                    raise Failure(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)
        raise Failure(f"no answer to {method}")

    def wait_event(self, method):
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            for i, event in enumerate(self.events):
                if event.get("method") == method:
                    del self.events[i]
                    return event
            self.events.append(self._message())
        raise Failure(f"no {method} within {WAIT} seconds")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise Failure(f"the page script failed: {result['exceptionDetails']}")
        return result["result"].get("value")

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png", captureBeyondViewport=True)["data"]
        with open(path, "wb") as shot:
            shot.write(base64.b64decode(data))


# Every control of the page's form: name, kind, choices and the value shown.
FIELDS = """JSON.stringify(Array.from(document.querySelectorAll('form [name]')).filter(e => e.type !== 'hidden'
  && e.type !== 'submit').map(e => ({name: e.name, kind: e.tagName === 'SELECT' ? 'select' : e.type,
  choices: e.tagName === 'SELECT' ? Array.from(e.options).map(o => o.value) : [],
  value: e.type === 'checkbox' ? (e.checked ? 'true' : 'false') : e.value,
  min: e.min || '', max: e.max || ''})))"""


def start_browser(chromium, profile):
    arguments = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-crash-reporter", "--disable-extensions", "--no-default-browser-check",
                 "--disable-dev-shm-usage", "--window-size=1000,1400", f"--user-data-dir={profile}",
                 "--remote-debugging-port=0",
                 "about:blank"]
    if os.geteuid() == 0:
        arguments.insert(1, "--no-sandbox")  # Chromium's sandbox does not run as root
    environment = {"PATH": "/usr/bin:/bin", "HOME": profile, "XDG_CONFIG_HOME": profile,
                   "XDG_CACHE_HOME": profile, "LANG": "C.UTF-8"}
    log = open(os.path.join(profile, "chromium.log"), "wb")
    browser = subprocess.Popen(arguments, stdout=log, stderr=log, env=environment, start_new_session=True)
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if browser.poll() is not None:
            raise Failure("chromium ended at once: see " + log.name)
        if os.path.exists(port_file):
            lines = open(port_file).read().split("\n")
            if len(lines) >= 2 and lines[0].isdigit():
                return browser, int(lines[0])
        time.sleep(0.1)
    raise Failure("chromium did not open its DevTools port")


def page_target(port):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        # Straight to the browser, whatever proxy the environment names.
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        with opener.open(f"http://127.0.0.1:{port}/json/list", timeout=WAIT) as answer:
            for target in json.load(answer):
                if target.get("type") == "page" and "webSocketDebuggerUrl" in target:
                    return target["webSocketDebuggerUrl"]
        time.sleep(0.1)
    raise Failure("chromium shows no page")


def run(chromium, url, shots, profile, field, value):
    browser, port = start_browser(chromium, profile)
    try:
        tools = DevTools(page_target(port))
        tools.call("Page.enable")
        tools.call("Runtime.enable")
        tools.call("Page.navigate", url=url)
        tools.wait_event("Page.loadEventFired")
        tools.screenshot(os.path.join(shots, "1-settings-page.png"))
        before = json.loads(tools.evaluate(FIELDS))
        control = next((f for f in before if f["name"] == field), None)
        if control is None:
            raise Failure(f"the page has no field {field}: {before}")
        # As a user does: pick the choice, or type the text into the field.
        if control["kind"] == "select":
            tools.evaluate(f"""(() => {{ const e = document.querySelector('[name="{field}"]');
                e.focus(); e.value = {json.dumps(value)};
                e.dispatchEvent(new Event('input', {{bubbles: true}}));
                e.dispatchEvent(new Event('change', {{bubbles: true}})); }})()""")
        else:
            tools.evaluate(f"""(() => {{ const e = document.querySelector('[name="{field}"]');
                e.focus(); e.select(); }})()""")
            tools.call("Input.insertText", text=value)
        tools.screenshot(os.path.join(shots, "2-changed.png"))
        box = json.loads(tools.evaluate("""JSON.stringify((() => {
            const b = document.querySelector('form input[type="submit"]');
            b.scrollIntoView(); const r = b.getBoundingClientRect();
            return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })())"""))
        for kind in ("mousePressed", "mouseReleased"):
            tools.call("Input.dispatchMouseEvent", type=kind, x=box["x"], y=box["y"], button="left", clickCount=1)
        tools.wait_event("Page.loadEventFired")
        tools.screenshot(os.path.join(shots, "3-submitted.png"))
        banner = tools.evaluate("(document.querySelector('.banner') || {}).textContent || ''")
        after = json.loads(tools.evaluate(FIELDS))
        print(json.dumps({"before": before, "banner": banner, "after": after}))
    finally:
        # The browser and its helper processes: its own process group.
        os.killpg(browser.pid, signal.SIGTERM)
        try:
            browser.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(browser.pid, signal.SIGKILL)
            browser.wait()


def main():
    if len(sys.argv) != 7:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        run(*sys.argv[1:])
    except (Failure, OSError, ValueError, KeyError) as fault:
        print(f"browser_settings: {fault}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

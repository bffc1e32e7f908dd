"""A small client of the browser's DevTools protocol, a static file server and headless
chromium, all on 127.0.0.1, for the web page's test and measuring tools. Every wait has a
bound, and Browser and Server end what they started when their `with` block ends."""
import base64
import functools
import http.server
import json
import os
import re
import shutil
import signal
import socketserver
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


class Server:
    """Serves a folder on 127.0.0.1 at a free port, from a thread of this process; counts
    the bytes it sends."""

    def __init__(self, folder, extra=None):
        self.folder = folder
        self.extra = extra or {}  # path -> bytes served beside the folder's files
        self.sent = 0

    def __enter__(self):
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                                  **{".wasm": "application/wasm", ".js": "text/javascript",
                                     ".opus": "audio/ogg", ".data": "application/octet-stream"})

            def log_message(self, *args):
                pass

            def do_GET(self):
                body = server.extra.get(self.path.split("?")[0].lstrip("/"))
                if body is None:
                    return super().do_GET()
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                server.sent += len(body)

            def copyfile(self, source, outputfile):
                before = source.tell()
                shutil.copyfileobj(source, outputfile)
                server.sent += source.tell() - before

        socketserver.TCPServer.allow_reuse_address = True
        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=self.folder))
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        return self

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()


class DevToolsError(Exception):
    pass


class Browser:
    """Headless chromium with a fresh profile and one page, driven over DevTools."""

    def __init__(self, width=800, height=760, start_timeout=60):
        self.width, self.height = width, height
        self.start_timeout = start_timeout
        self.proc = None
        self.ws = None
        self.next_id = 0
        self.events = []

    def __enter__(self):
        self.profile = tempfile.mkdtemp(prefix="v6-chromium-")
        command = [shutil.which("chromium") or "chromium", "--headless=new",
                   "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                   "--user-data-dir=" + self.profile, "--no-first-run",
                   "--no-default-browser-check", "--disable-gpu", "--disable-extensions",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--mute-audio", "--use-fake-ui-for-media-stream",
                   "--disable-background-timer-throttling",
                   "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
                   "--window-size=%d,%d" % (self.width, self.height), "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     start_new_session=True)
        try:
            self._connect()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _connect(self):
        # chromium writes its DevTools port into the profile once it listens.
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + self.start_timeout
        while not os.path.exists(port_file):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise DevToolsError("chromium did not start: " +
                                    self.proc.stderr.read1(4000).decode(errors="replace")
                                    if self.proc.poll() is not None else "chromium did not start")
            time.sleep(0.05)
        while True:
            with open(port_file) as f:
                first = f.readline().strip()
            if first:
                break
            time.sleep(0.05)
        base = "http://127.0.0.1:%s" % first
        page = None
        while page is None:
            with urllib.request.urlopen(base + "/json/list", timeout=10) as r:
                pages = [t for t in json.load(r) if t.get("type") == "page"]
            if pages:
                page = pages[0]
            elif time.monotonic() > deadline:
                raise DevToolsError("chromium opened no page")
            else:
                time.sleep(0.05)
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30,
                                              suppress_origin=True)
        self.call("Page.enable")
        self.call("Runtime.enable")

    def __exit__(self, *exc):
        if self.ws:
            try:
                self.ws.close()
            except Exception:
                pass
        if self.proc and self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait(10)
        if self.proc:
            self.proc.stderr.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def call(self, method, timeout=60, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise DevToolsError("%s: no answer within %d s" % (method, timeout))
            if message.get("id") == my_id:
                if "error" in message:
                    raise DevToolsError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression, timeout=60):
        """The value of a JavaScript expression (a promise is waited for)."""
        result = self.call("Runtime.evaluate", timeout=timeout, expression=expression,
                           awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise DevToolsError("%s: %s" % (expression[:80], result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout, what=None, poll=0.1):
        """Waits until the expression is truthy and returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except DevToolsError as e:
                # A page being replaced answers nothing for a moment.
                if "navigated" not in str(e) and "context" not in str(e):
                    raise
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise DevToolsError("waited %d s for %s" % (timeout, what or expression))
            time.sleep(poll)

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def key(self, key, code, vk):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)

    def caption_rates(self, seconds):
        """The frames a second the page's caption shows ("Flm:N/sec ..."), read once a
        second for `seconds` seconds; a second whose caption shows none is left out."""
        rates = []
        for _ in range(seconds):
            time.sleep(1)
            m = re.match(r"Flm:(\d+)/sec", self.evaluate("document.title") or "")
            if m:
                rates.append(int(m.group(1)))
        return rates

    def screenshot(self):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return base64.b64decode(data)

    def console_lines(self):
        out = []
        for e in self.events:
            if e["method"] == "Runtime.consoleAPICalled":
                out.append(" ".join(str(a.get("value", "")) for a in e["params"]["args"]))
        return out

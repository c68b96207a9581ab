#!/usr/bin/env python3
"""A local HTTPS git server for zarn's end-to-end tests, its demo and its benchmark.

Usage: git_server.py STATE_DIR

Fills STATE_DIR (when it lacks them) with four small bare repositories under git/vesK/ and the
installer script under files/, writes a fresh self-signed certificate (cert.pem, key.pem) for
git.vesk.internal and 127.0.0.1, listens on a free port of 127.0.0.1 and prints that port on
standard output once it accepts connections. It serves until SIGTERM or SIGINT:

  /vesK/<name>/info/refs, git-upload-pack, ...   git's smart HTTP, through `git http-backend`
  any other GET                                  the file of that path under STATE_DIR/files,
                                                 or 404 when there is none

Tests change what it serves by editing STATE_DIR while it runs: replacing
files/vesK/vesk-devtools/raw/branch/master/install.sh serves another script, removing it makes
the download fail with 404, and committing to a bare repository gives fetch something to bring.

Python's standard library only: it is a test fixture, not part of zarn.
"""

import http.server
import os
import re
import shutil
import signal
import ssl
import subprocess
import sys

REPOS = ["vesk-devtools", "imagery", "quenra-runtime", "handbook"]
INSTALLER_PATH = "vesK/vesk-devtools/raw/branch/master/install.sh"
HERE = os.path.dirname(os.path.abspath(__file__))
GIT_PATH = re.compile(r"^/vesK/[^/]+/(info/refs|git-upload-pack|git-receive-pack|HEAD|objects/.+)$")


def blob(path, mode, content):
    return b"M %s inline %s\ndata %d\n%s\n" % (mode, path, len(content), content)


def make_repository(git_root, name):
    """A bare repository with one commit, made with git fast-import (fast: no working tree)."""
    path = os.path.join(git_root, "vesK", name)
    subprocess.run(["git", "init", "--quiet", "--bare", "--initial-branch=master", path], check=True)
    message = b"Initial commit of " + name.encode()
    stream = b"commit refs/heads/master\ncommitter Vesk Test <test@vesk.internal> 1700000000 +0000\n"
    stream += b"data %d\n%s\n" % (len(message), message)
    stream += blob(b"README.md", b"100644", b"# " + name.encode() + b"\n")
    if name == "vesk-devtools":
        with open(os.path.join(HERE, "install.sh"), "rb") as f:
            stream += blob(b"install.sh", b"100755", f.read())
    subprocess.run(["git", "--git-dir", path, "fast-import", "--quiet"], input=stream, check=True)


def prepare(state):
    git_root = os.path.join(state, "git")
    for name in REPOS:
        if not os.path.isdir(os.path.join(git_root, "vesK", name)):
            make_repository(git_root, name)
    installer = os.path.join(state, "files", INSTALLER_PATH)
    if not os.path.exists(installer):
        os.makedirs(os.path.dirname(installer), exist_ok=True)
        shutil.copyfile(os.path.join(HERE, "install.sh"), installer)
    # A fresh certificate on every start; git (GnuTLS) and curl (OpenSSL) both accept a
    # self-signed one that is marked as its own CA and names the host and the address.
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "30", "-subj", "/CN=git.vesk.internal",
         "-addext", "subjectAltName=DNS:git.vesk.internal,IP:127.0.0.1",
         "-addext", "basicConstraints=critical,CA:TRUE",
         "-keyout", os.path.join(state, "key.pem"), "-out", os.path.join(state, "cert.pem")],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return git_root


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive: one TLS handshake serves a whole fetch
    disable_nagle_algorithm = True  # without it delayed ACKs add ~40 ms to every request
    state = ""
    git_root = ""

    def setup(self):
        self.request.do_handshake()
        super().setup()

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.serve()

    def do_POST(self):
        self.serve()

    def serve(self):
        path, _, query = self.path.partition("?")
        if GIT_PATH.match(path):
            self.run_backend(path, query)
        elif self.command == "GET":
            self.send_file(path)
        else:
            self.reply(405, b"")

    def reply(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_file(self, path):
        parts = [p for p in path.split("/") if p]
        if any(p in (".", "..") for p in parts):
            return self.reply(404, b"not found\n")
        try:
            with open(os.path.join(self.state, "files", *parts), "rb") as f:
                body = f.read()
        except OSError:
            return self.reply(404, b"not found\n")
        self.reply(200, body, [("Content-Type", "text/plain")])

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0], 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def run_backend(self, path, query):
        body = self.read_body() if self.command == "POST" else b""
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.state,  # no user or system configuration reaches the server's git
            "GIT_CONFIG_NOSYSTEM": "1",
            "GIT_PROJECT_ROOT": self.git_root,
            "GIT_HTTP_EXPORT_ALL": "1",
            "GATEWAY_INTERFACE": "CGI/1.1",
            "SERVER_PROTOCOL": "HTTP/1.1",
            "REQUEST_METHOD": self.command,
            "PATH_INFO": path,
            "QUERY_STRING": query,
            "CONTENT_TYPE": self.headers.get("Content-Type", ""),
            "CONTENT_LENGTH": str(len(body)),
            "REMOTE_ADDR": self.client_address[0],
        }
        # Without Git-Protocol the backend falls back to protocol version 0.
        for header in ("Git-Protocol", "Content-Encoding"):
            if header in self.headers:
                env["HTTP_" + header.upper().replace("-", "_")] = self.headers[header]
        out = subprocess.run(["git", "http-backend"], input=body, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        head, sep, payload = out.partition(b"\r\n\r\n")
        if not sep:
            head, sep, payload = out.partition(b"\n\n")
        status, headers = 200, []
        for line in head.decode("latin-1").splitlines():
            name, _, value = line.partition(":")
            if name.lower() == "status":
                status = int(value.split()[0])
            elif name.lower() != "content-length":
                headers.append((name, value.strip()))
        self.reply(status, payload, headers)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that hangs up mid-request is no news for a test server


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: git_server.py STATE_DIR")
    state = os.path.abspath(sys.argv[1])
    os.makedirs(state, exist_ok=True)
    Handler.state = state
    Handler.git_root = prepare(state)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(state, "cert.pem"), os.path.join(state, "key.pem"))
    server = Server(("127.0.0.1", 0), Handler)
    # The handshake happens in the request's thread, so a slow client never holds up accept.
    server.socket = context.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)

    def stop(*_):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    finally:
        server.server_close()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A scripted HTTP server on 127.0.0.1 for the online services' tests.

usage: scripted_server.py PLAN.json LOG.jsonl PORTFILE

It binds an ephemeral port, writes the port number to PORTFILE and serves until it is killed.
PLAN.json is read again for every request, so a test may change it between requests. It maps a
path to what that path answers:
  status    the status code (default 200)
  headers   extra header lines, an object
  body      the body text (UTF-8)
  fill      {"size": N, "byte": " "}: the body is padded with that byte to N bytes
  location  a redirect's target (sent as the Location header)
  first     bytes of the body sent at once; the rest trickles in "chunk" bytes every "every"
            seconds (defaults 64 bytes, 0.05 s)
  hold      seconds the request is held open with nothing sent, then the connection closes
  delay     seconds to wait before answering
A path the plan does not name answers 404. A body that the request announces and does not
send is waited for 2 s; the request is then logged with "short": true and left unanswered. Every request is appended to LOG.jsonl as one line
{"method", "path", "headers", "body"} as soon as it has been read (and its plan entry taken), and once the answer has ended,
a line {"done": path, "sent": body bytes sent, "closed": whether the client went away early}.
"""
import json
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

plan_path, log_path, port_path = sys.argv[1:4]
log_lock = threading.Lock()


def log(entry):
    with log_lock, open(log_path, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry) + "\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        # A body announced and never sent is waited for two seconds, then the request is logged
        # with what came ("short": true) and the connection closed without an answer.
        self.connection.settimeout(2)
        try:
            body = self.rfile.read(length) if length else b""
            short = len(body) < length
        except socket.timeout:
            body, short = b"", True
        self.connection.settimeout(None)
        body = body.decode("utf-8", "replace")
        if short:
            with open(plan_path, encoding="utf-8") as f:
                json.load(f)
            log({"method": self.command, "path": self.path, "headers": dict(self.headers.items()), "body": body,
                 "short": True})
            log({"done": self.path, "sent": 0, "closed": True})
            self.close_connection = True
            return
        # The plan first: once a request shows in the log, a new plan no longer changes its answer.
        with open(plan_path, encoding="utf-8") as f:
            entry = json.load(f).get(self.path)
        log({"method": self.command, "path": self.path, "headers": dict(self.headers.items()), "body": body})
        sent, closed = 0, False
        try:
            if entry is None:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif "hold" in entry:
                time.sleep(entry["hold"])
                closed = True
            else:
                time.sleep(entry.get("delay", 0))
                data = entry.get("body", "").encode("utf-8")
                fill = entry.get("fill")
                if fill:
                    data += fill.get("byte", " ").encode() * max(0, fill["size"] - len(data))
                self.send_response(entry.get("status", 200))
                if "location" in entry:
                    self.send_header("Location", entry["location"])
                for k, v in entry.get("headers", {}).items():
                    self.send_header(k, v)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                first = entry.get("first", len(data))
                self.wfile.write(data[:first])
                self.wfile.flush()
                sent = first
                chunk, every = entry.get("chunk", 64), entry.get("every", 0.05)
                while sent < len(data):
                    time.sleep(every)
                    self.wfile.write(data[sent:sent + chunk])
                    self.wfile.flush()
                    sent += len(data[sent:sent + chunk])
                sent = min(sent, len(data))
        except (BrokenPipeError, ConnectionResetError):
            closed = True
        log({"done": self.path, "sent": sent, "closed": closed})
        self.close_connection = True

    do_GET = answer
    do_POST = answer
    do_PUT = answer


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with open(port_path + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.replace(port_path + ".tmp", port_path)
server.serve_forever()

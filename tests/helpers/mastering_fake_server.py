#!/usr/bin/python3
"""A stand-in for the online mastering service, on 127.0.0.1 only. Prints its port first.

  /api/ticket?apikey=&secret=       {"ticketId": "T123"}
  /api/upload?ticketId=...          {"signedUrl": "http://127.0.0.1:<port>/put/T123"}
  PUT /put/<t>                      stores the body's length and headers; 200 (500 after /set-mode/put500)
  /api/master?ticketId=...          {"ticketId": "T123"}
  /widgets/daw/<t>                  a page linking to /<t>/mastered/out.wav
  /T123/mastered/out.wav            a small WAV with its length (or: /set-mode/nolength, short, error500)
  /array /notjson /error500         an array, plain text, a 500 with an HTML body
  /log                              one line per request: "METHOD path" (query included)
  /put-info                         {"length": n, "contentType": ..., "contentLength": ..., "expect": ...}
  /set-mode/<m>                     modes: normal, nolength, short, error500, put500
"""

import http.server
import json
import socketserver
import struct
import threading

state = {"log": [], "put": {}, "mode": "normal"}
lock = threading.Lock()


def wav_bytes(frames=4410):
    data = b"\x00\x00" * frames
    fmt = struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        with lock:
            state["log"].append(self.command + " " + self.path)

    def reply(self, code, body, ctype="application/json", length=True, send=None):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        if length:
            self.send_header("Content-Length", str(len(body) if send is None else send))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        if not length or send is not None:
            self.close_connection = True

    def do_PUT(self):
        self.record()
        n = int(self.headers.get("Content-Length", "0"))
        remaining, got = n, 0
        while remaining > 0:
            chunk = self.rfile.read(min(remaining, 1 << 20))
            if not chunk:
                break
            got += len(chunk)
            remaining -= len(chunk)
        with lock:
            state["put"] = {"length": got, "contentType": self.headers.get("Content-Type"),
                            "contentLength": self.headers.get("Content-Length"),
                            "expect": self.headers.get("Expect"), "raw": str(self.headers).replace("\r\n", "\n")}
            mode = state["mode"]
        if mode == "put500":
            self.reply(500, b"<html>broken</html>", "text/html")
        else:
            self.reply(200, b"")

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if not path.startswith("/log") and not path.startswith("/put-info") and not path.startswith("/set-mode"):
            self.record()
        port = self.server.server_address[1]
        with lock:
            mode = state["mode"]
        if path == "/api/ticket":
            self.reply(200, json.dumps({"ticketId": "T123"}).encode())
        elif path == "/api/upload":
            self.reply(200, json.dumps({"signedUrl": "http://127.0.0.1:%d/put/T123" % port}).encode())
        elif path == "/api/master":
            self.reply(200, json.dumps({"ticketId": "T123"}).encode())
        elif path.startswith("/widgets/daw/"):
            page = ('<html><body style="background:#fff"><a id="m" style="font-size:40px" '
                    'href="/T123/mastered/out.wav">Download the master</a></body></html>')
            self.reply(200, page.encode(), "text/html")
        elif path.endswith("/mastered/out.wav"):
            body = wav_bytes()
            if mode == "nolength":
                self.reply(200, body, "audio/wav", length=False)
            elif mode == "short":
                self.reply(200, body[: len(body) // 2], "audio/wav", send=len(body))
            elif mode == "error500":
                self.reply(500, b"<html><body>Internal error</body></html>", "text/html")
            else:
                self.reply(200, body, "audio/wav")
        elif path == "/array":
            self.reply(200, b"[1, 2]")
        elif path == "/notjson":
            self.reply(200, b"ticket please", "text/plain")
        elif path == "/error500":
            self.reply(500, b'<html>{"ticketId": "x"}</html>', "text/html")
        elif path == "/log":
            with lock:
                body = "\n".join(state["log"]).encode()
            self.reply(200, body, "text/plain")
        elif path == "/put-info":
            with lock:
                body = json.dumps(state["put"]).encode()
            self.reply(200, body)
        elif path.startswith("/set-mode/"):
            with lock:
                state["mode"] = path[len("/set-mode/"):]
            self.reply(200, b"{}")
        else:
            self.reply(404, b"{}")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


if __name__ == "__main__":
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()

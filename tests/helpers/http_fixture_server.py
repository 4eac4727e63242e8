#!/usr/bin/python3
"""A small web server for tests, on 127.0.0.1 only. Prints its port on the first line of its
output, then serves until it is killed or the process that started it ends.

Paths:
  /xml            a small XML document ("<REPLY ok="1"/>")
  /slow?s=N       waits N seconds (default 30) before answering with the XML document
  /trickle?s=N    sends one byte a second for N seconds (default 30), never finishing quickly
  /notxml         plain text that is not XML
  /huge?mb=N      N MiB (default 5) of XML-looking text, streamed
  /error          status 500
  /api/apprequests.php   echoes the request's method and query/body as <REQUEST method= data=/>;
                  the body "request=translations" is answered after 0.3 s with
                  <TRANSLATIONS_URL url=.../>, the wiki below unless /set-translations-url
                  named another address (an empty url= sets the default again)
  /api/apprequests.php with the body "request=getTutorialVideo": <TUTORIAL url="https://127.0.0.1/tutorial/video"/>
  /translations-requests  <COUNT n=.../>: how many translations requests arrived
  /wiki/index.php?title=T  the translation wiki's pages (see WIKI_PAGES)
  /api/apprequests.php?request=getDemoSongs  the demo-song list last stored with a POST to
                  /set-demo-songs (its body, as it came), else <DEMOSONGS/>
  /api/apprequests.php with a body "request=versionF..."  the version reply last stored with a
                  POST to /set-version-reply (its body, as it came), else <FERVALINE_VERSION version="7.2.1"/>
  /file?path=P    the bytes of the file P, when it lies in the system's temporary folder
  /set-reply/K[/S]  (POST) stores the body as the canned reply K, sent after S seconds;
                  GET /api/apprequests.php?request=K answers with it, and
                  /api/marketplace-download-info.php with the reply "download-info"
                  (its query is kept: /last-info-query gives <QUERY q=.../>)
  /request-count/K  <COUNT n=.../>: how many GET requests of /api/apprequests.php asked for K
  /blob?size=N[&cut=1|stall=1]  N bytes of a fixed pattern with their length announced; cut:
                  the connection closes after half of them, stall: the rest never comes
  /redirect?n=N&to=P   a chain of N redirects ending at the path P
  /store/home.html  a store page of four 80 px links, top to bottom: the download marker
                  "/dl/" (/store/dl/item7), /store/pack.zip, "fvlnmkpl://127.0.0.1:<port>/store/own.html"
                  and /store/page2.html; /store/page2.html (the same links), /store/pack.zip (a small zip)
  /store-log      one line per /store request: "METHOD path" (a POST adds " BODY <body>"), and
                  "TLS" for a connection that spoke TLS to this plain server
Anything else is 404.
"""

import http.server
import os
import socketserver
import tempfile
import threading
import time
import urllib.parse
from xml.sax.saxutils import quoteattr

XML = b'<?xml version="1.0" encoding="UTF-8"?>\n<REPLY ok="1"/>\n'


def wiki_page(body, footer="This page was last modified on 2026-03-04, at 05:06:07."):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<html><head><title>wiki</title></head><body>'
            '<div id="content"><div id="mw-content-text">%s</div></div>'
            '<div id="footer"><ul><li id="footer-info-lastmod"> %s</li></ul></div>'
            '</body></html>' % (body, footer)).encode("utf-8")


# The language list (an item without a link, names differing in case, a name that would be a
# path) and one page per language.
WIKI_PAGES = {
    "Translations": wiki_page(
        '<p>Intro</p><h2><span id="Select_Your_Language">Select Your Language</span></h2>'
        '<p>Pick one.</p>'
        '<ul><li><a href="?title=Deutsch">Deutsch</a></li><li>Klingon (coming)</li>'
        '<li><a href="?title=espa">espa<b>nol</b></a></li><li><a href="?title=Espa">Espanol</a></li>'
        '<li><a href="?title=x">../../evil</a></li><li><a href="?title=Brazilian_Portuguese">Brazilian Portuguese</a></li></ul>'),
    "Deutsch": wiki_page('<p>Text</p><pre id="translation">language: Deutsch\ncountries: de\n\n"Cancel" = "Abbrechen"\n</pre>'),
    "Brazilian_Portuguese": wiki_page('<pre id="translation">language: Brazilian Portuguese\ncountries: br\n</pre>',
                                      "This page was last modified on 2025-12-31, at 23:59"),
    "Espanol": wiki_page('<pre>language: Espanol</pre>', "Last changed some time ago"),
    # Not in the list: a page whose translation block holds no translation file.
    "Broken": wiki_page('<pre id="translation">&lt;p&gt;just some words&lt;/p&gt;</pre>'),
}

state_lock = threading.Lock()
state = {"translations_url": "", "translations_requests": 0, "demo_songs": "", "version_reply": "",
         "replies": {}, "last_info_query": "", "request_counts": {}}


def blob(size):
    pattern = bytes(range(256))
    return (pattern * (size // 256 + 1))[:size]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="text/xml"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def canned(self, key):
        with state_lock:
            body, delay = state["replies"].get(key, ("", 0))
        if key not in state["replies"]:
            self.reply(404, b"<NOTFOUND/>")
            return
        time.sleep(delay)
        self.reply(200, body.encode("utf-8"))

    def number(self, query, name, default):
        try:
            return float(urllib.parse.parse_qs(query).get(name, [default])[0])
        except ValueError:
            return default

    def parse_request(self):
        if self.raw_requestline.startswith(b"\x16"):
            with state_lock:
                state.setdefault("store_log", []).append("TLS")
            return False
        return super().parse_request()

    def store_page(self, url, method, data):
        with state_lock:
            state.setdefault("store_log", []).append(method + " " + self.path + (" BODY " + data if method == "POST" else ""))
        port = self.server.server_address[1]
        if url.path in ("/store/home.html", "/store/page2.html"):
            links = [("/store/dl/item7", "marker"), ("/store/pack.zip", "zip"),
                     ("fvlnmkpl://127.0.0.1:%d/store/own.html" % port, "own"), ("/store/page2.html", "page 2")]
            body = "".join('<a href="%s" style="display:block;height:80px;margin:0;background:#%s;font-size:30px">%s</a>'
                           % (href, colour, text) for (href, text), colour in zip(links, ["f88", "8f8", "88f", "ff8"]))
            self.reply(200, ('<html><body style="margin:0">%s</body></html>' % body).encode(), "text/html")
        elif url.path == "/store/pack.zip":
            import io
            import zipfile
            buffer = io.BytesIO()
            with zipfile.ZipFile(buffer, "w") as z:
                z.writestr("notes.txt", "hello")
            self.reply(200, buffer.getvalue(), "application/zip")
        else:
            self.reply(404, b"<NOTFOUND/>")

    def handle_request(self, method, data):
        url = urllib.parse.urlsplit(self.path)
        if url.path.startswith("/store/"):
            return self.store_page(url, method, data)
        if url.path == "/store-log":
            with state_lock:
                body = "\n".join(state.get("store_log", []))
            return self.reply(200, body.encode(), "text/plain")
        if url.path == "/api/apprequests.php" and method == "GET":
            name = urllib.parse.parse_qs(url.query).get("request", [""])[0]
            with state_lock:
                state["request_counts"][name] = state["request_counts"].get(name, 0) + 1
        try:
            if url.path == "/xml":
                self.reply(200, XML)
            elif url.path == "/slow":
                time.sleep(self.number(url.query, "s", 30))
                self.reply(200, XML)
            elif url.path == "/trickle":
                self.send_response(200)
                self.send_header("Content-Type", "text/xml")
                self.end_headers()
                for _ in range(int(self.number(url.query, "s", 30))):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(1)
                self.wfile.write(XML)
            elif url.path == "/notxml":
                self.reply(200, b"this is not XML at all\n", "text/plain")
            elif url.path == "/huge":
                size = int(self.number(url.query, "mb", 5) * 1024 * 1024)
                self.send_response(200)
                self.send_header("Content-Type", "text/xml")
                self.end_headers()
                self.wfile.write(b"<HUGE>")
                chunk = b"<A b=\"" + b"x" * 1000 + b"\"/>"
                sent = 0
                while sent < size:
                    self.wfile.write(chunk)
                    sent += len(chunk)
                self.wfile.write(b"</HUGE>")
            elif url.path == "/error":
                self.reply(500, b"<ERROR/>")
            elif url.path == "/api/apprequests.php" and method == "POST" and data == "request=translations":
                with state_lock:
                    state["translations_requests"] += 1
                    address = state["translations_url"] or "http://127.0.0.1:%d/wiki/index.php" % self.server.server_address[1]
                time.sleep(0.3)
                self.reply(200, ('<TRANSLATIONS_URL url=%s/>' % quoteattr(address)).encode("utf-8"))
            elif url.path == "/api/apprequests.php" and method == "POST" and data == "request=getTutorialVideo":
                self.reply(200, b'<TUTORIAL url="https://127.0.0.1/tutorial/video"/>')
            elif url.path == "/set-translations-url":
                with state_lock:
                    state["translations_url"] = urllib.parse.parse_qs(url.query).get("url", [""])[0]
                self.reply(200, XML)
            elif url.path == "/translations-requests":
                with state_lock:
                    self.reply(200, ('<COUNT n="%d"/>' % state["translations_requests"]).encode("utf-8"))
            elif url.path == "/deep":
                depth = int(self.number(url.query, "n", 20000))
                self.reply(200, ("<html>" + "<div>" * depth + "x" + "</div>" * depth + "</html>").encode("utf-8"))
            elif url.path == "/bigwiki/index.php":
                items = "".join('<li><a href="?title=L%d">Language %05d</a></li>' % (i, i) for i in range(10000))
                self.reply(200, wiki_page('<h2><span id="Select_Your_Language">Select</span></h2><ul>%s</ul>' % items))
            elif url.path in ("/wiki/index.php", "/slowwiki/index.php"):
                if url.path.startswith("/slow"):
                    time.sleep(1.5)
                title = urllib.parse.parse_qs(url.query).get("title", [""])[0]
                if title in WIKI_PAGES:
                    self.reply(200, WIKI_PAGES[title])
                else:
                    self.reply(404, b"<NOTFOUND/>")
            elif url.path.startswith("/set-reply/") and method == "POST":
                parts = url.path.split("/")
                with state_lock:
                    state["replies"][parts[2]] = (data, float(parts[3]) if len(parts) > 3 else 0)
                self.reply(200, XML)
            elif url.path == "/api/apprequests.php" and method == "GET" \
                    and urllib.parse.parse_qs(url.query).get("request", [""])[0] in state["replies"]:
                self.canned(urllib.parse.parse_qs(url.query)["request"][0])
            elif url.path == "/api/marketplace-download-info.php":
                with state_lock:
                    state["last_info_query"] = url.query
                self.canned("download-info")
            elif url.path.startswith("/request-count/"):
                with state_lock:
                    n = state["request_counts"].get(url.path.split("/")[2], 0)
                self.reply(200, ('<COUNT n="%d"/>' % n).encode("utf-8"))
            elif url.path == "/last-info-query":
                with state_lock:
                    self.reply(200, ('<QUERY q=%s/>' % quoteattr(state["last_info_query"])).encode("utf-8"))
            elif url.path == "/blob":
                query = urllib.parse.parse_qs(url.query)
                size = int(query.get("size", ["0"])[0])
                body = blob(size)
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(size))
                self.end_headers()
                if "cut" in query or "stall" in query:
                    self.wfile.write(body[:size // 2])
                    self.wfile.flush()
                    if "stall" in query:
                        time.sleep(30)
                    return
                self.wfile.write(body)
            elif url.path == "/redirect":
                query = urllib.parse.parse_qs(url.query)
                n = int(query.get("n", ["0"])[0])
                to = query.get("to", ["/xml"])[0]
                target = to if n <= 0 else "/redirect?" + urllib.parse.urlencode({"n": n - 1, "to": to})
                self.send_response(302)
                self.send_header("Location", target)
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif url.path == "/api/apprequests.php" and method == "GET" \
                    and urllib.parse.parse_qs(url.query).get("request") == ["getDemoSongs"]:
                with state_lock:
                    songs = state["demo_songs"] or "<DEMOSONGS/>"
                self.reply(200, songs.encode("utf-8"))
            elif url.path == "/api/apprequests.php" and method == "POST" and data.startswith("request=versionF"):
                with state_lock:
                    version = state["version_reply"] or '<FERVALINE_VERSION version="7.2.1"/>'
                self.reply(200, version.encode("utf-8"))
            elif url.path == "/set-version-reply" and method == "POST":
                with state_lock:
                    state["version_reply"] = data
                self.reply(200, XML)
            elif url.path == "/set-demo-songs" and method == "POST":
                with state_lock:
                    state["demo_songs"] = data
                self.reply(200, XML)
            elif url.path == "/file":
                path = os.path.realpath(urllib.parse.parse_qs(url.query).get("path", [""])[0])
                if path.startswith(os.path.realpath(tempfile.gettempdir()) + os.sep) and os.path.isfile(path):
                    with open(path, "rb") as f:
                        self.reply(200, f.read(), "application/octet-stream")
                else:
                    self.reply(404, b"<NOTFOUND/>")
            elif url.path == "/api/apprequests.php":
                body = '<REQUEST method=%s data=%s/>' % (quoteattr(method), quoteattr(data if method == "POST" else url.query))
                self.reply(200, body.encode("utf-8"))
            else:
                self.reply(404, b"<NOTFOUND/>")
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_GET(self):
        self.handle_request("GET", "")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        data = self.rfile.read(length).decode("utf-8", "replace") if length > 0 else ""
        self.handle_request("POST", data)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    server.shutdown()


if __name__ == "__main__":
    main()

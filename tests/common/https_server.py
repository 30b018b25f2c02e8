# A small HTTPS server on 127.0.0.1 for the update tests.
#   https_server.py CERT KEY DOCUMENT
# Serves DOCUMENT (IANA's registry as the test wrote it) and the ways a
# server can go wrong, one per path. Prints its port, then serves until killed.
import gzip
import zlib
import http.server
import ssl
import sys
import time

cert, key, document_path = sys.argv[1], sys.argv[2], sys.argv[3]
with open(document_path, "rb") as f:
    DOCUMENT = f.read()
ETAG = '"registry-1"'
LAST_MODIFIED = "Tue, 01 Dec 2026 10:00:00 GMT"
FOREIGN = b'<?xml version="1.0"?>\n<html><body>Not here</body></html>\n'
WITH_DTD = (b'<?xml version="1.0"?>\n<!DOCTYPE registry [<!ENTITY a "aaaaaaaaaa">]>\n'
            b'<registry xmlns="http://www.iana.org/assignments" id="media-types">'
            b'<registry id="text"><record><name>&a;</name></record></registry></registry>\n')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def head(self, status, length=None, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/xml")
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()

    def body(self, data, extra=()):
        self.head(200, len(data), extra)
        self.wfile.write(data)

    def do_GET(self):
        path = self.path
        if path == "/registry.xml":
            if self.headers.get("If-None-Match") == ETAG:
                self.send_response(304)
                self.send_header("ETag", ETAG)
                self.end_headers()
                return
            self.body(DOCUMENT, [("ETag", ETAG), ("Last-Modified", LAST_MODIFIED)])
        elif path == "/gzip-only.xml":
            if "gzip" not in self.headers.get("Accept-Encoding", ""):
                self.head(406, 0)
                return
            self.body(gzip.compress(DOCUMENT), [("Content-Encoding", "gzip")])
        elif path == "/bomb.xml":
            # 100 MiB of zeros packed into some 100 KiB.
            packed = zlib.compressobj(9, zlib.DEFLATED, 31)
            data = packed.compress(b"\0" * (100 * 1024 * 1024)) + packed.flush()
            self.body(data, [("Content-Encoding", "gzip")])
        elif path == "/to-https":
            self.head(302, 0, [("Location", "/registry.xml")])
        elif path == "/to-http":
            port = self.server.server_address[1]
            self.head(302, 0, [("Location", "http://127.0.0.1:%d/registry.xml" % port)])
        elif path == "/cut.xml":
            self.head(200, len(DOCUMENT))
            self.wfile.write(DOCUMENT[: len(DOCUMENT) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif path == "/huge.xml":
            # 100 MB of a document that is well formed as far as it goes.
            size = 100 * 1024 * 1024
            start = (b'<?xml version="1.0"?>\n<registry xmlns="http://www.iana.org/'
                     b'assignments" id="media-types">\n<!-- ')
            self.head(200, size)
            self.wfile.write(start)
            block = b"x" * 65536
            sent = len(start)
            try:
                while sent < size:
                    piece = block[: min(len(block), size - sent)]
                    self.wfile.write(piece)
                    sent += len(piece)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
            self.close_connection = True
        elif path == "/huge-unsized.xml":
            # 100 MB of registry records, without a length: only counting
            # the body as it comes can end it.
            self.send_response(200)
            self.send_header("Content-Type", "application/xml")
            self.send_header("Connection", "close")
            self.end_headers()
            record = (b'<record date="2003-01-01"><name>vnd.filler</name></record>\n' * 1000)
            try:
                self.wfile.write(b'<?xml version="1.0"?>\n<registry xmlns="http://www.iana.org/'
                                 b'assignments" id="media-types"><registry id="application">\n')
                for _ in range(100 * 1024 * 1024 // len(record)):
                    self.wfile.write(record)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
            self.close_connection = True
        elif path == "/always-304":
            self.send_response(304)
            self.end_headers()
        elif path == "/stall.xml":
            self.head(200, len(DOCUMENT))
            self.wfile.write(DOCUMENT[: len(DOCUMENT) // 3])
            self.wfile.flush()
            time.sleep(60)
            self.close_connection = True
        elif path == "/silent":
            time.sleep(60)
            self.close_connection = True
        elif path == "/slow.xml":
            self.head(200, len(DOCUMENT))
            try:
                for index in range(len(DOCUMENT)):
                    self.wfile.write(DOCUMENT[index : index + 1])
                    self.wfile.flush()
                    time.sleep(0.2)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
            self.close_connection = True
        elif path == "/foreign.xml":
            self.body(FOREIGN)
        elif path == "/dtd.xml":
            self.body(WITH_DTD)
        else:
            self.head(404, 0)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()

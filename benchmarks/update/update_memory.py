# Peak memory (the kernel's ru_maxrss of the process, as /usr/bin/time -v
# shows it) of the real program's "typewarden update" while it downloads and
# reads large bodies, over HTTPS and over FTP, from servers of this script on
# 127.0.0.1 in a network namespace of its own. The test CA reaches the program
# through a copy of /etc/ssl/certs bound over the real one in a mount
# namespace of its own; the machine's store is never touched. Needs root.
#   /usr/bin/python3 benchmarks/update/update_memory.py [--rounds N] PROGRAM...
# Several programs (say, builds before and after a change) are measured in
# turn on each body; rounds are interleaved (every body once, then again).
# Each line gives, per program, the lowest peak of its rounds (and the
# highest), then the exit status and the last words of the last program.
import fcntl
import gzip
import http.server
import multiprocessing
import os
import random
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
MB = 1000 * 1000
ARCHIVE = "in-notes/iana/assignments/media-types"

# (source, kind, size): HTTPS bodies are whole documents, FTP sizes are those
# of each type folder's listing.
CASES = [
    ("https", "records", 1 * MB),
    ("https", "records", 10 * MB),
    ("https", "records", 60 * MB),
    ("https", "records", 100 * MB),
    ("https", "unsized-records", 100 * MB),
    ("https", "comment", 10 * MB),
    ("https", "comment", 60 * MB),
    ("https", "comment", 100 * MB),
    ("https", "junk", 60 * MB),
    ("https", "gzip-records", 60 * MB),
    ("https", "gzip-records", 100 * MB),
    ("https", "bomb", 1000 * MB),
    ("ftp", "records", 10 * MB),
    ("ftp", "records", 60 * MB),
    ("ftp", "records", 100 * MB),
    ("ftp", "spread", 60 * MB),
    ("ftp", "wide", 60 * MB),
    ("ftp", "junk", 60 * MB),
]
# Types of the FTP archive: one for "records", "junk" and "wide" (whose size is
# that of the archive's own listing, its type's listing small), these for
# "spread".
SPREAD_TYPES = 8


def registry_records(size):
    """IANA's registry padded with records to about size bytes."""
    head = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
            b'<registry xmlns="http://www.iana.org/assignments" id="media-types">\n'
            b"  <title>Media Types</title>\n  <registry id=\"application\">\n")
    tail = b"  </registry>\n</registry>\n"
    parts = [head]
    total = len(head) + len(tail)
    number = 0
    while total < size:
        record = (b'    <record date="2003-01-01">\n      <name>vnd.filler.%d</name>\n'
                  b'      <file type="template">application/vnd.filler.%d</file>\n'
                  b"    </record>\n" % (number, number))
        parts.append(record)
        total += len(record)
        number += 1
    parts.append(tail)
    return b"".join(parts)


def registry_comment(size):
    """A registry that is well formed as far as it goes: one long comment."""
    head = (b'<?xml version="1.0"?>\n<registry xmlns="http://www.iana.org/assignments" '
            b'id="media-types">\n<!-- ')
    return head + b"x" * (size - len(head) - 5) + b" -->\n"


def junk(size):
    block = random.Random(1).randbytes(1 << 16)
    return (block * (size // len(block) + 1))[:size]


def bomb(size):
    """size zeros, packed (a thousand times smaller)."""
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    block = b"\0" * MB
    return b"".join(packer.compress(block) for _ in range(size // MB)) + packer.flush()


class Bodies:
    def __init__(self):
        self.lock = threading.Lock()
        self.made = {}

    def get(self, kind, size):
        with self.lock:
            key = (kind, size)
            if key not in self.made:
                self.made.clear()
                self.made[key] = self.make(kind, size)
            return self.made[key]

    @staticmethod
    def make(kind, size):
        if kind in ("records", "unsized-records"):
            return registry_records(size), None
        if kind == "comment":
            return registry_comment(size), None
        if kind == "junk":
            return junk(size), None
        if kind == "gzip-records":
            return gzip.compress(registry_records(size), 6), "gzip"
        if kind == "bomb":
            return bomb(size), "gzip"
        if kind.startswith("listing-"):
            return sub_listing("junk" if kind == "listing-junk" else "records", size), None
        raise ValueError(kind)


BODIES = Bodies()


class HttpsHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        _, kind, size = self.path.split("/")
        data, encoding = BODIES.get(kind, int(size))
        self.send_response(200)
        self.send_header("Content-Type", "application/xml")
        # Without a length the body ends with the connection.
        if kind.startswith("unsized-"):
            self.send_header("Connection", "close")
        else:
            self.send_header("Content-Length", str(len(data)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        view = memoryview(data)
        try:
            for at in range(0, len(data), 1 << 16):
                self.wfile.write(view[at:at + (1 << 16)])
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass
        self.close_connection = True


class HttpsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True


def listing_line(kind, name):
    flag = b"d" if kind == "dir" else b"-"
    return flag + b"rw-r--r--   1 0        0            13 Jan 01  2020 " + name + b"\r\n"


def sub_listing(kind, size):
    if kind == "junk":
        return junk(size)
    lines = []
    total = 0
    number = 0
    while total < size:
        line = listing_line("file", b"vnd.filler.%d" % number)
        lines.append(line)
        total += len(line)
        number += 1
    return b"".join(lines)


class FtpServer:
    """Just what the update speaks: a log-in, CWD, TYPE, PASV and LIST, with
    the listings of the current case."""

    def __init__(self):
        self.case = None
        self.socket = socket.create_server(("127.0.0.1", 0))
        self.port = self.socket.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            connection, _ = self.socket.accept()
            threading.Thread(target=self.session, args=(connection,), daemon=True).start()

    def session(self, control):
        reader = control.makefile("rb")
        send = lambda text: control.sendall(text.encode() + b"\r\n")
        send("220 ready")
        folder = "/"
        data = None
        try:
            for raw in reader:
                command, _, argument = raw.decode("latin-1").strip().partition(" ")
                command = command.upper()
                if command == "USER":
                    send("331 password")
                elif command == "PASS":
                    send("230 in")
                elif command == "TYPE":
                    send("200 type")
                elif command == "CWD":
                    folder = self.change(folder, argument.rstrip("/"))
                    send("250 there" if folder else "550 no such folder")
                    folder = folder or "/"
                elif command in ("PASV", "EPSV"):
                    data = socket.create_server(("127.0.0.1", 0))
                    port = data.getsockname()[1]
                    if command == "PASV":
                        send("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port >> 8, port & 255))
                    else:
                        send("229 Entering Extended Passive Mode (|||%d|)" % port)
                elif command == "LIST":
                    send("150 here it comes")
                    channel, _ = data.accept()
                    data.close()
                    try:
                        channel.sendall(self.listing(folder))
                    except OSError:
                        pass
                    channel.close()
                    send("226 done")
                elif command == "QUIT":
                    send("221 bye")
                    break
                else:
                    send("502 not here")
        except OSError:
            pass
        control.close()

    def change(self, folder, argument):
        if argument == ARCHIVE and folder == "/":
            return "/archive"
        if argument == ".." and folder.startswith("/archive/"):
            return "/archive"
        if folder == "/archive" and argument.startswith("type"):
            return "/archive/" + argument
        return None

    def listing(self, folder):
        kind, size = self.case
        types = SPREAD_TYPES if kind == "spread" else 1
        folders = b"".join(listing_line("dir", b"type%d" % n) for n in range(types))
        if kind == "wide":
            return BODIES.get("listing-records", size)[0] + folders if folder == "/archive" \
                else sub_listing("records", 1000)
        return folders if folder == "/archive" else BODIES.get("listing-" + kind, size)[0]


def loopback_up():
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    request = struct.pack("16sH", b"lo", 0)
    flags = struct.unpack("16sH", fcntl.ioctl(probe, 0x8913, request)[:18])[1]  # SIOCGIFFLAGS
    fcntl.ioctl(probe, 0x8914, struct.pack("16sH", b"lo", flags | 0x1 | 0x40))  # IFF_UP|RUNNING
    probe.close()


def trust_test_ca(folder):
    subprocess.run(["/bin/sh", os.path.join(SOURCE, "tests/common/make_certs.sh"), folder],
                   check=True)
    subprocess.run(["mount", "--bind", os.path.join(folder, "certs"), "/etc/ssl/certs"],
                   check=True)


def run_update(program, home, source, url, host):
    env = {"HOME": home, "XDG_CONFIG_HOME": home + "/config", "PATH": "/usr/bin:/bin",
           "QT_QPA_PLATFORM": "offscreen", "LANG": "C.UTF-8"}
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    for key, value in (("UPD:IANA: URL", url), ("UPD:IANA: Host", host)):
        subprocess.run([program, "config", "set", key, value], env=env, check=True,
                       stdout=subprocess.DEVNULL)
    err = tempfile.TemporaryFile()
    start = time.monotonic()
    child = subprocess.Popen([program, "update", "--source", source], env=env,
                             stdout=err, stderr=err)
    _, status, usage = os.wait4(child.pid, 0)
    took = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    err.seek(0)
    said = err.read().decode("utf-8", "replace").strip().splitlines()
    return usage.ru_maxrss / 1024.0, child.returncode, took, said[-1] if said else ""


def describe(source, kind, size):
    if source == "ftp" and kind == "spread":
        return "ftp %d folders of %d MB listing" % (SPREAD_TYPES, size // MB)
    if source == "ftp" and kind == "wide":
        return "ftp archive listing of %d MB" % (size // MB)
    unpacked = " unpacked" if kind in ("gzip-records", "bomb") else ""
    return "%s %s %d MB%s" % (source, kind, size // MB, unpacked)


def serve(folder, driver):
    https = HttpsServer(("127.0.0.1", 0), HttpsHandler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(folder + "/trusted-server.pem", folder + "/trusted-server.key")
    https.socket = context.wrap_socket(https.socket, server_side=True)
    threading.Thread(target=https.serve_forever, daemon=True).start()
    ftp = FtpServer()
    driver.send((https.server_address[1], ftp.port))
    while True:
        try:
            ftp.case = driver.recv()
        except EOFError:
            return
        driver.send("ready")


def start_servers(folder):
    """The servers in a process of their own: a child of this one counts the
    memory this one has when it starts it, so this one holds no body."""
    driver, server = multiprocessing.Pipe()
    process = multiprocessing.Process(target=serve, args=(folder, server), daemon=True)
    process.start()
    return driver, driver.recv()


def main():
    arguments = sys.argv[1:]
    rounds = 3
    if arguments[:1] == ["--rounds"]:
        rounds = int(arguments[1])
        arguments = arguments[2:]
    if not arguments or os.geteuid() != 0:
        sys.exit("usage (as root): update_memory.py [--rounds N] PROGRAM...")
    programs = [os.path.abspath(program) for program in arguments]
    if os.environ.get("TW_BENCH_INSIDE") != "1":
        os.environ["TW_BENCH_INSIDE"] = "1"
        os.execv("/usr/bin/unshare", ["unshare", "--net", "--mount", "--propagation", "private",
                                      sys.executable] + sys.argv)
    loopback_up()
    folder = tempfile.mkdtemp(prefix="bench-update-")
    try:
        trust_test_ca(folder)
        servers, ports = start_servers(folder)
        results = {}
        for _ in range(rounds):
            for case in CASES:
                source, kind, size = case
                servers.send((kind, size))
                servers.recv()
                url = "https://127.0.0.1:%d/%s/%d" % (ports[0], kind, size)
                for program in programs:
                    results.setdefault((case, program), []).append(
                        run_update(program, folder + "/home", source, url,
                                   "127.0.0.1:%d" % ports[1]))
        print("load average: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
        print("peak RSS in MiB, lowest (highest) of %d rounds, per program:" % rounds)
        for number, program in enumerate(programs):
            print("  %d: %s" % (number + 1, program))
        for case in CASES:
            figures = []
            for program in programs:
                peaks = [result[0] for result in results[(case, program)]]
                figures.append("%6.1f (%6.1f)" % (min(peaks), max(peaks)))
            _, code, took, said = results[(case, programs[-1])][-1]
            print("%-36s %s  exit %d, %4.1f s: %s"
                  % (describe(*case), "  ".join(figures), code, took, said[:100]))
    finally:
        subprocess.run(["umount", "/etc/ssl/certs"])
        shutil.rmtree(folder, ignore_errors=True)

if __name__ == "__main__":
    main()

# A real FTP server for the tests: serves the folder given as the first
# argument on 127.0.0.1, or on the address given as the second (anonymous,
# and the user "alice" with "secret"),
# prints its port and ends when its standard input closes.
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def watch_parent():
    sys.stdin.read()
    os._exit(0)


def main():
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(sys.argv[1], perm="elr")
    authorizer.add_user("alice", "secret", sys.argv[1], perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.use_gmt_times = True
    handler.auth_failed_timeout = 0
    host = sys.argv[2] if len(sys.argv) > 2 else "127.0.0.1"
    server = FTPServer((host, 0), handler)
    threading.Thread(target=watch_parent, daemon=True).start()
    print(server.address[1], flush=True)
    server.serve_forever(handle_exit=False)


main()

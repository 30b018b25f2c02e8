# A small FTP server on 127.0.0.1 for the update tests.
#   ftp_server.py ROOT MODE DELAY
# MODE "anonymous" lets anonymous users in; "closed" knows no anonymous user,
# so every anonymous log-in is refused. DELAY seconds pass before each CWD,
# so a test can stop a run half way. Prints the port, then serves until killed.
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, mode, delay = sys.argv[1], sys.argv[2], float(sys.argv[3])

authorizer = DummyAuthorizer()
if mode == "anonymous":
    authorizer.add_anonymous(root)
else:
    authorizer.add_user("someone", "secret", root)


class SlowHandler(FTPHandler):
    def ftp_CWD(self, path):
        if delay > 0:
            time.sleep(delay)
        return FTPHandler.ftp_CWD(self, path)


SlowHandler.authorizer = authorizer
# A refused log-in is answered at once, not after the usual pause.
SlowHandler.auth_failed_timeout = 0.01
server = FTPServer(("127.0.0.1", 0), SlowHandler)
print(server.address[1], flush=True)
server.serve_forever()

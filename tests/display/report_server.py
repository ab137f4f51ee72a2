#!/usr/bin/env python3
"""A stand-in for the crash-report server, on 127.0.0.1 only.

Writes its port to PORT_FILE once it listens, saves the body of every request
as OUT_DIR/<n><path with "/" as "_"> (n counting from 1), answers with
REPLY, and ends by itself after LIFETIME seconds or when OUT_DIR/stop exists.

usage: report_server.py PORT_FILE OUT_DIR REPLY LIFETIME
"""
import http.server
import os
import sys
import time

port_file, out_dir, reply, lifetime = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
count = 0


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        global count
        count += 1
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        name = "%d%s" % (count, self.path.replace("/", "_"))
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(body)
        data = reply.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
server.timeout = 0.2
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
end = time.monotonic() + lifetime
while time.monotonic() < end and not os.path.exists(os.path.join(out_dir, "stop")):
    server.handle_request()
server.server_close()

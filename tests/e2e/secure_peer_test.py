#!/usr/bin/env python3
"""The channel of the wizard's code (secure_echo.exe under Wine) against the channel written
from docs/secure_channel.md (secure_peer.py), both ways round, inside one simulated PC's network
namespace over loopback. The Python side sends blocks and a file piece and expects them back.

  secure_peer_test.py WINE EXE
Exit code 0 when every case held; each case prints one line.
"""
import socket
import subprocess
import sys
import time

import secure_peer as sp

WINE, EXE = sys.argv[1], sys.argv[2]
failures = 0


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures += 1


def start(args):
    return subprocess.Popen([WINE, EXE] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


def wait_listening(proc):
    line = proc.stdout.readline()
    return line.strip() == "listening"


def connect(port):
    for _ in range(100):
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=30)
        except OSError:
            time.sleep(0.2)
    raise OSError("no listener on %d" % port)


def payload():
    blocks = [bytes((i * 7 + j) & 0xFF for j in range(256)) for i in range(3)]
    return blocks + [bytes((j * 13 + 1) & 0xFF for j in range(51200)), bytes(70000)]


def echo_session(chan, tamper_last=False):
    """Sends the payload (each item as the wizard would seal it) and reads it back."""
    items = payload()
    want = b"".join(items)
    for item in items:
        chan.sendall(item)
    got = chan.recv_exact(len(want))
    if tamper_last:
        record = bytearray(chan.seal(b"one more block"))
        record[10] ^= 0x20
        chan.sock.sendall(bytes(record))
        time.sleep(0.5)
    try:
        chan.sock.shutdown(socket.SHUT_WR)
    except OSError:
        pass  # the program already closed on the changed record
    return got == want


def exe_listens(port, key, typed):
    proc = start(["listen", str(port), key])
    if not wait_listening(proc):
        proc.kill()
        return None, "no listener"
    sock = connect(port)
    try:
        chan = sp.SecureSocket.connect_as_receiver(sock, typed)
        result = "whole" if echo_session(chan) else "differs"
    except sp.WrongKey:
        result = "wrong key"
    except (sp.Malformed, sp.Broken) as e:
        result = "error: %s" % e
    sock.close()
    return proc.wait(timeout=60), result


def exe_connects(port, key, typed, tamper=False):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    server.settimeout(120)
    proc = start(["connect", "127.0.0.1", str(port), typed])
    sock, _ = server.accept()
    server.close()
    sock.settimeout(30)
    try:
        chan = sp.SecureSocket.accept_as_sender(sock, key)
        result = "whole" if echo_session(chan, tamper_last=tamper) else "differs"
    except sp.WrongKey:
        result = "wrong key"
    except (sp.Malformed, sp.Broken) as e:
        result = "error: %s" % e
    sock.close()
    return proc.wait(timeout=60), result


# (who listens, the old PC's key, the key typed on the new PC, tamper, exe's code, Python's result)
CASES = [
    ("exe", "482915", "482 915", False, 0, "whole"),
    ("exe", "482915", "482916", False, 3, "wrong key"),
    ("py", "004211", "004 211", False, 0, "whole"),
    ("py", "004211", "104211", False, 3, "wrong key"),
    ("py", "731000", "731000", True, 5, "whole"),
]

for n, (who, key, typed, tamper, want_code, want_result) in enumerate(CASES):
    port = 20190 + n
    if who == "exe":
        code, result = exe_listens(port, key, typed.replace(" ", ""))
    else:
        code, result = exe_connects(port, key, typed, tamper)
    check(code == want_code and result == want_result,
          "%s listens, key %s, typed %s%s: program exit %s (want %d), peer %s (want %s)"
          % (who, key, typed, ", one record changed" if tamper else "", code, want_code, result, want_result))

sys.exit(1 if failures else 0)

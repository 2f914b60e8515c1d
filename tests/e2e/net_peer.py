#!/usr/bin/env python3
"""A misbehaving peer for the session tests, run on the Linux side of a simulated PC's
network namespace. Against a sending PC (we connect) or a receiving PC (we listen). Where it
plays a PC that knows the transfer key, it speaks inside the secure channel (secure_peer.py).

  net_peer.py probe HOST                 connect and close at once
  net_peer.py garbage HOST KEY           read CONNECT, send noise, bad blocks, a cut block, close
  net_peer.py second HOST KEY            take the session with INIT, let a second connection try
                                         the key exchange too; the second gets nothing and is closed
  net_peer.py nokey HOST MARKER          a PC without the key: the whole session in plain text,
                                         then two key exchanges with wrong keys; it must get no
                                         byte of any file (nor the MARKER text of one)
  net_peer.py serve SCENARIO             listen on 20101, show a key ("KEY 482 915") and play a
                                         scenario to a receiving PC that typed it
  net_peer.py relay HOST FLIP_AT         listen on 127.0.0.1:20101, pass one connection on to HOST
                                         both ways, with byte FLIP_AT of the sending PC's stream
                                         changed (prints "FLIPPED n" when it went by)
  net_peer.py mute                       listen on 20101, take every connection, never answer
                                         (runs until it is stopped)
Prints "OK ..." or "BAD ..." lines; exit code 0 when every check held.
"""
import os
import secrets
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from secure_peer import SecureSocket, WrongKey, Malformed  # noqa: E402

PORT = 20101


def block(command, name=' "" ', size=0, param=0):
    text = "HEADER?%s?%s?%d?%d" % (command, name, size, param)
    raw = text.encode("utf-16-le")[:256]
    return raw + b"\0" * (256 - len(raw))


def parse(raw):
    text = raw.decode("utf-16-le", "replace").split("\0")[0]
    return [f for f in text.split("?") if f]


def recv_exact(s, n, timeout=20.0):
    s.settimeout(timeout)
    data = b""
    while len(data) < n:
        try:
            got = s.recv(n - len(data))
        except socket.timeout:
            break
        if not got:
            break
        data += got
    return data


failures = 0


def check(ok, what):
    global failures
    print(("OK " if ok else "BAD ") + what, flush=True)
    if not ok:
        failures += 1


def probe(host):
    s = socket.create_connection((host, PORT), timeout=10)
    s.close()
    check(True, "probe connected and closed")


def digits(key):
    return key.replace(" ", "")


def secure_connect(host, key):
    return SecureSocket.connect_as_receiver(socket.create_connection((host, PORT), timeout=10), digits(key))


def garbage(host, key):
    s = secure_connect(host, key)
    first = s.recv_exact(256)
    check(parse(first)[1:2] == ["|.CONNECT"], "CONNECT block on accept")
    s.sendall(os.urandom(256))                       # noise
    s.sendall(block("|.BOGUS"))                      # an unknown command
    two = "HEADER?|.INIT".encode("utf-16-le")
    s.sendall(two + b"\0" * (256 - len(two)))        # two fields
    words = "HEADER?|.COPY?USMT.MIG?many?lots".encode("utf-16-le")
    s.sendall(words + b"\0" * (256 - len(words)))    # words where numbers belong
    s.sendall(block("|.INIT")[:100])                 # a block cut short
    extra = s.recv_exact(256, timeout=2)
    check(extra == b"", "nothing answered to garbage")
    s.close()


def second(host, key):
    a = secure_connect(host, key)
    check(parse(a.recv_exact(256))[1:2] == ["|.CONNECT"], "first connection gets CONNECT")
    a.sendall(block("|.INIT"))
    check_block = a.recv_exact(256)
    fields = parse(check_block)
    check(fields[1:3] == ["|.CHECK", "PCInfo.txt"], "first connection gets CHECK with PCInfo.txt")
    size = int(fields[3]) if len(fields) > 3 else 0
    a.recv_exact(size)
    # Out of the session order: ignored, no answer.
    a.sendall(block("|.COPY", param=0))
    a.sendall(block("|.SCAN"))
    check(a.recv_exact(256, timeout=3) == b"", "COPY and SCAN out of order get no answer")
    b = socket.create_connection((host, PORT), timeout=10)
    try:
        SecureSocket.connect_as_receiver(b, digits(key))
        check(False, "a second connection was let into the key exchange during a session")
    except (Malformed, WrongKey, OSError):
        check(True, "second connection is closed without a block")
    b.close()
    # The first session still answers.
    a.sendall(block("|.CHECK"))
    fields = parse(a.recv_exact(256))
    check(fields[1:2] == ["|.DATAINFO"], "first session goes on with DATAINFO")
    a.close()


def nokey(host, marker):
    """A third PC that does not know the key: nothing of the session may reach it."""
    received = bytearray()
    # The whole session in plain text, as it went before there was a key.
    s = socket.create_connection((host, PORT), timeout=10)
    for command, param in (("|.INIT", 0), ("|.CHECK", 0), ("|.ACCOUNT", 0), ("|.SCAN", 0), ("|.COPY", 0),
                           ("|.FINISHCOPY", 0)):
        try:
            s.sendall(block(command, param=param))
        except OSError:
            break
    received += recv_exact(s, 1 << 20, timeout=3)
    s.close()
    # Two key exchanges with keys that are not the one shown.
    for attempt in range(2):
        s = socket.create_connection((host, PORT), timeout=10)
        guess = "%06d" % secrets.randbelow(1000000)
        raw = bytearray()

        class Tap:  # keeps what the old PC sends, for the check below
            def __init__(self, sock):
                self.sock = sock

            def sendall(self, data):
                self.sock.sendall(data)

            def recv(self, n):
                got = self.sock.recv(n)
                raw.extend(got)
                return got

            def settimeout(self, t):
                self.sock.settimeout(t)

        try:
            SecureSocket.connect_as_receiver(Tap(s), guess)
            check(False, "a wrong key %s was accepted" % guess)
        except WrongKey:
            check(True, "wrong key %d refused" % (attempt + 1))
        except (Malformed, OSError) as e:
            check(False, "wrong key %d: %s" % (attempt + 1, e))
        received += raw + recv_exact(s, 1 << 20, timeout=2)
        s.close()
    check(b"|.CONNECT".decode().encode("utf-16-le") not in received, "no block reached the PC without the key")
    check(marker.encode("utf-16-le") not in received and marker.encode() not in received,
          "no byte of a file reached the PC without the key")
    check(len(received) < 1024, "only key-exchange messages reached it (%d bytes)" % len(received))


def serve(scenario):
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("0.0.0.0", PORT))
    srv.listen(5)
    key = "%06d" % secrets.randbelow(1000000)
    print("KEY %s %s" % (key[:3], key[3:]), flush=True)
    print("LISTENING", flush=True)
    raw_conn, _ = srv.accept()
    try:
        conn = SecureSocket.accept_as_sender(raw_conn, key)
    except (WrongKey, Malformed) as e:
        check(False, "the receiving PC's key exchange: %s" % e)
        return
    if scenario == "folder-name":       # a name with a folder part
        conn.sendall(block("|.CONNECT"))
        conn.recv_exact(256)
        conn.sendall(block("|.CHECK", "..\\x.txt", 10) + b"0123456789")
    elif scenario == "size-zero":
        conn.sendall(block("|.CONNECT"))
        conn.recv_exact(256)
        conn.sendall(block("|.CHECK", "PCInfo.txt", 0))
    elif scenario == "param-above-size":
        conn.sendall(block("|.CONNECT"))
        conn.recv_exact(256)
        conn.sendall(block("|.COPY", "USMT.MIG", 100, 200))
    elif scenario == "mid-file":        # garbage first, then a file cut in the middle
        conn.sendall(os.urandom(256) + block("|.BOGUS"))
        conn.sendall(block("|.CONNECT"))
        init = parse(conn.recv_exact(256))
        check(init[1:2] == ["|.INIT"], "INIT after garbage and CONNECT")
        conn.sendall(block("|.CHECK", "PCInfo.txt", 1000) + b"x" * 500)
    elif scenario == "mid-block":
        conn.sendall(block("|.CONNECT"))
        conn.recv_exact(256)
        conn.sendall(block("|.CHECK", "PCInfo.txt", 1000)[:120])
    conn.recv_exact(4096, timeout=3)
    conn.close()
    srv.close()


def relay(host, flip_at):
    import select
    flip_at = int(flip_at)
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", PORT))
    srv.listen(1)
    print("LISTENING", flush=True)
    near, _ = srv.accept()
    far = socket.create_connection((host, PORT), timeout=10)
    far.settimeout(None)
    passed = 0  # bytes of the sending PC's stream passed on
    flipped = False
    open_ends = {near: far, far: near}
    while open_ends:
        ready, _, _ = select.select(list(open_ends), [], [], 60)
        if not ready:
            break
        for s in ready:
            if s not in open_ends:
                continue
            try:
                data = s.recv(65536)
            except OSError:  # reset: the receiving PC stopped reading (a broken record)
                data = b""
            if not data:
                other = open_ends.pop(s)
                try:
                    other.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
                continue
            if s is far and not flipped and passed <= flip_at < passed + len(data):
                data = bytearray(data)
                data[flip_at - passed] ^= 0x01
                data = bytes(data)
                flipped = True
                print("FLIPPED %d" % flip_at, flush=True)
            if s is far:
                passed += len(data)
            try:
                (near if s is far else far).sendall(data)
            except OSError:
                open_ends.pop(s, None)
    check(flipped, "one byte of the sending PC's stream changed on the way")
    near.close()
    far.close()


def mute():
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("0.0.0.0", PORT))
    srv.listen(5)
    print("LISTENING", flush=True)
    held = []
    while True:
        conn, addr = srv.accept()
        held.append(conn)
        print("ACCEPTED %s" % addr[0], flush=True)


def main():
    mode = sys.argv[1]
    if mode == "mute":
        mute()
    elif mode == "serve":
        serve(sys.argv[2])
    elif mode == "probe":
        probe(sys.argv[2])
    elif mode == "relay":
        relay(sys.argv[2], sys.argv[3])
    else:
        {"garbage": garbage, "second": second, "nokey": nokey}[mode](sys.argv[2], sys.argv[3])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

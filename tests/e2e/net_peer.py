#!/usr/bin/env python3
"""A misbehaving peer for the session tests, run on the Linux side of a simulated PC's
network namespace. Against a sending PC (we connect) or a receiving PC (we listen).

  net_peer.py probe HOST                 connect and close at once
  net_peer.py garbage HOST               read CONNECT, send noise, bad blocks, a cut block, close
  net_peer.py second HOST                take the session with INIT, let a second connection try
                                         INIT too; the second gets nothing and is closed
  net_peer.py serve SCENARIO             listen on 20101 and play a scenario to a receiving PC
  net_peer.py mute                       listen on 20101, take every connection, never answer
                                         (runs until it is stopped)
Prints "OK ..." or "BAD ..." lines; exit code 0 when every check held.
"""
import os
import socket
import sys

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


def garbage(host):
    s = socket.create_connection((host, PORT), timeout=10)
    first = recv_exact(s, 256)
    check(parse(first)[1:2] == ["|.CONNECT"], "CONNECT block on accept")
    s.sendall(os.urandom(256))                       # noise
    s.sendall(block("|.BOGUS"))                      # an unknown command
    two = "HEADER?|.INIT".encode("utf-16-le")
    s.sendall(two + b"\0" * (256 - len(two)))        # two fields
    words = "HEADER?|.COPY?USMT.MIG?many?lots".encode("utf-16-le")
    s.sendall(words + b"\0" * (256 - len(words)))    # words where numbers belong
    s.sendall(block("|.INIT")[:100])                 # a block cut short
    s.settimeout(2)
    try:
        extra = s.recv(256)
    except socket.timeout:
        extra = b""
    check(extra == b"", "nothing answered to garbage")
    s.close()


def second(host):
    a = socket.create_connection((host, PORT), timeout=10)
    check(parse(recv_exact(a, 256))[1:2] == ["|.CONNECT"], "first connection gets CONNECT")
    a.sendall(block("|.INIT"))
    check_block = recv_exact(a, 256)
    fields = parse(check_block)
    check(fields[1:3] == ["|.CHECK", "PCInfo.txt"], "first connection gets CHECK with PCInfo.txt")
    size = int(fields[3]) if len(fields) > 3 else 0
    recv_exact(a, size)
    b = socket.create_connection((host, PORT), timeout=10)
    b.sendall(block("|.INIT"))
    got = recv_exact(b, 256, timeout=5)
    check(got == b"", "second connection is closed without a block")
    b.close()
    # The first session still answers.
    a.sendall(block("|.CHECK"))
    fields = parse(recv_exact(a, 256))
    check(fields[1:2] == ["|.DATAINFO"], "first session goes on with DATAINFO")
    a.close()


def serve(scenario):
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("0.0.0.0", PORT))
    srv.listen(5)
    print("LISTENING", flush=True)
    conn, _ = srv.accept()
    if scenario == "folder-name":       # a name with a folder part
        conn.sendall(block("|.CONNECT"))
        recv_exact(conn, 256)
        conn.sendall(block("|.CHECK", "..\\x.txt", 10) + b"0123456789")
    elif scenario == "size-zero":
        conn.sendall(block("|.CONNECT"))
        recv_exact(conn, 256)
        conn.sendall(block("|.CHECK", "PCInfo.txt", 0))
    elif scenario == "param-above-size":
        conn.sendall(block("|.CONNECT"))
        recv_exact(conn, 256)
        conn.sendall(block("|.COPY", "USMT.MIG", 100, 200))
    elif scenario == "mid-file":        # garbage first, then a file cut in the middle
        conn.sendall(os.urandom(256) + block("|.BOGUS"))
        conn.sendall(block("|.CONNECT"))
        init = parse(recv_exact(conn, 256))
        check(init[1:2] == ["|.INIT"], "INIT after garbage and CONNECT")
        conn.sendall(block("|.CHECK", "PCInfo.txt", 1000) + b"x" * 500)
    elif scenario == "mid-block":
        conn.sendall(block("|.CONNECT"))
        recv_exact(conn, 256)
        conn.sendall(block("|.CHECK", "PCInfo.txt", 1000)[:120])
    recv_exact(conn, 4096, timeout=3)
    conn.close()
    srv.close()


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
    else:
        {"probe": probe, "garbage": garbage, "second": second}[mode](sys.argv[2])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Watches every frame on a network interface (a raw packet socket, run inside a simulated
PC's namespace) and counts the frames that hold a marker text, as bytes or as UTF-16LE.

  wire_capture.py IFACE MARKER     runs until SIGTERM / SIGINT, then prints
                                   "FRAMES n BYTES m MARKED k" and exits 0 (k = 0) or 1
Prints "CAPTURING" once the socket listens.
"""
import signal
import socket
import sys

ETH_P_ALL = 0x0003


def main():
    iface, marker = sys.argv[1], sys.argv[2]
    needles = [marker.encode(), marker.encode("utf-16-le")]
    s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 32 * 1024 * 1024)
    s.bind((iface, 0))
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))
    s.settimeout(0.5)
    print("CAPTURING", flush=True)
    frames = total = marked = 0
    tail = b""  # the end of the last frame, so a marker across two frames is seen too
    while not stop:
        try:
            frame = s.recv(65536)
        except socket.timeout:
            continue
        except InterruptedError:
            continue
        frames += 1
        total += len(frame)
        window = tail + frame
        if any(n in window for n in needles):
            marked += 1
        tail = frame[-(2 * len(marker)):]
    print("FRAMES %d BYTES %d MARKED %d" % (frames, total, marked), flush=True)
    return 1 if marked else 0


if __name__ == "__main__":
    sys.exit(main())

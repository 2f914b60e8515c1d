#!/usr/bin/env python3
"""The secure channel of a network session, for the Linux-side test peers: the key exchange
and the sealed records of docs/secure_channel.md, over libsodium's shared library (Debian's
libsodium23) through ctypes. A second implementation written from that page, so the test
peers can speak inside the channel as a PC that knows the transfer key (or does not).

    from secure_peer import SecureSocket, WrongKey, Malformed
    s = SecureSocket.connect_as_receiver(sock, "482915")   # the new PC's side
    s = SecureSocket.accept_as_sender(sock, "482915")      # the old PC's side
    s.sendall(block_bytes); data = s.recv_exact(256)

  secure_peer.py connect HOST PORT KEY [COUNT]   be the new PC: send COUNT blocks, expect them echoed
  secure_peer.py listen PORT KEY [COUNT]         be the old PC on 0.0.0.0:PORT: the same
Exit code 0: the echo came back whole; 3: wrong key; 4: malformed; 5: broken channel.
"""
import ctypes
import ctypes.util
import socket
import sys

_lib = None


def sodium():
    global _lib
    if _lib is None:
        name = ctypes.util.find_library("sodium") or "libsodium.so.23"
        lib = ctypes.CDLL(name)
        if lib.sodium_init() < 0:
            raise OSError("libsodium cannot be used")
        lib.crypto_kdf_derive_from_key.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint64,
                                                   ctypes.c_char_p, ctypes.c_char_p]
        lib.crypto_generichash.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                           ctypes.c_ulonglong, ctypes.c_char_p, ctypes.c_size_t]
        lib.crypto_secretstream_xchacha20poly1305_push.argtypes = [
            ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_ulonglong,
            ctypes.c_char_p, ctypes.c_ulonglong, ctypes.c_ubyte]
        lib.crypto_secretstream_xchacha20poly1305_pull.argtypes = [
            ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_ulonglong), ctypes.POINTER(ctypes.c_ubyte),
            ctypes.c_char_p, ctypes.c_ulonglong, ctypes.c_char_p, ctypes.c_ulonglong]
        lib.crypto_secretstream_xchacha20poly1305_statebytes.restype = ctypes.c_size_t
        _lib = lib
    return _lib


DSI = b"tessaro-channel-v1 CPace255"
TH_LABEL = b"tessaro-channel-v1 transcript"
ISK_LABEL = b"tessaro-channel-v1 ISK"
KDF_CONTEXT = b"TsChan01"
HEAD = b"TSC\x01"
HELLO_R, SHARE_S, SHARE_R, CONFIRM_S, REJECT = 1, 2, 3, 4, 15
LENGTHS = {HELLO_R: 21, SHARE_S: 53, SHARE_R: 69, CONFIRM_S: 37, REJECT: 5}
HEADER_BYTES = 24
ABYTES = 17
MAX_PLAIN = 65536
TAG_MESSAGE = 0


class WrongKey(Exception):
    pass


class Malformed(Exception):
    pass


class Broken(Exception):
    pass


def _hash(out_len, msg, key=b""):
    out = ctypes.create_string_buffer(out_len)
    if sodium().crypto_generichash(out, out_len, msg, len(msg), key or None, len(key)) != 0:
        raise OSError("generichash")
    return out.raw


def _lv(x):
    return bytes([len(x)]) + x


def _generator(prs, n_r, n_s):
    h = _hash(64, _lv(DSI) + _lv(prs) + _lv(n_r + n_s))
    g = ctypes.create_string_buffer(32)
    sodium().crypto_core_ristretto255_from_hash(g, h)
    return g.raw


def _random(n):
    buf = ctypes.create_string_buffer(n)
    sodium().randombytes_buf(buf, ctypes.c_size_t(n))
    return buf.raw


def _share(g):
    y = ctypes.create_string_buffer(32)
    sodium().crypto_core_ristretto255_scalar_random(y)
    point = ctypes.create_string_buffer(32)
    if sodium().crypto_scalarmult_ristretto255(point, y, g) != 0:
        raise Malformed("no share")
    return y.raw, point.raw


def _keys(y, peer_share, th):
    lib = sodium()
    if lib.crypto_core_ristretto255_is_valid_point(peer_share) != 1:
        raise Malformed("the peer's share is no point")
    k = ctypes.create_string_buffer(32)
    if lib.crypto_scalarmult_ristretto255(k, y, peer_share) != 0:
        raise Malformed("the peer's share gives the identity")
    isk = _hash(32, ISK_LABEL + th, k.raw)
    keys = []
    for key_id in (1, 2, 3, 4):
        sub = ctypes.create_string_buffer(32)
        lib.crypto_kdf_derive_from_key(sub, 32, key_id, KDF_CONTEXT, isk)
        keys.append(sub.raw)
    return keys  # KcR, KcS, KRS, KSR


def _equal(a, b):
    return len(a) == 32 and len(b) == 32 and sodium().crypto_verify_32(a, b) == 0


class SecureSocket:
    """A connected socket after the key exchange: sendall() seals, recv_exact() opens."""

    def __init__(self, sock, push_key, pull_key, leftover=b""):
        lib = sodium()
        self.sock = sock
        size = lib.crypto_secretstream_xchacha20poly1305_statebytes()
        self._push = ctypes.create_string_buffer(size)
        self._pull = ctypes.create_string_buffer(size)
        self._pull_key = pull_key
        self._pull_ready = False
        header = ctypes.create_string_buffer(HEADER_BYTES)
        lib.crypto_secretstream_xchacha20poly1305_init_push(self._push, header, push_key)
        sock.sendall(header.raw)
        self._raw = bytearray(leftover)   # received, not yet opened
        self._plain = bytearray()          # opened, not yet read
        self.broken = False

    # -- the two handshakes --
    @staticmethod
    def _read_message(sock, raw, expected):
        """Reads one message of one of the expected types; returns (type, message, rest)."""
        while len(raw) < 5:
            got = sock.recv(4096)
            if not got:
                raise Malformed("the connection closed inside the handshake")
            raw += got
        if raw[:4] != HEAD or raw[4] not in expected:
            raise Malformed("unexpected message head %r" % bytes(raw[:5]))
        need = LENGTHS[raw[4]]
        while len(raw) < need:
            got = sock.recv(4096)
            if not got:
                raise Malformed("the connection closed inside the handshake")
            raw += got
        return raw[4], bytes(raw[:need]), bytearray(raw[need:])

    @classmethod
    def connect_as_receiver(cls, sock, key_digits, tamper=None):
        prs = key_digits.encode("ascii")
        n_r = _random(16)
        m1 = HEAD + bytes([HELLO_R]) + n_r
        sock.sendall(m1)
        _, m2, rest = cls._read_message(sock, bytearray(), (SHARE_S,))
        n_s, y_s = m2[5:21], m2[21:53]
        y, y_r = _share(_generator(prs, n_r, n_s))
        m3_head = HEAD + bytes([SHARE_R]) + y_r
        th = _hash(32, TH_LABEL + m1 + m2 + m3_head)
        kc_r, kc_s, k_rs, k_sr = _keys(y, y_s, th)
        m3 = m3_head + _hash(32, th, kc_r)
        sock.sendall(tamper(m3) if tamper else m3)
        kind, m4, rest = cls._read_message(sock, rest, (CONFIRM_S, REJECT))
        if kind == REJECT or not _equal(m4[5:37], _hash(32, th, kc_s)):
            raise WrongKey("the old PC's key is another one")
        return cls(sock, k_rs, k_sr, bytes(rest))

    @classmethod
    def accept_as_sender(cls, sock, key_digits):
        prs = key_digits.encode("ascii")
        _, m1, rest = cls._read_message(sock, bytearray(), (HELLO_R,))
        n_r = m1[5:21]
        n_s = _random(16)
        y, y_s = _share(_generator(prs, n_r, n_s))
        m2 = HEAD + bytes([SHARE_S]) + n_s + y_s
        sock.sendall(m2)
        _, m3, rest = cls._read_message(sock, rest, (SHARE_R,))
        th = _hash(32, TH_LABEL + m1 + m2 + m3[:37])
        kc_r, kc_s, k_rs, k_sr = _keys(y, m3[5:37], th)
        if not _equal(m3[37:69], _hash(32, th, kc_r)):
            sock.sendall(HEAD + bytes([REJECT]))
            raise WrongKey("the new PC's key is another one")
        sock.sendall(HEAD + bytes([CONFIRM_S]) + _hash(32, th, kc_s))
        return cls(sock, k_sr, k_rs, bytes(rest))

    # -- records --
    def seal(self, data):
        """The records carrying data (the bytes to send), without sending them."""
        lib = sodium()
        out = bytearray()
        data = bytes(data)
        pos = 0
        while True:
            part = data[pos:pos + MAX_PLAIN]
            clen = len(part) + ABYTES
            length = clen.to_bytes(4, "big")
            c = ctypes.create_string_buffer(clen)
            lib.crypto_secretstream_xchacha20poly1305_push(self._push, c, None, part, len(part), length, 4,
                                                           TAG_MESSAGE)
            out += length + c.raw
            pos += len(part)
            if pos >= len(data):
                return bytes(out)

    def sendall(self, data):
        self.sock.sendall(self.seal(data))

    def _open_available(self):
        lib = sodium()
        while not self.broken:
            if not self._pull_ready:
                if len(self._raw) < HEADER_BYTES:
                    return
                lib.crypto_secretstream_xchacha20poly1305_init_pull(self._pull, bytes(self._raw[:HEADER_BYTES]),
                                                                    self._pull_key)
                del self._raw[:HEADER_BYTES]
                self._pull_ready = True
                continue
            if len(self._raw) < 4:
                return
            clen = int.from_bytes(self._raw[:4], "big")
            if clen < ABYTES or clen > MAX_PLAIN + ABYTES:
                self.broken = True
                raise Broken("record length %d out of bounds" % clen)
            if len(self._raw) < 4 + clen:
                return
            m = ctypes.create_string_buffer(max(clen - ABYTES, 1))
            mlen = ctypes.c_ulonglong()
            tag = ctypes.c_ubyte()
            if lib.crypto_secretstream_xchacha20poly1305_pull(
                    self._pull, m, ctypes.byref(mlen), ctypes.byref(tag), bytes(self._raw[4:4 + clen]), clen,
                    bytes(self._raw[:4]), 4) != 0 or tag.value != TAG_MESSAGE:
                self.broken = True
                raise Broken("a record failed its check")
            self._plain += m.raw[:mlen.value]
            del self._raw[:4 + clen]
        raise Broken("the channel is broken")

    def recv_exact(self, n, timeout=20.0):
        """Up to n opened bytes: fewer only where the connection closed or went quiet."""
        self.sock.settimeout(timeout)
        self._open_available()
        while len(self._plain) < n:
            try:
                got = self.sock.recv(65536)
            except socket.timeout:
                break
            if not got:
                if self._raw:
                    raise Broken("the connection closed inside a record")
                break
            self._raw += got
            self._open_available()
        data = bytes(self._plain[:n])
        del self._plain[:n]
        return data

    def close(self):
        self.sock.close()


def _echo_check(chan, count):
    blocks = [bytes((i * 7 + j) & 0xFF for j in range(256)) for i in range(count)]
    piece = bytes((j * 13 + 1) & 0xFF for j in range(51200))
    for b in blocks:
        chan.sendall(b)
    chan.sendall(piece)
    want = b"".join(blocks) + piece
    got = chan.recv_exact(len(want))
    return got == want


def main(argv):
    if len(argv) < 2 or argv[1] not in ("connect", "listen"):
        print(__doc__)
        return 2
    try:
        if argv[1] == "connect":
            host, port, key = argv[2], int(argv[3]), argv[4]
            count = int(argv[5]) if len(argv) > 5 else 3
            sock = socket.create_connection((host, port), timeout=30)
            chan = SecureSocket.connect_as_receiver(sock, key)
        else:
            port, key = int(argv[2]), argv[3]
            count = int(argv[4]) if len(argv) > 4 else 3
            server = socket.socket()
            server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            server.bind(("0.0.0.0", port))
            server.listen(1)
            server.settimeout(60)
            sock, _ = server.accept()
            sock.settimeout(30)
            chan = SecureSocket.accept_as_sender(sock, key)
        ok = _echo_check(chan, count)
        print("echo %s" % ("whole" if ok else "differs"), flush=True)
        chan.close()
        return 0 if ok else 1
    except WrongKey as e:
        print("wrong key: %s" % e, flush=True)
        return 3
    except Malformed as e:
        print("malformed: %s" % e, flush=True)
        return 4
    except Broken as e:
        print("broken: %s" % e, flush=True)
        return 5


if __name__ == "__main__":
    sys.exit(main(sys.argv))

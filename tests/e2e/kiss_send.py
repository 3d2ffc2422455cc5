#!/usr/bin/env python3
"""Puts monitor lines on a kisshub channel as a KISS client: each line «FROM>TO,DIGI1*,DIGI2:info»
becomes one AX.25 UI frame (a "*" marks its digipeater and those before it as having repeated the
frame). The frames are encoded here, independently of the station's own encoder, so a test also
checks that the two agree.

    kiss_send.py HOST PORT HUB_LOG LINE...

Returns once the hub's log shows the last frame arriving, so what follows in a test happens after.
"""
import socket
import sys
import time


def address(text, high, last):
    call, _, ssid = text.partition("-")
    if not call or len(call) > 6 or not (call.isalnum() and call.upper() == call):
        raise ValueError("not a call: " + text)
    out = bytes((ord(c) << 1) for c in call.ljust(6))
    return out + bytes([0x60 | (int(ssid or 0) << 1) | (0x80 if high else 0) | (1 if last else 0)])


def ui_frame(line):
    header, _, info = line.partition(":")
    source, _, rest = header.partition(">")
    parts = rest.split(",")
    dest, digis = parts[0], parts[1:]
    marked = max((i for i, d in enumerate(digis) if d.endswith("*")), default=-1)
    frame = address(dest, True, False) + address(source, False, not digis)
    for i, d in enumerate(digis):
        frame += address(d.rstrip("*"), i <= marked, i == len(digis) - 1)
    return frame + b"\x03\xf0" + info.encode("latin-1")


def kiss(frame):
    body = frame.replace(b"\xdb", b"\xdb\xdd").replace(b"\xc0", b"\xdb\xdc")
    return b"\xc0\x00" + body + b"\xc0"


def main():
    host, port, log, lines = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    with socket.create_connection((host, port)) as s:
        for line in lines:
            s.sendall(kiss(ui_frame(line)))
        # The hub logs each frame as its monitor line: wait for the last one (a line of this
        # client's, whatever the hub's client number).
        last = lines[-1]
        for _ in range(200):
            try:
                with open(log, encoding="latin-1") as f:
                    if any(l.rstrip("\n").endswith(" " + last) for l in f):
                        return 0
            except FileNotFoundError:
                pass
            time.sleep(0.05)
    print("kiss_send: the hub did not log " + last, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A simulated receiver for running QarnHH by hand.

Opens a pseudo-terminal, prints its path (give it to the program as
QARN_COM1), then sends data on it until Ctrl-C. What the program writes is
read and dropped.

  nmea_feeder.py                 its own drive: acquiring for four seconds,
                                 then a 3-D fix moving east through the
                                 demo's sample town at 25 knots, five
                                 satellites in view
  nmea_feeder.py CAPTURE         a capture of a real receiver (the files of
                                 ../shared/data/gps): NMEA sent one second
                                 of the capture per second, as the receiver
                                 sent it (a second ends where the time of a
                                 fix sentence changes), lines beginning with
                                 '#' left out; a binary capture (its '#'
                                 header lines left out) at 9600 baud's pace
  --speed X                      X times the capture's pace (default 1)
  --once                         end after one pass (default: start again)
  --sentences                    one write per sentence rather than one per
                                 second of data
"""
import argparse
import os
import select
import sys
import time
import tty

BINARY_BYTES_PER_SECOND = 960  # 9600 baud, 10 bits a byte


def sentence(body):
    s = 0
    for c in body:
        s ^= ord(c)
    return "$%s*%02X\r\n" % (body, s)


def ddmm(v, w):
    a = abs(v)
    d = int(a)
    return "%0*d%07.4f" % (w, d, (a - d) * 60)


def own_drive():
    """Seconds of the feeder's own drive, each a list of sentences, for ever."""
    lat, lon = 47.605, -122.345
    t = 0
    while True:
        status = 1 if t < 4 else 3
        lo = lon + 0.0002 * max(0, t - 4)
        yield [
            sentence("GPGSA,A,%d,02,05,07,09,12,,,,,,,,2.0,1.2,1.6" % status),
            sentence("GPRMC,120000,%s,%s,N,%s,W,25.0,90.0,121226,," % ("A" if status == 3 else "V", ddmm(lat, 2), ddmm(lo, 3))),
            sentence("GPGGA,120000,%s,N,%s,W,%d,05,1.2,30.0,M,-34.0,M,," % (ddmm(lat, 2), ddmm(lo, 3), 1 if status == 3 else 0)),
            sentence("GPGSV,2,1,05,02,45,090,40,05,30,180,30,07,60,010,45,09,20,270,35"),
            sentence("GPGSV,2,2,05,12,70,045,42"),
        ]
        t += 1


TIMED = ("RMC", "GGA", "GLL")


def fix_time(line):
    """The time field of a fix sentence (whole seconds), or None."""
    fields = line.split(",")
    kind = fields[0][3:6] if fields[0].startswith("$") else ""
    if kind not in TIMED:
        return None
    index = 5 if kind == "GLL" else 1
    if len(fields) <= index or not fields[index]:
        return None
    return fields[index].split(".")[0]


def nmea_seconds(data):
    """Splits an NMEA capture into seconds: lists of sentences as sent."""
    seconds, current, current_time = [], [], None
    for raw in data.splitlines(keepends=True):
        if raw.startswith(b"#") or not raw.strip():
            continue
        line = raw.decode("ascii", "replace")
        t = fix_time(line)
        if t is not None and current_time is not None and t != current_time and current:
            seconds.append(current)
            current = []
        if t is not None:
            current_time = t
        current.append(raw if raw.endswith(b"\r\n") else raw.rstrip(b"\r\n") + b"\r\n")
    if current:
        seconds.append(current)
    return seconds


def binary_seconds(data):
    """A binary capture without its '#' header lines, in one-second chunks."""
    while data.startswith(b"#"):
        end = data.find(b"\n")
        data = b"" if end < 0 else data[end + 1:]
    return [[data[i:i + BINARY_BYTES_PER_SECOND]] for i in range(0, len(data), BINARY_BYTES_PER_SECOND)]


def capture_seconds(path):
    with open(path, "rb") as f:
        data = f.read()
    body = b"\n".join(l for l in data.splitlines() if not l.startswith(b"#"))
    return nmea_seconds(data) if body.lstrip().startswith(b"$") else binary_seconds(data)


def main():
    parser = argparse.ArgumentParser(description="A simulated receiver on a pseudo-terminal.")
    parser.add_argument("capture", nargs="?", help="a receiver capture to replay (default: the feeder's own drive)")
    parser.add_argument("--speed", type=float, default=1.0, help="times the capture's pace (default 1)")
    parser.add_argument("--once", action="store_true", help="end after one pass of the capture")
    parser.add_argument("--sentences", action="store_true", help="one write per sentence")
    args = parser.parse_args()
    if args.speed <= 0:
        parser.error("--speed must be above 0")

    if args.capture:
        seconds = capture_seconds(args.capture)
        if not seconds:
            sys.exit("nmea_feeder: %s holds no data" % args.capture)

        def passes():
            while True:
                yield from seconds
                if args.once:
                    return
        source = passes()
    else:
        source = ([s.encode() for s in second] for second in own_drive())

    master, slave = os.openpty()
    tty.setraw(slave)
    print(os.ttyname(slave), flush=True)
    pause = 1.0 / args.speed
    try:
        for second in source:
            started = time.monotonic()
            writes = second if args.sentences else [b"".join(second)]
            for w in writes:
                try:
                    os.write(master, w)
                except OSError:
                    pass
            try:
                while True:  # drain what the program writes
                    r, _, _ = select.select([master], [], [], 0)
                    if not r:
                        break
                    os.read(master, 4096)
            except OSError:
                pass
            time.sleep(max(0.0, pause - (time.monotonic() - started)))
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

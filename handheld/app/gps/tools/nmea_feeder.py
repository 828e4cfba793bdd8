#!/usr/bin/env python3
# A simulated NMEA receiver for running QarnHH by hand: opens a
# pseudo-terminal, prints its path (give it to the program as QARN_COM1),
# then sends one second of sentences each second: acquiring for four
# seconds, then a 3-D fix moving east through the demo's sample town at 25
# knots, with five satellites in view. What the program writes is read and
# dropped. Ends with Ctrl-C.
import os, select, time, tty
master, slave = os.openpty()
tty.setraw(slave)
print(os.ttyname(slave), flush=True)
def sentence(body):
    s = 0
    for c in body: s ^= ord(c)
    return "$%s*%02X\r\n" % (body, s)
def ddmm(v, w):
    a = abs(v); d = int(a)
    return "%0*d%07.4f" % (w, d, (a - d) * 60)
lat, lon = 47.605, -122.345
t = 0
while True:
    status = 1 if t < 4 else 3
    lo = lon + 0.0002 * max(0, t - 4)
    out = sentence("GPGSA,A,%d,02,05,07,09,12,,,,,,,,2.0,1.2,1.6" % status)
    out += sentence("GPRMC,120000,%s,%s,N,%s,W,25.0,90.0,121226,," % ("A" if status == 3 else "V", ddmm(lat, 2), ddmm(lo, 3)))
    out += sentence("GPGGA,120000,%s,N,%s,W,%d,05,1.2,30.0,M,-34.0,M,," % (ddmm(lat, 2), ddmm(lo, 3), 1 if status == 3 else 0))
    out += sentence("GPGSV,2,1,05,02,45,090,40,05,30,180,30,07,60,010,45,09,20,270,35")
    out += sentence("GPGSV,2,2,05,12,70,045,42")
    try:
        os.write(master, out.encode())
        while True:  # drain what the program writes
            r, _, _ = select.select([master], [], [], 0)
            if not r: break
            os.read(master, 4096)
    except OSError:
        pass
    t += 1
    time.sleep(1)

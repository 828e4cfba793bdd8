#!/usr/bin/env python3
"""Reads a 'VMap' handheld database: the database container, the FESO tile
stream its records hold, and every vector record of the stream's section 4,
written from the formats (not from the C++ code), and checks it.

    read_vmap.py FILE.pdb [--recording REC.json] [--inside X1,Y1,X2,Y2;...]
                          [--expect-group NAME1,NAME2,NAME3] [--summary]

Without options it decodes everything and fails on any damage. With a
recording (the primitives a recording serializer received from the same
cut, written by the test) every record must match its piece and every
feature a primitive of it. With --inside every record must lie within one of
the rectangles. Exit status 0 when all holds; the reasons otherwise.
"""
import functools
import json
import math
import struct
import sys


class Damaged(Exception):
    pass


class Reader:
    def __init__(self, data, at=0, end=None):
        self.data = data
        self.at = at
        self.end = len(data) if end is None else end

    def take(self, n):
        if n < 0 or self.at + n > self.end:
            raise Damaged("short read of %d at %d (end %d)" % (n, self.at, self.end))
        b = self.data[self.at:self.at + n]
        self.at += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack(">H", self.take(2))[0]

    def u24(self):
        b = self.take(3)
        return b[0] << 16 | b[1] << 8 | b[2]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def text(self):
        return self.take(self.u8()).decode("latin-1")


# --- The handheld database container -------------------------------------------

def read_database(data):
    r = Reader(data)
    name = r.take(32).split(b"\0")[0].decode("latin-1")
    attributes, version = r.u16(), r.u16()
    r.u32(), r.u32(), r.u32()  # creation, modification, backup
    r.u32(), r.u32(), r.u32()  # modification number, app info, sort info
    dbtype, creator = r.take(4), r.take(4)
    r.u32(), r.u32()  # seed, next list
    count = r.u16()
    offsets = []
    for i in range(count):
        offset, attr, uid = r.u32(), r.u8(), r.u24()
        if uid != i:
            raise Damaged("record %d has unique id %d" % (i, uid))
        offsets.append(offset)
    if r.u16() != 0:
        raise Damaged("no gap after the record list")
    records = []
    for i, o in enumerate(offsets):
        end = offsets[i + 1] if i + 1 < count else len(data)
        if not o <= end <= len(data):
            raise Damaged("record %d outside the file" % i)
        records.append(data[o:end])
    return {"name": name, "attributes": attributes, "version": version, "type": dbtype,
            "creator": creator, "records": records}


# --- The FESO tile stream --------------------------------------------------------

def read_feso(s):
    r = Reader(s)
    header_length, version, magic, sections = r.u32(), r.u32(), r.u32(), r.u32()
    offsets = [r.u32() for _ in range(10)]
    data_length = r.u32()
    if s[8:12] != b"OSEF" or magic != 0x4F534546:
        raise Damaged("no FESO magic")
    if version != 0x00020001 or header_length != 60 + data_length or sections > 10:
        raise Damaged("bad FESO header")
    header_data = r.take(data_length)
    entries = []
    for k in range(sections):
        sr = Reader(s, offsets[k])
        key, mask, count, is_sorted, kind = sr.u32(), sr.u32(), sr.u32(), sr.u8(), sr.u8()
        if kind != 2:
            raise Damaged("section %d: entries of kind %d" % (key, kind))
        last = None
        for _ in range(count):
            e = {"key": key}
            record_at, record_length, rtype, zero = sr.u32(), sr.u16(), sr.u8(), sr.u8()
            e["left"], e["top"], e["right"], e["bottom"] = sr.u32(), sr.u32(), sr.u32(), sr.u32()
            e["tag"], e["level"], e["detail"] = sr.u16(), sr.u8(), sr.u8()
            if rtype != 3 or zero != 0:
                raise Damaged("entry of record type %d" % rtype)
            if not mask & (1 << (e["level"] % 32)):
                raise Damaged("level %d missing from the section's mask" % e["level"])
            if is_sorted and last is not None and (e["top"], e["left"]) < last:
                raise Damaged("section %d not sorted" % key)
            last = (e["top"], e["left"])
            g = Reader(s, record_at, record_at + record_length)
            first_row, last_row, first_col, last_col = g.u8(), g.u8(), g.u8(), g.u8()
            cells, cell_type, cell_size, one, zero2 = g.u16(), g.u8(), g.u8(), g.u8(), g.u8()
            cells_at, data_at, data_len = g.u32(), g.u32(), g.u32()
            names, storage, names_len = g.u8(), g.u8(), g.u16()
            if (cell_type, cell_size, storage, names) != (6, 4, 3, 0):
                raise Damaged("unexpected grid record")
            if cells != (last_row - first_row + 1) * (last_col - first_col + 1):
                raise Damaged("cell count")
            if data_at + data_len > len(s):
                raise Damaged("data past the stream")
            cr = Reader(s, cells_at)
            e["cells"] = [cr.u32() for _ in range(cells)]
            e["rows"], e["columns"] = last_row + 1, last_col + 1
            e["data"] = (data_at, data_len)
            entries.append(e)
    return header_data, entries


# --- Vector records ----------------------------------------------------------------

def read_feature(r):
    f = {"kind": r.u8(), "colour": r.u8(), "weight": r.u8()}
    f["names"] = [r.text() for _ in range(r.u8())]
    kind = f["kind"]
    if kind in (3, 10):
        n = r.u16()
        f["second"], f["flags"], f["road"] = r.u8(), r.u32(), r.u8()
        f["points"] = [(r.u8(), r.u8()) for _ in range(n)]
        if f["flags"] & 0x8000:
            f["label"] = r.text()
        if f["flags"] & 0x1000:
            if kind == 3:
                f["addresses"] = [[r.u16() for _ in range(4)]]
            else:
                parts = r.u8()
                f["addresses"] = [[r.u16() for _ in range(4)] for _ in range(parts)]
                f["starts"] = [r.u8() for _ in range(parts)]
        elif kind == 10:
            raise Damaged("a joined line without its parts")
    elif kind == 4:
        n = r.u16()
        f["second"], f["flags"] = r.u8(), r.u16()
        f["points"] = [(r.u8(), r.u8()) for _ in range(n)]
    elif kind in (1, 2, 5):
        f["points"] = [(r.u8(), r.u8())]
        f["flags"] = r.u16()
        if f["flags"] & 1:
            f["extra"] = r.u16()
    else:
        raise Damaged("feature of kind %d" % kind)
    return f


def read_record(s, at, length):
    r = Reader(s, at, at + length)
    rec = {}
    rec["y1"], rec["x1"], rec["y2"], rec["x2"] = r.u32(), r.u32(), r.u32(), r.u32()
    rec["level"], rec["row"], rec["column"] = r.u8(), r.u32(), r.u32()
    rec["version"], rec["size"] = r.u16(), r.u32()
    rec["xstep"], rec["ystep"], rec["shift"] = r.u32(), r.u32(), r.u16()
    rec["background"], rec["flags"] = r.u8(), r.u16()
    if r.u32() != 0:
        raise Damaged("bytes 44-47 are not zero")
    if rec["size"] != length:
        raise Damaged("size %d, record %d bytes" % (rec["size"], length))
    groups = [{"count": r.u16(), "offset": r.u32()} for _ in range(r.u16())]
    for g in groups:
        g["names"] = [r.text(), r.text(), r.text()]
    for i, g in enumerate(groups):
        if g["offset"] != r.at - at:
            raise Damaged("group %d's features at %d, expected %d" % (i, g["offset"], r.at - at))
        g["features"] = [read_feature(r) for _ in range(g["count"])]
    if r.at != at + length:
        raise Damaged("features end at %d of %d" % (r.at - at, length))
    rec["groups"] = groups
    return rec


def read_vmap(path):
    data = open(path, "rb").read()
    db = read_database(data)
    if db["type"] != b"VMap" or db["creator"] != b"ZTAP":
        raise Damaged("type %r creator %r" % (db["type"], db["creator"]))
    for i, rec in enumerate(db["records"][:-1]):
        if len(rec) != 64000:
            raise Damaged("record %d of %d bytes before the last" % (i, len(rec)))
    stream = b"".join(db["records"])
    _, entries = read_feso(stream)
    vector = sorted((e for e in entries if e["key"] == 4), key=lambda e: e["data"][0])
    records = []
    for e in vector:
        if e["cells"] != [0]:
            raise Damaged("a vector entry's cell is not 0")
        rec = read_record(stream, *e["data"])
        rec["entry"] = e
        records.append(rec)
    rasters = [e for e in entries if e["key"] == 8]
    return db, records, rasters


# --- What the serializer derives from a primitive --------------------------------------

DEPTHS = (2, 5, 9, 16, 22, 28, 32)


def depth(code):
    for d in DEPTHS:
        if code & ((1 << (32 - d)) - 1) == 0:
            return d
    return 32


def in_family(code, family):
    if code == family:
        return True
    d = depth(family)
    return d < depth(code) and (code >> (32 - d)) << (32 - d) == family


def kind_word(code):
    if in_family(code, 0x40000000):
        return 513
    if any(in_family(code, f) for f in (0x08813830, 0x11830800, 0x11831420)):
        return 257
    if any(in_family(code, f) for f in (0x11020C00, 0x11040000, 0x11840000, 0x11830800, 0x08813820)):
        return 5
    return 0


def style_word(code):
    fam = lambda *fs: any(in_family(code, f) for f in fs)
    if fam(0x08812C00, 0x08814C00):
        base = 16
    elif fam(0x08810400, 0x08810800, 0x08814400) or code == 0x08812410:
        base = 32
    elif fam(0x08813400, 0x08812800):
        base = 64
    elif fam(0x08812400, 0x08815000):
        base = 128
    elif code == 0x60000217:
        base = 4096
    else:
        base = 16
    for f, bit in ((0x08813800, 0x08), (0x08813C00, 0x02), (0x08814000, 0x04), (0x08814800, 0x0100)):
        if in_family(code, f):
            return base | bit
    return base


def handheld_palette():
    p = []
    for i in range(215):
        p.append((255 - ((i // 18) % 6) * 51, 255 - (i % 6) * 51,
                  255 - 51 * (3 * (i // 108) + ((i % 108) // 6) % 3)))
    for i in range(215, 225):
        v = (i - 215) * 255 // 10
        p.append((v, v, v))
    return p


PALETTE = handheld_palette()


@functools.lru_cache(maxsize=None)
def colour_index(rgb):
    r, g, b = (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255
    best, index = 9999999, 0
    for i, (pr, pg, pb) in enumerate(PALETTE):
        d = (b - pb) ** 2 + (g - pg) ** 2 + (r - pr) ** 2
        if d < best:
            best, index = d, i
    return index


def largest_shift(w, h, level):
    shift = max(level - 1, 0)
    while shift > 0 and ((w << shift) > 0xFFFFFFFF or (h << shift) > 0xFFFFFFFF):
        shift -= 1
    return shift


# --- Checks -------------------------------------------------------------------------------

def to_grid(piece, p):
    x1, y1, x2, y2 = piece
    gx = (p[0] - x1) * 255.0 / (x2 - x1) if x2 > x1 else 0.0
    gy = (p[1] - y1) * 255.0 / (y2 - y1) if y2 > y1 else 0.0
    return gx, gy


def near_segment(q, a, b):
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    d2 = dx * dx + dy * dy
    t = 0.0 if d2 == 0 else max(0.0, min(1.0, ((q[0] - ax) * dx + (q[1] - ay) * dy) / d2))
    return math.hypot(q[0] - ax - t * dx, q[1] - ay - t * dy)


def near_path(q, pts, closed):
    if len(pts) == 1:
        return math.hypot(q[0] - pts[0][0], q[1] - pts[0][1])
    segs = list(zip(pts, pts[1:])) + ([(pts[-1], pts[0])] if closed else [])
    return min(near_segment(q, a, b) for a, b in segs)


TOLERANCE = 0.75  # grid steps: a rounded point lies within half a step each way


def first_name(names):
    return names[0] if names else ""


def check_record(rec, piece, problems):
    where = "piece %d/%d/%d" % (rec["level"], rec["row"], rec["column"])
    x1, y1, x2, y2 = piece["rect"]
    if (rec["x1"], rec["y1"], rec["x2"], rec["y2"]) != (x1, y1, x2, y2):
        problems.append("%s: rectangle differs" % where)
    if (rec["level"], rec["row"], rec["column"]) != (piece["level"] & 255, piece["row"], piece["column"]):
        problems.append("%s: level, row or column differ" % where)
    if rec["version"] not in (200, 300):
        problems.append("%s: version %d" % (where, rec["version"]))
    shift = largest_shift(x2 - x1, y2 - y1, piece["level"])
    if (rec["shift"], rec["xstep"], rec["ystep"]) != (shift, ((x2 - x1) << shift) // 255, ((y2 - y1) << shift) // 255):
        problems.append("%s: steps" % where)
    if rec["groups"][0]["names"] != ["", "", ""]:
        problems.append("%s: the piece group has names" % where)
    rect = piece["rect"]
    # Each primitive on the piece's grid (unrounded), with its box there.
    prims = []
    for p in piece["prims"]:
        g = [to_grid(rect, pt) for pt in p["points"]]
        box = (min(q[0] for q in g) - TOLERANCE, min(q[1] for q in g) - TOLERANCE,
               max(q[0] for q in g) + TOLERANCE, max(q[1] for q in g) + TOLERANCE)
        prims.append(dict(p, grid=g, box=box))

    def on(p, pts, closed, edges_free):
        # The points (those on the piece's edges aside, for a clipped area)
        # lie within the primitive's box, then on its path.
        inner = [q for q in pts if not (edges_free and (q[0] in (0, 255) or q[1] in (0, 255)))]
        if not inner:
            return True
        box = p["box"]
        if (min(q[0] for q in inner) < box[0] or max(q[0] for q in inner) > box[2] or
                min(q[1] for q in inner) < box[1] or max(q[1] for q in inner) > box[3]):
            return False
        return all(near_path(q, p["grid"], closed) <= TOLERANCE for q in inner)

    lines = {}
    for p in prims:
        if p["kind"] == 3:
            lines.setdefault(first_name(p["names"]), []).append(p)
    for g in rec["groups"]:
        for f in g["features"]:
            k = f["kind"]
            if k in (3, 10):
                # A joined line's parts may come from several primitives;
                # any other line comes from one.
                cands = lines.get(first_name(f["names"]), [])
                colours = {colour_index(p["c21"]) for p in cands}
                if k == 3:
                    placed = any(on(p, f["points"], False, False) for p in cands)
                else:
                    placed = all(any(on(p, [q], False, False) for p in cands) for q in f["points"])
                ok = bool(cands) and f["colour"] in colours and placed
                if not ok:
                    problems.append("%s: line %r matches no line it was given" % (where, f["names"]))
            elif k == 4:
                cands = [p for p in prims if p["kind"] == 4 and kind_word(p["class"]) == f["flags"] & ~2
                         and colour_index(p["c21"]) == f["colour"] and p["names"][:len(f["names"])] == f["names"]]
                if not any(on(p, f["points"], True, True) for p in cands):
                    problems.append("%s: area %r matches no area it was given" % (where, f["names"]))
            else:
                cands = [p for p in prims if p["kind"] == k and (p["names"] or [p["label"]])[:1] == f["names"][:1]
                         and style_word(p["class"]) == f["flags"]]
                if not any(on(p, f["points"], False, False) for p in cands):
                    problems.append("%s: text %r matches no text it was given" % (where, f["names"]))
    # Every lone text or point inside the piece is written.
    written = {(first_name(f["names"]), f["points"][0]) for g in rec["groups"] for f in g["features"]
               if f["kind"] in (1, 2, 5)}
    for p in prims:
        if p["kind"] in (1, 2, 5) and p["call"] in ("single", "open"):
            px, py = p["points"][0]
            if x1 <= px <= x2 and y1 <= py <= y2:
                gx, gy = p["grid"][0]
                key = (first_name(p["names"] or [p["label"]]), (int(gx + 0.5), int(gy + 0.5)))
                if key not in written:
                    problems.append("%s: text %r at %r was left out" % (where, key[0], key[1]))


def main(argv):
    path = argv[1]
    recording = inside = expect = None
    summary = False
    i = 2
    while i < len(argv):
        if argv[i] == "--recording":
            recording = json.load(open(argv[i + 1]))
            i += 2
        elif argv[i] == "--inside":
            inside = [tuple(int(v) for v in r.split(",")) for r in argv[i + 1].split(";") if r]
            i += 2
        elif argv[i] == "--expect-group":
            expect = argv[i + 1].split(",")
            i += 2
        elif argv[i] == "--summary":
            summary = True
            i += 1
        else:
            raise SystemExit("unknown option " + argv[i])
    try:
        db, records, rasters = read_vmap(path)
    except Damaged as e:
        print("damaged: %s" % e)
        return 1
    problems = []
    if recording is not None:
        pieces = recording["pieces"]
        if len(pieces) != len(records):
            problems.append("%d records for %d committed pieces" % (len(records), len(pieces)))
        for rec, piece in zip(records, pieces):
            check_record(rec, piece, problems)
    if inside is not None:
        for rec in records:
            if not any(a <= rec["x1"] and b <= rec["y1"] and rec["x2"] <= c and rec["y2"] <= d
                       for a, b, c, d in inside):
                problems.append("record %08X,%08X,%08X,%08X outside every area" %
                                (rec["x1"], rec["y1"], rec["x2"], rec["y2"]))
    if expect is not None:
        if not any(g["names"] == expect for rec in records for g in rec["groups"]):
            problems.append("no group named %r" % (expect,))
    if summary or problems:
        kinds = {}
        for rec in records:
            for g in rec["groups"]:
                for f in g["features"]:
                    kinds[f["kind"]] = kinds.get(f["kind"], 0) + 1
        groups = sorted({tuple(g["names"]) for rec in records for g in rec["groups"][1:]})
        print("%s: %d records, %d rasters, features by kind %s, groups %s" %
              (db["name"], len(records), len(rasters), dict(sorted(kinds.items())), groups[:8]))
    for p in problems[:30]:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

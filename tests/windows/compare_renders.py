#!/usr/bin/env python3
"""Compares a run recorded by the Windows test host with the Linux host's record of the same
run (tests/host/RenderRecord.h: little-endian ints, doubles and floats, UTF-8 names ending in
a zero byte). Rate, block sizes, settings and input must be the same; the outputs may differ by
at most MAX_DIFFERENCE per sample, because the two builds use different maths libraries.
Usage: compare_renders.py WINDOWS_RECORD LINUX_RECORD MAX_DIFFERENCE"""

import math
import struct
import sys

MAGIC = 0x52526E51


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.pos)
        self.pos += struct.calcsize("<" + fmt)
        return values

    def string(self):
        end = self.data.index(b"\0", self.pos)
        text = self.data[self.pos:end].decode("utf-8")
        self.pos = end + 1
        return text


def read_record(path):
    with open(path, "rb") as f:
        r = Reader(f.read())
    magic, = r.take("i")
    if magic != MAGIC:
        sys.exit(f"{path}: not a render record")
    rate, = r.take("d")
    max_block, channels, blocks = r.take("iii")
    sizes = list(r.take(f"{blocks}i"))
    count, = r.take("i")
    settings = []
    for _ in range(count):
        block, = r.take("i")
        name = r.string()
        value, = r.take("f")
        settings.append((block, name, value))
    samples = sum(sizes)
    input_ = [r.take(f"{samples}f") for _ in range(channels)]
    output = [r.take(f"{samples}f") for _ in range(channels)]
    return {"rate": rate, "max block": max_block, "channels": channels, "block sizes": sizes,
            "settings": settings, "input": input_, "output": output}


windows, linux = read_record(sys.argv[1]), read_record(sys.argv[2])
bound = float(sys.argv[3])

for key in ("rate", "max block", "channels", "block sizes", "settings", "input"):
    if windows[key] != linux[key]:
        sys.exit(f"The runs differ in their {key}; they are not the same run")

largest, where = 0.0, None
for c, (w, l) in enumerate(zip(windows["output"], linux["output"])):
    for i, (a, b) in enumerate(zip(w, l)):
        if math.isnan(a) or math.isnan(b) or math.isinf(a) or math.isinf(b):
            sys.exit(f"Channel {c} sample {i} is not a finite number ({a}, {b})")
        if abs(a - b) > largest:
            largest, where = abs(a - b), (c, i)

samples = len(windows["output"][0]) * windows["channels"]
identical = sum(1 for w, l in zip(windows["output"], linux["output"]) for a, b in zip(w, l) if a == b)
print(f"{samples} output samples, {identical} bit-identical; largest difference {largest:.3g}"
      + (f" ({20 * math.log10(largest):.1f} dBFS) at channel {where[0]} sample {where[1]}" if where else "")
      + f"; allowed {bound:.3g}")
sys.exit(0 if largest <= bound else 1)

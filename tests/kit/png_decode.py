#!/usr/bin/env python3
"""Independent reader for the test suite: decodes an 8-bit RGB PNG with Python's zlib.

Usage: png_decode.py FILE.png OUT.rgb
Checks the signature, every chunk CRC, IHDR, and the zlib stream (zlib checks the Adler-32),
undoes filter type 0 and writes the raw RGB rows to OUT.rgb. Prints "WIDTHxHEIGHT" on success;
exits 1 with the reason on standard error otherwise.
"""
import struct
import sys
import zlib


def fail(message):
    sys.stderr.write(message + "\n")
    sys.exit(1)


def main():
    data = open(sys.argv[1], "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("bad signature")
    pos, chunks = 8, []
    while pos < len(data):
        if pos + 12 > len(data):
            fail("truncated chunk at %d" % pos)
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail("bad CRC in %s" % kind.decode("latin-1"))
        chunks.append((kind, body))
        pos += 12 + length
    kinds = [kind for kind, _ in chunks]
    if kinds[0] != b"IHDR" or kinds[-1] != b"IEND" or b"IDAT" not in kinds:
        fail("bad chunk order %r" % kinds)
    width, height, depth, colour, method, filt, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if (depth, colour, method, filt, interlace) != (8, 2, 0, 0, 0):
        fail("unsupported IHDR")
    stream = zlib.decompressobj()
    raw = stream.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    if not stream.eof or stream.unused_data:
        fail("zlib stream not properly ended")
    row = width * 3 + 1
    if len(raw) != row * height:
        fail("image data is %d bytes, expected %d" % (len(raw), row * height))
    out = bytearray()
    for y in range(height):
        if raw[y * row] != 0:
            fail("row %d uses filter %d" % (y, raw[y * row]))
        out += raw[y * row + 1:(y + 1) * row]
    open(sys.argv[2], "wb").write(out)
    print("%dx%d" % (width, height))


main()

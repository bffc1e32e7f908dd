#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora under tests/fuzz/corpus/: a few of the game's own
generated files (taken from a build folder's cg/ and dat/), the test fixtures of broken
files, and small hand-made files that reach the corners of each reader. Run it again after
a deliberate change of the readers: `tests/fuzz/make_seeds.py build`. Cases the fuzzer
found are kept beside these under names of their own (found-*) and are never rewritten."""
import os
import shutil
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"))
corpus = os.path.join(here, "corpus")
fixtures = os.path.join(root, "tests", "fixtures")


def put(target, name, data):
    os.makedirs(os.path.join(corpus, target), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(corpus, target, name), "wb") as f:
        f.write(data)


def copy(target, name, path):
    with open(path, "rb") as f:
        put(target, name, f.read())


def lines(*values, end="\r\n"):
    return "".join(str(v) + end for v in values)


# ---- my.dat and name.dat
full = [11, -12, "ロビン 2", 4, 5, 600, 6, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 1, 0, 1, 21, 22,
        23, 2147483647]
cp932 = lambda s: s.encode("cp932")
copy("records_fuzz", "game-my.dat", os.path.join(build, "dat", "my.dat"))
put("records_fuzz", "full", cp932(lines(*full)))
put("records_fuzz", "lf-only", cp932(lines(*full, end="\n")))
put("records_fuzz", "cr-only", cp932(lines(*full, end="\r")))
put("records_fuzz", "eof-mark", b"3\r\n4\x1a5\r\n")
put("records_fuzz", "empty-before-name", b"1\r\n2\r\n\r\nx\r\n4\r\n")
put("records_fuzz", "two-numbers", b"7 99\r\n8\r\nx\r\n")
put("records_fuzz", "signs-and-blanks", b"  \t 42\r\n-5\r\n\r\n+6\r\n-2147483648\r\n")
put("records_fuzz", "too-large", b"99999999999\r\n")
put("records_fuzz", "broken-number", b"5\r\n6\r\nname\r\nabc\r\n7\r\n")
put("records_fuzz", "bad-cp932-name", b"1\r\n2\r\n\x81\xff\x82\r\n3\r\n")
put("records_fuzz", "long-word", b"1" * 40 + b"\r\n")

copy("names_fuzz", "game-name.dat", os.path.join(build, "dat", "name.dat"))
put("names_fuzz", "300-lines", "".join("n%d\r\n" % i for i in range(300)))
put("names_fuzz", "mixed-ends", b"a\rb\nc\r\n\r\nd\x1ae\r\n")
put("names_fuzz", "japanese", cp932(lines("テオン", "ロビン", "アルマ")))
put("names_fuzz", "bad-cp932", b"\x81\r\n\xa0\xfd\r\n\x82")


# ---- BMP
def bmp(width, height, bpp, pixels, palette=b"", header=40, compression=0, masks=b"",
        colours_used=0):
    if header == 12:
        info = struct.pack("<IhhHH", 12, width, height, 1, bpp)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bpp, compression,
                           len(pixels), 3780, 3780, colours_used, 0)
        info += masks[: max(0, header - 40)]
        info += b"\0" * (header - len(info))
        if header == 40:
            info += masks
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + \
        pixels


grey2 = b"\0\0\0\0" + b"\xff\xff\xff\0"
pal16 = b"".join(bytes((i * 16, 255 - i * 16, i * 8, 0)) for i in range(16))
pal256 = b"".join(bytes((i, i, 255 - i, 0)) for i in range(256))
for name in ("e0.bmp", "ea.bmp", "my.bmp"):
    copy("bmp_fuzz", "game-" + name, os.path.join(build, "cg", name))
for name in ("good.bmp", "garbage.bmp", "truncated.bmp"):
    copy("bmp_fuzz", "fixture-" + name, os.path.join(fixtures, "images", name))
put("bmp_fuzz", "1bit", bmp(9, 3, 1, b"\xaa\x80\0\0" * 3, grey2))
put("bmp_fuzz", "4bit", bmp(5, 2, 4, b"\x01\x23\x40\0" * 2, pal16))
put("bmp_fuzz", "8bit-short-palette", bmp(3, 2, 8, b"\x00\x01\x05\0" * 2, pal256[:8]))
put("bmp_fuzz", "8bit-colours-used", bmp(3, 2, 8, b"\x00\x01\x02\0" * 2, pal256[:12],
                                         colours_used=3))
put("bmp_fuzz", "16bit-555", bmp(2, 2, 16, b"\x1f\x00\xe0\x03" * 2))
put("bmp_fuzz", "16bit-565-fields", bmp(2, 2, 16, b"\x1f\x00\xe0\x07" * 2, compression=3,
                                        masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)))
put("bmp_fuzz", "24bit-top-down", bmp(2, -2, 24, b"\x10\x20\x30\x40\x50\x60\0\0" * 2))
put("bmp_fuzz", "32bit", bmp(2, 1, 32, b"\x01\x02\x03\x04\x05\x06\x07\x08"))
put("bmp_fuzz", "32bit-v5-fields", bmp(1, 1, 32, b"\x01\x02\x03\x04", header=124,
                                       compression=3,
                                       masks=struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF,
                                                         0xFF000000)))
put("bmp_fuzz", "os2-core-8bit", bmp(2, 2, 8, b"\x00\x01\0\0" * 2, b"\0\0\0\xff\xff\xff",
                                     header=12))

# ---- JPEG
for name in ("r2.jpg", "10.jpg"):
    copy("jpeg_fuzz", "game-" + name, os.path.join(build, "cg", name))
for name in ("good.jpg", "grey.jpg", "progressive.jpg", "cmyk.jpg", "truncated.jpg",
             "garbage.jpg"):
    copy("jpeg_fuzz", "fixture-" + name, os.path.join(fixtures, "images", name))


# ---- WAV
def wav(channels, rate, bits, frames, tag=1, extra=b"", pad_odd=False, extensible=False):
    align = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 0xFFFE if extensible else tag, channels, rate, rate * align,
                      align, bits)
    if extensible:
        fmt += struct.pack("<HHI", 22, bits, 3) + struct.pack("<H", tag) + b"\0" * 14
    data = frames
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra + b"data" + \
        struct.pack("<I", len(data)) + data + (b"\0" if pad_odd and len(data) & 1 else b"")
    return b"RIFF" + struct.pack("<I", len(body)) + body


for name in ("sel.wav", "2.wav"):
    copy("wave_fuzz", "game-" + name, os.path.join(build, "dat", name))
copy("wave_fuzz", "fixture-truncated.wav", os.path.join(fixtures, "audio", "truncated.wav"))
put("wave_fuzz", "8bit-mono-22050", wav(1, 22050, 8, bytes(range(0, 256, 8))))
put("wave_fuzz", "16bit-stereo-48000", wav(2, 48000, 16, struct.pack("<8h", 1, -1, 300, -300,
                                                                   32767, -32768, 0, 5)))
put("wave_fuzz", "extensible", wav(1, 44100, 16, struct.pack("<4h", 1, 2, 3, 4),
                                   extensible=True))
put("wave_fuzz", "odd-chunk-before-data", wav(1, 11025, 8, b"\x80\x90\x70",
                                              extra=b"LIST\x03\0\0\0abc\0", pad_odd=True))


# ---- MIDI
def var_len(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, 0x80 | (v & 0x7F))
        v >>= 7
    return bytes(out)


def smf(tracks, fmt=None, division=480):
    fmt = (0 if len(tracks) == 1 else 1) if fmt is None else fmt
    out = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division)
    for t in tracks:
        out += b"MTrk" + struct.pack(">I", len(t)) + t
    return out


end = b"\x00\xff\x2f\x00"
tempo = b"\x00\xff\x51\x03\x07\xa1\x20"
notes = b"\x00\xc0\x05\x00\x90\x3c\x64\x60\x40\x64\x60\x80\x3c\x00\x00\x40\x00"  # running status
for name in ("hito.mid", "end.mid"):
    copy("midi_fuzz", "game-" + name, os.path.join(build, "dat", name))
copy("midi_fuzz", "fixture-garbage.mid", os.path.join(fixtures, "audio", "garbage.mid"))
put("midi_fuzz", "format0-running-status", smf([tempo + notes + end]))
put("midi_fuzz", "format1-two-tracks", smf([tempo + end, notes + b"\x81\x00\xb0\x07\x40" + end]))
put("midi_fuzz", "sysex-and-text", smf([b"\x00\xf0\x05\x7e\x7f\x09\x01\xf7" +
                                        b"\x00\xff\x01\x04text" + notes + end]))
put("midi_fuzz", "no-end-of-track", smf([tempo + notes]))
put("midi_fuzz", "long-delta", smf([var_len(0x0FFFFFFF) + b"\x90\x3c\x64" + end]))
put("midi_fuzz", "empty-track", smf([b""]))
put("midi_fuzz", "end-at-once", smf([end]))
put("midi_fuzz", "format2", smf([notes + end, tempo + end], fmt=2, division=96))

# ---- headless scripts
for name in ("run.txt",):
    copy("script_fuzz", "scenario-" + name, os.path.join(fixtures, "scenario", name))
put("script_fuzz", "every-command",
    "# every command once\nanswer yes 2\ntick\ndown Enter\nup Enter\ndown 13\nup 13\n"
    "press 10 20 right\npress 5 5 middle\nclick 300 300\nmove 1 2\nanswer no\nanswer ok 1\n"
    "tick 3\ndump -\nshot x.png\n\nclose\ntick\n")
put("script_fuzz", "refused-lines", "tick x\n")
put("script_fuzz", "refused-set", "tick\nset my.stage 3\nset my.nothing 1\n")
put("script_fuzz", "refused-set-value", "set globals.combo x12\n")
put("script_fuzz", "keys-and-crlf", "down Left\r\ndown Up\r\ndown Right\r\ndown Down\r\n"
    "down C\r\ndown X\r\ndown Z\r\ndown Space\r\ntick 2\r\nup Space\r\n")

# ---- replays (the stored recordings, and small hand-made ones)
copy("replay_fuzz", "fixture-clear.v6r", os.path.join(fixtures, "replay", "clear.v6r"))
put("replay_fuzz", "tiny",
    "valkana6 replay\nversion 1\nseed 7\nscore 0\nrecords ok\nmy name =cat%25\nevents\n"
    "0 clock 51\n0 tick\n1 down 13\n1 up 13\n1 box =a%0Db\n1 reply yes\n1 close\nend 7\n")
put("replay_fuzz", "other-version", "valkana6 replay\nversion 2\n")

# ---- the window's settings file
put("settings_fuzz", "plain", "scale=2\nfullscreen=0\n")
put("settings_fuzz", "comments-crlf", "# mine\r\nscale = 3\r\nfullscreen=1\r\nnext=thing\r\n")
put("settings_fuzz", "broken", "scale=9\n")

# ---- soundfonts (small hand-made ones: a piano and a drum kit on one instrument whose global
# zone is followed by one zone over keys 40..90, its looped sample of 100 points)


def riff_chunk(cid, data):
    return cid + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def riff_list(kind, body):
    return riff_chunk(b"LIST", kind + body)


def sf2(presets):
    def name(n):
        return n.encode().ljust(20, b"\0")

    info = riff_list(b"INFO", riff_chunk(b"ifil", struct.pack("<HH", 2, 1)) +
                     riff_chunk(b"INAM", b"seed\0\0"))
    smpl = b"".join(struct.pack("<h", 300 * ((i % 20) - 10)) for i in range(100))
    phdr = b"".join(name("p%d" % i) + struct.pack("<HHHIII", prog, bank, i, 0, 0, 0)
                    for i, (bank, prog) in enumerate(presets))
    phdr += name("EOP") + struct.pack("<HHHIII", 0, 0, len(presets), 0, 0, 0)
    pbag = b"".join(struct.pack("<HH", i, 0) for i in range(len(presets) + 1))
    pgen = b"".join(struct.pack("<HH", 41, 0) for _ in presets) + b"\0" * 4
    inst = name("i0") + struct.pack("<H", 0) + name("EOI") + struct.pack("<H", 2)
    ibag = struct.pack("<HHHHHH", 0, 0, 1, 0, 3, 0)
    igen = (struct.pack("<Hh", 48, 10) + struct.pack("<HBB", 43, 40, 90) +
            struct.pack("<HH", 53, 0) + b"\0" * 4)
    shdr = (name("s0") + struct.pack("<IIIIIBbHH", 0, 50, 10, 40, 44100, 60, 0, 0, 1) +
            name("EOS") + b"\0" * 26)
    tables = b"".join(riff_chunk(cid, data) for cid, data in [
        (b"phdr", phdr), (b"pbag", pbag), (b"pmod", b"\0" * 10), (b"pgen", pgen),
        (b"inst", inst), (b"ibag", ibag), (b"imod", b"\0" * 10), (b"igen", igen),
        (b"shdr", shdr)])
    body = (b"sfbk" + info + riff_list(b"sdta", riff_chunk(b"smpl", smpl)) +
            riff_list(b"pdta", tables))
    return b"RIFF" + struct.pack("<I", len(body)) + body


put("soundfont_fuzz", "piano-and-drums.sf2", sf2([(0, 0), (128, 0)]))
put("soundfont_fuzz", "piano.sf2", sf2([(0, 0)]))
put("soundfont_fuzz", "piano-twice.sf2", sf2([(0, 0), (0, 0)]))

#!/usr/bin/python3
"""Cuts the two Gothic faces the game draws with (proportional and fixed) down to the
characters its texts use, for a build that carries its fonts along (the web page).

Every character of every text file under content/ is kept (so a new text set is taken as
soon as it lands), with the texts written in the game's sources and printable ASCII. The
cut faces keep their outlines, metrics and hinting, so text draws exactly as with the whole
fonts. The licence forbids a derived font to carry the original's name, so the faces are
renamed and the files named after what they are.

usage: scripts/subset_font.py OUT_DIR   writes OUT_DIR/gothic-p.ttf, OUT_DIR/gothic.ttf and
                                        OUT_DIR/FONT-LICENCE.txt
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT_DIR = "/usr/share/fonts/opentype/ipafont-gothic"
LICENCE = "/usr/share/doc/fonts-ipafont-gothic/copyright"
# (source file, written file, family name of the cut face)
FACES = [("ipagp.ttf", "gothic-p.ttf", "V6 Gothic P"), ("ipag.ttf", "gothic.ttf", "V6 Gothic")]
# Folders whose sources hold texts that the game draws.
SOURCE_DIRS = ["app", "audio", "platform", "records", "render", "sim", "tools/content"]


def text_of(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except (UnicodeDecodeError, OSError):
        return ""  # a binary file holds no text


def used_characters():
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for top, exts in [("content", None)] + [(d, (".cpp", ".h")) for d in SOURCE_DIRS]:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if exts is None or name.endswith(exts):
                    chars.update(text_of(os.path.join(folder, name)))
    return {c for c in chars if c.isprintable() or c == "\u3000"}


def rename(font, family):
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = family
        elif record.nameID == 3:
            record.string = family + " subset"
        elif record.nameID == 6:
            record.string = family.replace(" ", "")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    chars = used_characters()
    options = subset.Options()
    options.hinting = True
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    for source, written, family in FACES:
        font = TTFont(os.path.join(FONT_DIR, source))
        cut = subset.Subsetter(options)
        cut.populate(unicodes=[ord(c) for c in chars])
        cut.subset(font)
        rename(font, family)
        font.save(os.path.join(out, written + ".new"))
        os.replace(os.path.join(out, written + ".new"), os.path.join(out, written))
    with open(LICENCE, encoding="utf-8") as f:
        licence = f.read()
    with open(os.path.join(out, "FONT-LICENCE.txt"), "w", encoding="utf-8") as f:
        f.write(
            "gothic-p.ttf and gothic.ttf are IPA P Gothic and IPA Gothic (version 003.03, as\n"
            "Debian 12's fonts-ipafont-gothic ships them) cut down by scripts/subset_font.py to\n"
            "the %d characters this game's texts use, and renamed as the licence below asks.\n"
            "They are licensed under the IPA Font License Agreement v1.0 below. To put the\n"
            "original fonts in their place, copy ipagp.ttf over gothic-p.ttf and ipag.ttf over\n"
            "gothic.ttf (from /usr/share/fonts/opentype/ipafont-gothic/ or from\n"
            "https://moji.or.jp/ipafont/); the game draws with them unchanged.\n\n" % len(chars))
        f.write(licence)
    print("subset_font: %d characters, %s" % (len(chars), ", ".join(
        "%s %d KB" % (w, os.path.getsize(os.path.join(out, w)) // 1024) for _, w, _ in FACES)))


if __name__ == "__main__":
    main()

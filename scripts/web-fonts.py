#!/usr/bin/python3
"""The fonts of the browser build: Noto Sans as it is, and Noto Sans Arabic,
Noto Kufi Arabic and the Japanese, Korean and simplified Chinese faces of
Noto Sans CJK cut down to the characters of the game's content (its phrases
in every language, its scenes), so that the page's download stays small.

  scripts/web-fonts.py CONTENT_DIR OUT_DIR

A file is made again only when its source font or the content's characters
changed. Run by scripts/web.sh with Debian's fonttools.
"""
import hashlib
import json
import os
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

NOTO = pathlib.Path("/usr/share/fonts/truetype/noto")
CJK = pathlib.Path("/usr/share/fonts/opentype/noto")

# Copied whole: the Latin, Cyrillic, Greek and Vietnamese the players type.
WHOLE = ["NotoSans-Regular.ttf", "NotoSans-Bold.ttf"]
# (source, face in a collection, output, the phrase file whose characters it keeps
# beside those of the rest of the content)
CUT = [
    (NOTO / "NotoSansArabic-Regular.ttf", None, "NotoSansArabic-Regular.ttf", "SA.json"),
    (NOTO / "NotoSansArabic-Bold.ttf", None, "NotoSansArabic-Bold.ttf", "SA.json"),
    (NOTO / "NotoKufiArabic-Bold.ttf", None, "NotoKufiArabic-Bold.ttf", "SA.json"),
]
for weight in ("Regular", "Bold"):
    for number, lang, phrases in ((0, "JP", "JP.json"), (1, "KR", "KR.json"), (2, "SC", "CN.json")):
        CUT.append((CJK / f"NotoSansCJK-{weight}.ttc", number, f"NotoSansCJK{lang}-{weight}.otf", phrases))


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def characters(paths):
    chars = set()
    for path in paths:
        try:
            data = json.loads(path.read_text(encoding="utf-8"))
        except (ValueError, UnicodeDecodeError) as e:
            sys.exit(f"web-fonts: {path}: {e}")
        for s in strings(data):
            chars.update(s)
    return chars


def content_characters(content):
    """The characters of the content outside the phrase files, and those of each phrase file."""
    root = pathlib.Path(content)
    lang = root / "lang"
    rest = [p for p in sorted(root.rglob("*.json")) if p.parent != lang]
    base = set(chr(c) for c in range(0x20, 0x7F)) | characters(rest)
    return base, {p.name: characters([p]) for p in sorted(lang.glob("*.json"))}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    content, out = sys.argv[1], pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    # What each cut was made from, beside the folder (which is packed whole).
    stamps = out.parent / (out.name + "-keys")
    stamps.mkdir(exist_ok=True)
    base, phrases = content_characters(content)
    wanted = set(WHOLE) | {name for _, _, name, _ in CUT}
    for stale in out.iterdir():
        if stale.name not in wanted:
            stale.unlink()
    for name in WHOLE:
        src, dst = NOTO / name, out / name
        if not dst.exists() or dst.stat().st_mtime < src.stat().st_mtime:
            dst.write_bytes(src.read_bytes())
    for src, number, name, phrase_file in CUT:
        text = "".join(sorted(base | phrases.get(phrase_file, set())))
        key = hashlib.sha256((str(src) + str(number) + text).encode("utf-8")).hexdigest()[:16]
        dst, stamp = out / name, stamps / (name + ".key")
        if dst.exists() and stamp.exists() and stamp.read_text() == key:
            continue
        options = subset.Options()
        # The default features keep Arabic's joining forms and the CJK locale
        # forms; all of them ("aalt" above all) would keep thousands of glyphs.
        options.name_IDs = ["*"]  # the family name the game looks the face up by
        options.name_languages = ["*"]
        options.notdef_outline = True
        options.hinting = False
        if number is None:
            font = subset.load_font(str(src), options)
        else:
            font = TTCollection(str(src)).fonts[number]
        sub = subset.Subsetter(options)
        sub.populate(text=text)
        sub.subset(font)
        subset.save_font(font, str(dst), options)
        stamp.write_text(key)
    total = sum(p.stat().st_size for p in out.iterdir())
    print(f"web-fonts: {total // 1024} KiB of fonts in {out}")


if __name__ == "__main__":
    main()

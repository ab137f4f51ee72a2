#!/usr/bin/env python3
"""Generates view/QvFontGlyphs.cpp: the overlay's 8 x 12 bitmap font.

Each glyph is drawn below as up to ten rows of art, top row first: rows 0-6
hold capitals and digits (row 6 is the baseline), lower case uses rows 2-6,
descenders reach rows 7-9. '#' is ink. Art starts at row 0: the blank rows
above a glyph's ink are written as empty lines ("a" starts with two, "."
with six), so that every glyph stands on the baseline. The cell is 12 rows
high; the two top rows stay empty as line gap. Bytes are written one per
row from the bottom row up, the most significant bit leftmost, as glBitmap
expects.

The trims fix each glyph's advance (8 - trim); a glyph's ink must stay within
its leftmost (8 - trim - 1) columns so that neighbours keep one blank column.

Run: python3 scripts/make_font.py > view/QvFontGlyphs.cpp
"""
import sys

TRIMS = [
    5, 4, 4, 0, 2, -1, 1, 6, 4, 4, 2, 0, 4, 4, 4, 4,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 0, 0, 0, 3,
    -1, 1, 2, 1, 1, 2, 2, 1, 1, 4, 3, 2, 3, 0, 1, 0,
    2, 0, 1, 2, 2, 1, 2, 0, 2, 2, 2, 4, 4, 4, 0, 2,
    4, 2, 2, 3, 2, 2, 4, 2, 2, 6, 5, 3, 6, 0, 2, 2,
    2, 2, 4, 3, 4, 2, 2, 0, 2, 2, 3, 3, 4, 3, 0, 0,
]

G = {}
def g(ch, art):
    # Leading blank rows place the glyph on the baseline: they stay.
    G[ch] = art.split("\n") if art else []

g(' ', "")
g('!', "#\n#\n#\n#\n#\n.\n#")
g('"', "#.#\n#.#")
g('#', ".#..#.\n.#..#.\n######\n.#..#.\n######\n.#..#.\n.#..#.")
g('$', "..#..\n.####\n#.#..\n.###.\n..#.#\n####.\n..#..")
g('%', "##....#\n##...#.\n....#..\n...#...\n..#....\n.#...##\n#....##")
g('&', ".##...\n#..#..\n#.#...\n.#....\n#.#.#.\n#..#..\n.##.#.")
g("'", "#\n#")
g('(', "..#\n.#.\n#..\n#..\n#..\n.#.\n..#")
g(')', "#..\n.#.\n..#\n..#\n..#\n.#.\n#..")
g('*', "\n..#..\n#.#.#\n.###.\n#.#.#\n..#..")
g('+', "\n...#...\n...#...\n#######\n...#...\n...#...")
g(',', "\n\n\n\n\n.#\n.#\n#.")
g('-', "\n\n\n###")
g('.', "\n\n\n\n\n\n#")
g('/', "..#\n..#\n.#.\n.#.\n.#.\n#..\n#..")
g('0', ".###.\n#...#\n#..##\n#.#.#\n##..#\n#...#\n.###.")
g('1', "..#..\n.##..\n..#..\n..#..\n..#..\n..#..\n.###.")
g('2', ".###.\n#...#\n....#\n...#.\n..#..\n.#...\n#####")
g('3', "####.\n....#\n....#\n.###.\n....#\n....#\n####.")
g('4', "...#.\n..##.\n.#.#.\n#..#.\n#####\n...#.\n...#.")
g('5', "#####\n#....\n####.\n....#\n....#\n#...#\n.###.")
g('6', ".###.\n#....\n#....\n####.\n#...#\n#...#\n.###.")
g('7', "#####\n....#\n...#.\n..#..\n..#..\n.#...\n.#...")
g('8', ".###.\n#...#\n#...#\n.###.\n#...#\n#...#\n.###.")
g('9', ".###.\n#...#\n#...#\n.####\n....#\n....#\n.###.")
g(':', "\n\n#\n\n\n\n#")
g(';', "\n\n.#\n\n\n.#\n.#\n#.")
g('=', "\n\n#######\n\n#######")
g('<', "\n.....##\n...##..\n.##....\n...##..\n.....##")
g('>', "\n##.....\n..##...\n....##.\n..##...\n##.....")
g('?', ".##.\n#..#\n...#\n..#.\n.#..\n....\n.#..")
g('@', ".#####.\n#.....#\n#.###.#\n#.#.#.#\n#.####.\n#......\n.#####.")
g('A', "..##..\n.#..#.\n#....#\n#....#\n######\n#....#\n#....#")
g('B', "####.\n#...#\n#...#\n####.\n#...#\n#...#\n####.")
g('C', ".####.\n#....#\n#.....\n#.....\n#.....\n#....#\n.####.")
g('D', "#####.\n#....#\n#....#\n#....#\n#....#\n#....#\n#####.")
g('E', "#####\n#....\n#....\n####.\n#....\n#....\n#####")
g('F', "#####\n#....\n#....\n####.\n#....\n#....\n#....")
g('G', ".####.\n#....#\n#.....\n#..###\n#....#\n#....#\n.####.")
g('H', "#....#\n#....#\n#....#\n######\n#....#\n#....#\n#....#")
g('I', "###\n.#.\n.#.\n.#.\n.#.\n.#.\n###")
g('J', "...#\n...#\n...#\n...#\n...#\n#..#\n.##.")
g('K', "#...#\n#..#.\n#.#..\n##...\n#.#..\n#..#.\n#...#")
g('L', "#...\n#...\n#...\n#...\n#...\n#...\n####")
g('M', "#.....#\n##...##\n#.#.#.#\n#..#..#\n#.....#\n#.....#\n#.....#")
g('N', "#....#\n##...#\n#.#..#\n#..#.#\n#...##\n#....#\n#....#")
g('O', ".#####.\n#.....#\n#.....#\n#.....#\n#.....#\n#.....#\n.#####.")
g('P', "####.\n#...#\n#...#\n####.\n#....\n#....\n#....")
g('Q', ".#####.\n#.....#\n#.....#\n#.....#\n#...#.#\n#....#.\n.####.#")
g('R', "#####.\n#....#\n#....#\n#####.\n#..#..\n#...#.\n#....#")
g('S', ".####\n#....\n#....\n.###.\n....#\n....#\n####.")
g('T', "#####\n..#..\n..#..\n..#..\n..#..\n..#..\n..#..")
g('U', "#....#\n#....#\n#....#\n#....#\n#....#\n#....#\n.####.")
g('V', "#...#\n#...#\n#...#\n#...#\n.#.#.\n.#.#.\n..#..")
g('W', "#.....#\n#.....#\n#.....#\n#..#..#\n#.#.#.#\n##...##\n#.....#")
g('X', "#...#\n#...#\n.#.#.\n..#..\n.#.#.\n#...#\n#...#")
g('Y', "#...#\n#...#\n.#.#.\n..#..\n..#..\n..#..\n..#..")
g('Z', "#####\n....#\n...#.\n..#..\n.#...\n#....\n#####")
g('[', "###\n#..\n#..\n#..\n#..\n#..\n###")
g('\\', "#..\n#..\n.#.\n.#.\n.#.\n..#\n..#")
g(']', "###\n..#\n..#\n..#\n..#\n..#\n###")
g('^', "...#...\n..#.#..\n.#...#.")
g('_', "\n\n\n\n\n\n\n#####")
g('`', "#..\n.#.")
g('a', "\n\n.###.\n....#\n.####\n#...#\n.####")
g('b', "#....\n#....\n####.\n#...#\n#...#\n#...#\n####.")
g('c', "\n\n.###\n#...\n#...\n#...\n.###")
g('d', "....#\n....#\n.####\n#...#\n#...#\n#...#\n.####")
g('e', "\n\n.###.\n#...#\n#####\n#....\n.###.")
g('f', ".##\n#..\n###\n#..\n#..\n#..\n#..")
g('g', "\n\n.####\n#...#\n#...#\n#...#\n.####\n....#\n....#\n####.")
g('h', "#....\n#....\n####.\n#...#\n#...#\n#...#\n#...#")
g('i', "#\n\n#\n#\n#\n#\n#")
g('j', ".#\n\n.#\n.#\n.#\n.#\n.#\n.#\n.#\n#.")
g('k', "#...\n#...\n#..#\n#.#.\n##..\n#.#.\n#..#")
g('l', "#\n#\n#\n#\n#\n#\n#")
g('m', "\n\n###.##.\n#..#..#\n#..#..#\n#..#..#\n#..#..#")
g('n', "\n\n####.\n#...#\n#...#\n#...#\n#...#")
g('o', "\n\n.###.\n#...#\n#...#\n#...#\n.###.")
g('p', "\n\n####.\n#...#\n#...#\n#...#\n####.\n#....\n#....\n#....")
g('q', "\n\n.####\n#...#\n#...#\n#...#\n.####\n....#\n....#\n....#")
g('r', "\n\n#.#\n##.\n#..\n#..\n#..")
g('s', "\n\n.###\n#...\n.##.\n...#\n###.")
g('t', "#..\n#..\n###\n#..\n#..\n#..\n.##")
g('u', "\n\n#...#\n#...#\n#...#\n#...#\n.####")
g('v', "\n\n#...#\n#...#\n.#.#.\n.#.#.\n..#..")
g('w', "\n\n#.....#\n#..#..#\n#..#..#\n#..#..#\n.##.##.")
g('x', "\n\n#...#\n.#.#.\n..#..\n.#.#.\n#...#")
g('y', "\n\n#...#\n#...#\n#...#\n#...#\n.####\n....#\n....#\n####.")
g('z', "\n\n####\n...#\n.##.\n#...\n####")
g('{', "..##\n.#..\n.#..\n#...\n.#..\n.#..\n..##")
g('|', "#\n#\n#\n#\n#\n#\n#\n#\n#")
g('}', "##..\n..#.\n..#.\n...#\n..#.\n..#.\n##..")
g('~', "\n\n\n.##...#\n#..#..#\n#...##.")
g('\x7f', "#######\n#.....#\n#.....#\n#.....#\n#.....#\n#.....#\n#######")


def glyph_bytes(code):
    art = G[chr(code)]
    if len(art) > 10:
        raise SystemExit("glyph %r is taller than 10 rows" % chr(code))
    limit = 8 - TRIMS[code - 32] - 1
    rows = [0] * 12
    for ar, line in enumerate(art):
        ink = line.rstrip(".")
        if len(ink) > max(limit, 1) or len(ink) > 8:
            raise SystemExit("glyph %r row %d is %d wide, room for %d" %
                             (chr(code), ar, len(ink), limit))
        byte = 0
        for col, c in enumerate(line[:8]):
            if c == "#":
                byte |= 0x80 >> col
        rows[9 - ar] = byte
    return rows


def main():
    missing = [c for c in range(32, 128) if chr(c) not in G]
    if missing:
        raise SystemExit("missing glyphs: %r" % [chr(c) for c in missing])
    out = sys.stdout
    out.write("// Generated by scripts/make_font.py; edit the art there, not here.\n")
    out.write('#include "view/QvTextBlock.h"\n\n')
    out.write("const unsigned char kQvGlyphBits[kQvGlyphCount][kQvGlyphHeight] = {\n")
    for code in range(32, 128):
        rows = glyph_bytes(code)
        name = {32: "blank", 92: "backslash", 127: "DEL"}.get(code, chr(code))
        out.write("    {%s},  // %d %s\n" % (", ".join("0x%02X" % r for r in rows), code, name))
    out.write("};\n\n")
    # In rows of 16 like TRIMS above, which clang-format would re-flow.
    out.write("// clang-format off\n")
    out.write("const signed char kQvGlyphTrims[kQvGlyphCount] = {\n")
    for i in range(0, 96, 16):
        out.write("    %s,  // %d-%d\n" % (", ".join("%d" % t for t in TRIMS[i:i + 16]),
                                             32 + i, 47 + i))
    out.write("};\n")
    out.write("// clang-format on\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets, fuzz/corpus/<target>/seed_*,
from the data tree, the tests' data and small files of each format made
here. Findings (the corpus files not named seed_*) are left alone. Standard
library only; run from anywhere."""
import math
import os
import struct

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
CORPUS = os.path.join(ROOT, 'fuzz', 'corpus')


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def read(path):
    with open(os.path.join(ROOT, path), 'rb') as f:
        return f.read()


def obj_seeds():
    put('obj', 'seed_box_groups.obj',
        'v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n'
        'g rest\nf 1 4 3 2\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\ng top\nf 5 6 7 8\n')
    put('obj', 'seed_forms.obj',
        '# corner forms\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n'
        'f 1/1/1 2/2/1 3/3/1\nf 1//1 3//1 4//1\nf 1/1 2/2 3/3\nf -4 -3 -2 -1\ng head body\n'
        'usemtl skin\ns off\nf 1 2 3 4\n')
    put('obj', 'seed_mrgb.obj',
        'v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n#MRGB ff102030ff405060\n#MRGB ff708090\n'
        'f 1 2 3\nf 1 3 4\n')
    # A capped cylinder as a common 3D suite writes it: caps of 32 corners.
    ring = [(math.cos(2 * math.pi * i / 32), math.sin(2 * math.pi * i / 32)) for i in range(32)]
    text = ''.join('v %.6f %d %.6f\n' % (x, y, -z) for y in (-1, 1) for x, z in ring)
    text += ''.join('f %d %d %d %d\n' % (i + 1, (i + 1) % 32 + 1, (i + 1) % 32 + 33, i + 33)
                    for i in range(32))
    text += 'f ' + ' '.join(str(32 - i) for i in range(32)) + '\n'
    text += 'f ' + ' '.join(str(33 + i) for i in range(32)) + '\n'
    put('obj', 'seed_cylinder_32gon.obj', text)
    # Loose edges: a line, a polyline, relative points, points with uvs and
    # an edge that a face has too.
    put('obj', 'seed_lines.obj',
        'v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\nvt 0 0\nvt 1 1\n'
        'f 1 2 3 4\nl 5 6\nl 2 5 6 3\nl -2 -1\nl 5/1 6/2\nl 1 2\nlod 1\n')
    # The bunny's first 80 vertices and the faces among them.
    lines = read('Data/Samples/bunny.obj').decode().splitlines()
    vertices = [l for l in lines if l.startswith('v ')][:80]
    faces = [l for l in lines if l.startswith('f ')
             and max(int(c.split('/')[0]) for c in l.split()[1:]) <= 80]
    put('obj', 'seed_bunny_part.obj', '\n'.join(vertices + faces[:120]) + '\n')


def ply_binary(endian):
    fmt = '<' if endian == 'little' else '>'
    points = [(0, 0, 0, 255, 0, 0), (1, 0, 0, 0, 255, 0), (1, 1, 0, 0, 0, 255), (0, 1, 0, 10, 20, 30)]
    header = ('ply\nformat binary_%s_endian 1.0\ncomment made for the fuzz corpus\n'
              'element vertex 4\nproperty float x\nproperty float y\nproperty float z\n'
              'property uchar red\nproperty uchar green\nproperty uchar blue\n'
              'element face 2\nproperty list uchar int vertex_indices\nend_header\n' % endian).encode()
    body = b''.join(struct.pack(fmt + 'fffBBB', *p) for p in points)
    body += struct.pack(fmt + 'Biii', 3, 0, 1, 2) + struct.pack(fmt + 'Biiii', 4, 0, 1, 2, 3)
    return header + body


def ply_seeds():
    put('ply', 'seed_box_ascii.ply', read('Data/Samples/box_ascii.ply'))
    put('ply', 'seed_square_binary_le.ply', ply_binary('little'))
    put('ply', 'seed_square_binary_be.ply', ply_binary('big'))
    put('ply', 'seed_types.ply',
        'ply\nformat ascii 1.0\nobj_info x\nelement vertex 3\nproperty double x\n'
        'property int16 y\nproperty uint8 z\nproperty float nx\nelement face 1\n'
        'property list ushort uint vertex_index\nelement other 1\nproperty list char float w\n'
        'end_header\n0.5 -2 3 1\n1 0 0 0\n0 1 0 0\n3 0 1 2\n2 0.5 1e3\n')


def tga(kind, width, height, depth, pixels, ident=b''):
    return struct.pack('<BBBHHBHHHHBB', len(ident), 0, kind, 0, 0, 0, 0, 0, width, height,
                       depth, 0) + ident + pixels


def tga_seeds():
    shared = {
        'seed_raw24.tga': tga(2, 3, 2, 24, bytes(range(18))),
        'seed_raw32_id.tga': tga(2, 2, 2, 32, bytes(range(16)), b'ID'),
        'seed_rle32.tga': tga(10, 4, 1, 32, bytes([0, 10, 20, 30, 40, 130, 1, 2, 3, 4])),
        'seed_rle24.tga': tga(10, 5, 2, 24, bytes([132, 9, 8, 7, 4] + list(range(1, 16)))),
        'seed_logo.tex': read('Data/Images/qv.tex'),
    }
    for target in ('tga_image', 'tga_texture'):
        for name, data in shared.items():
            put(target, name, data)
    put('tga_image', 'seed_grey8.tga', tga(3, 4, 2, 8, bytes(range(8))))
    put('tga_image', 'seed_grey16.tga', tga(3, 2, 2, 16, bytes(range(8))))
    put('tga_image', 'seed_colourmap_before_grey.tga',
        struct.pack('<BBBHHBHHHHBB', 0, 1, 3, 0, 2, 24, 0, 0, 2, 2, 8, 0) + b'mapmap' +
        bytes([1, 2, 3, 4]))


def scene_seeds():
    # The tests' small scene names "ref.obj", which the fuzz folder holds.
    small = read('tests/data/scene_small.qvs').decode()
    # Its plane with a normal of (0, 0, 0), which the load leaves out with
    # its warps.
    plane = 'normalx="1.000000" normaly="0.000000" normalz="0.000000"'
    assert plane in small
    no_direction = small.replace(plane, plane.replace('1.000000', '0.000000'), 1)
    for target in ('qvs_load', 'qvs_merge', 'scene_roundtrip'):
        put(target, 'seed_small.qvs', small)
        put(target, 'seed_small_backup.qvs', read('tests/data/scene_small_backup.qvs'))
        put(target, 'seed_plane_without_direction.qvs', no_direction)
    text = read('tests/data/scene_small_text.qvs').decode()
    for target in ('qvt', 'scene_roundtrip'):
        put(target, 'seed_small_v3.qvt', text)
    # The same scene in version 2: no uv count, no uv lines, no uv indices.
    t = text.split('\n')
    groups = int(t[3])
    counts = 4 + groups
    vertices, uvs, edges, faces = (int(t[counts + k]) for k in range(4))
    records = counts + 4
    lines = ['2'] + t[1:counts] + [t[counts], t[counts + 2], t[counts + 3]]
    lines += t[records:records + vertices]
    lines += t[records + vertices + uvs:records + vertices + uvs + edges]
    start = records + vertices + uvs + edges
    lines += [' '.join(l.split()[:6]) for l in t[start:start + faces]]
    for target in ('qvt', 'scene_roundtrip'):
        put(target, 'seed_small_v2.qvt', '\n'.join(lines) + '\n')


def config_seeds():
    for name in ('qorvane.cfg', 'qv_menu.cfg', 'qv_static.cfg', 'qv_hotkeys.cfg', 'qv_dynamic.cfg'):
        put('config', 'seed_' + name, read('Data/Top/' + name))
    put('config', 'seed_exec_self.cfg',
        'FOV 40\nEXEC input.cfg\n<MENU m &M MENU>\n<MENUITEM m show_grid Grid CHECK CHECKED MENUITEM>\n'
        '<PROJECT My Car PROJECT>\nBIND show_grid 71 0 1 0\n')
    put('config', 'seed_blocks.cfg',
        '<BUTTON save_scene VISIBLE 1 POS 10 20 SNAP 4 STICKYR STICKYB OVER PRESSED TOOLTIP Save scene BUTTON>\n'
        '<CHECKBUTTON show_grid VISIBLE 1 CHECKED 1 POS -5 7 STICKYH STICKYV TOOLTIP Grid CHECKBUTTON>\n'
        'USESKIN default Data/Skins/default/layout.cfg Data/Skins/default/default.cfg\nHOTMENU a b c d\n'
        'EDGEWIDTH 1.5 BEDGEWIDTH 2e0\n'
        'OCTREEHALFWIDTH 1100 OCTREEMAXNUMLEAVES 128 OCTREEMAXNUMTRIS 32 SNAPDIST 50 HISTORYLEVELS 20 VERBOSE 1\n')
    put('skin_layout', 'seed_default_layout.cfg', read('Data/Skins/default/layout.cfg'))
    put('skin_layout', 'seed_anchors.cfg',
        'VIEWPORT 10 20 30 40\nAPPBACKGROUND 1 2 3\n<BUTTON a POS -40 10 STICKYH STICKYT BUTTON>\n'
        '<BUTTON b POS 100 30 STICKYR STICKYB SNAP 0 TOOLTIP b tip BUTTON>\n'
        '<CHECKBUTTON c POS 12 -5 STICKYL STICKYV SNAP -3 CHECKBUTTON>\n')


def hotkey_and_tips_seeds():
    tools = os.path.join(ROOT, 'Data', 'Tools')
    for tool in sorted(os.listdir(tools)):
        path = os.path.join('Data', 'Tools', tool, 'hotkeys')
        if os.path.exists(os.path.join(ROOT, path)):
            put('hotkeys', 'seed_%s.hotkeys' % tool, read(path))
    put('hotkeys', 'seed_qv_hotkeys.cfg', read('Data/Top/qv_hotkeys.cfg'))
    put('tips', 'seed_tips.xml', read('Data/Top/tips.xml'))
    put('tips', 'seed_forms.xml',
        '<?xml version="1.0"?>\n<qorvanetips>\n <tip name="Move"><p>First &amp; second.</p><p/></tip>\n'
        ' <tip><p><![CDATA[raw <text>]]></p></tip>\n <!-- a comment -->\n</qorvanetips>\n')


if __name__ == '__main__':
    obj_seeds()
    ply_seeds()
    tga_seeds()
    scene_seeds()
    config_seeds()
    hotkey_and_tips_seeds()

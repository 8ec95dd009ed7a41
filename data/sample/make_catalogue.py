#!/usr/bin/env python3
"""Builds the sample catalogue of packed asset archives: the sources in catalogue/ (glTF binary
models written here, textures, skies and music) and, packed from them with orvana-pack, the
archives and their manifest under storage/orvana-lab/AssetBundles/v1/Android/.

Pictures are written here as PNG (cjpeg from libjpeg-turbo-progs makes the one JPEG sky);
music comes from sox and lame. The output is committed, so building and testing never need
these tools; orvana-pack rebuilds the archives from catalogue/ byte for byte (a test checks it).
Run: ./make_catalogue.py [path/to/orvana-pack] [--root DIR]
(default: build/dev/tools/orvana-pack, writing here; --root writes catalogue/ and storage/ under
DIR instead, as the test that rebuilds the catalogue does)
"""

import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def source_of(root):
    return os.path.join(root, "catalogue")


def archives_of(root):
    return os.path.join(root, "storage", "orvana-lab", "AssetBundles", "v1", "Android")


# ---- pictures

def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def ppm(width, height, pixel):
    data = bytearray(b"P6\n%d %d\n255\n" % (width, height))
    for y in range(height):
        for x in range(width):
            data.extend(bytes(pixel(x, y)[:3]))
    return bytes(data)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def banded(colours, stripes=6):
    """A planet texture: horizontal bands through the colours with a little waviness."""
    def pixel(x, y):
        v = (y + 2 * math.sin(x / 64 * 2 * math.pi * 3)) / 32 * stripes
        i = int(v) % len(colours)
        return mix(colours[i], colours[(i + 1) % len(colours)], v - int(v)) + (255,)
    return png(64, 32, pixel)


# ---- glTF binary models

class Glb:
    """Collects one glTF document with its binary buffer."""

    def __init__(self):
        self.doc = {"asset": {"version": "2.0", "generator": "orvana make_catalogue.py"},
                    "scene": 0, "scenes": [{"nodes": []}], "nodes": [], "meshes": [],
                    "materials": [], "accessors": [], "bufferViews": []}
        self.bin = bytearray()

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin.extend(data)
        self.doc["bufferViews"].append(view)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, width, component=5126, target=34962, bounds=False):
        fmt = {5126: "f", 5123: "H", 5121: "B"}[component]
        flat = [c for v in values for c in (v if isinstance(v, (tuple, list)) else (v,))]
        view = self.view(struct.pack("<%d%s" % (len(flat), fmt), *flat), target)
        acc = {"bufferView": view, "componentType": component, "count": len(values),
               "type": kind}
        if bounds:
            acc["min"] = [min(v[i] for v in values) for i in range(width)]
            acc["max"] = [max(v[i] for v in values) for i in range(width)]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def material(self, name, colour, texture_png=None):
        material = {"name": name, "pbrMetallicRoughness": {
            "baseColorFactor": list(colour), "metallicFactor": 0.0, "roughnessFactor": 0.8}}
        if texture_png:
            view = self.view(texture_png)
            self.doc.setdefault("images", []).append({"bufferView": view, "mimeType": "image/png"})
            self.doc.setdefault("samplers", [{"magFilter": 9729, "minFilter": 9729}])
            self.doc.setdefault("textures", []).append(
                {"source": len(self.doc["images"]) - 1, "sampler": 0})
            material["pbrMetallicRoughness"]["baseColorTexture"] = {
                "index": len(self.doc["textures"]) - 1}
        self.doc["materials"].append(material)
        return len(self.doc["materials"]) - 1

    def mesh(self, name, shape, material, skinned=False):
        positions, normals, uvs, indices = shape
        attributes = {"POSITION": self.accessor(positions, "VEC3", 3, bounds=True),
                      "NORMAL": self.accessor(normals, "VEC3", 3),
                      "TEXCOORD_0": self.accessor(uvs, "VEC2", 2)}
        if skinned:
            attributes["JOINTS_0"] = self.accessor([(0, 1, 0, 0)] * len(positions), "VEC4", 4,
                                                   component=5121)
            # The upper half follows the second joint.
            weights = [(1.0, 0.0, 0.0, 0.0) if p[1] < 0 else (0.0, 1.0, 0.0, 0.0)
                       for p in positions]
            attributes["WEIGHTS_0"] = self.accessor(weights, "VEC4", 4)
        primitive = {"attributes": attributes, "material": material,
                     "indices": self.accessor(indices, "SCALAR", 1, component=5123,
                                              target=34963)}
        self.doc["meshes"].append({"name": name, "primitives": [primitive]})
        return len(self.doc["meshes"]) - 1

    def node(self, name, mesh=None, translation=None, scale=None, children=None, root=False):
        node = {"name": name}
        if mesh is not None:
            node["mesh"] = mesh
        if translation:
            node["translation"] = list(translation)
        if scale:
            node["scale"] = list(scale)
        if children:
            node["children"] = children
        self.doc["nodes"].append(node)
        index = len(self.doc["nodes"]) - 1
        if root:
            self.doc["scenes"][0]["nodes"].append(index)
        return index

    def animation(self, name, channels):
        """channels: (node, path, times, values); linear."""
        anim = {"name": name, "channels": [], "samplers": []}
        for node, path, times, values in channels:
            width = 4 if path == "rotation" else 3
            anim["samplers"].append({
                "input": self.accessor(times, "SCALAR", 1, target=None, bounds=False),
                "output": self.accessor(values, "VEC%d" % width, width, target=None),
                "interpolation": "LINEAR"})
            anim["channels"].append({"sampler": len(anim["samplers"]) - 1,
                                     "target": {"node": node, "path": path}})
        for channel in anim["channels"]:
            acc = self.doc["accessors"][anim["samplers"][channel["sampler"]]["input"]]
            times = channels[channel["sampler"]][2]
            acc["min"], acc["max"] = [min(times)], [max(times)]
        self.doc.setdefault("animations", []).append(anim)

    def bytes(self):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        text = json.dumps(self.doc, separators=(",", ":"), sort_keys=True).encode()
        text += b" " * (-len(text) % 4)
        total = 12 + 8 + len(text) + 8 + len(self.bin)
        return (struct.pack("<4sII", b"glTF", 2, total) +
                struct.pack("<I4s", len(text), b"JSON") + text +
                struct.pack("<I4s", len(self.bin), b"BIN\0") + bytes(self.bin))


def sphere(radius=0.5, rings=8, segments=16):
    positions, normals, uvs, indices = [], [], [], []
    for r in range(rings + 1):
        theta = math.pi * r / rings
        for s in range(segments + 1):
            phi = 2 * math.pi * s / segments
            n = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
            positions.append(tuple(round(radius * c, 6) for c in n))
            normals.append(tuple(round(c, 6) for c in n))
            uvs.append((s / segments, r / rings))
    for r in range(rings):
        for s in range(segments):
            a = r * (segments + 1) + s
            b = a + segments + 1
            indices += [a, a + 1, b, a + 1, b + 1, b]
    return positions, normals, uvs, indices


def box(sx=1.0, sy=1.0, sz=1.0):
    positions, normals, uvs, indices = [], [], [], []
    for axis in range(3):
        for sign in (-1, 1):
            n = [0, 0, 0]
            n[axis] = sign
            u_axis, v_axis = [(1, 2), (0, 2), (0, 1)][axis]
            base = len(positions)
            for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis] = sign * 0.5
                p[u_axis] = du * 0.5
                p[v_axis] = dv * 0.5
                positions.append((p[0] * sx, p[1] * sy, p[2] * sz))
                normals.append(tuple(n))
                uvs.append(((du + 1) / 2, (dv + 1) / 2))
            if sign > 0:
                indices += [base, base + 1, base + 2, base, base + 2, base + 3]
            else:
                indices += [base, base + 2, base + 1, base, base + 3, base + 2]
    return positions, normals, uvs, indices


def cone(radius=0.5, height=1.0, segments=16):
    positions, normals, uvs, indices = [], [], [], []
    for s in range(segments + 1):
        phi = 2 * math.pi * s / segments
        c, d = math.cos(phi), math.sin(phi)
        slope = radius / height
        n = (c, slope, d)
        length = math.sqrt(sum(x * x for x in n))
        n = tuple(round(x / length, 6) for x in n)
        positions += [(round(radius * c, 6), 0.0, round(radius * d, 6)), (0.0, height, 0.0)]
        normals += [n, n]
        uvs += [(s / segments, 1.0), (s / segments, 0.0)]
    for s in range(segments):
        a = 2 * s
        indices += [a, a + 1, a + 2, a + 2, a + 1, a + 3]
    return positions, normals, uvs, indices


def single(name, shape, colour, texture=None):
    glb = Glb()
    mesh = glb.mesh(name, shape, glb.material(name, colour, texture))
    glb.node(name, mesh=mesh, root=True)
    return glb.bytes()


def microscope():
    """Made of parts, with an animation that moves them apart (for the explode behaviour)."""
    glb = Glb()
    metal = glb.material("Metal", (0.7, 0.72, 0.75, 1.0))
    black = glb.material("Black", (0.1, 0.1, 0.12, 1.0))
    base = glb.node("Base", mesh=glb.mesh("Base", box(0.6, 0.08, 0.4), black),
                    translation=(0, 0.04, 0))
    arm = glb.node("Arm", mesh=glb.mesh("Arm", box(0.08, 0.5, 0.08), metal),
                   translation=(-0.15, 0.33, 0))
    tube = glb.node("Tube", mesh=glb.mesh("Tube", box(0.1, 0.3, 0.1), metal),
                    translation=(0.0, 0.5, 0))
    stage = glb.node("Stage", mesh=glb.mesh("Stage", box(0.3, 0.03, 0.3), black),
                     translation=(0.0, 0.25, 0))
    glb.node("Microscope", children=[base, arm, tube, stage], root=True)
    times = [0.0, 1.0]
    glb.animation("Explode", [
        (base, "translation", times, [(0, 0.04, 0), (0, -0.2, 0)]),
        (arm, "translation", times, [(-0.15, 0.33, 0), (-0.5, 0.33, 0)]),
        (tube, "translation", times, [(0.0, 0.5, 0), (0.0, 0.9, 0)]),
        (stage, "translation", times, [(0.0, 0.25, 0), (0.3, 0.25, 0.3)]),
    ])
    return glb.bytes()


def heart():
    """One skinned mesh over two joints; the upper joint beats."""
    glb = Glb()
    red = glb.material("Muscle", (0.75, 0.1, 0.15, 1.0),
                       banded([(200, 30, 40), (150, 20, 30), (220, 60, 70)], 4))
    mesh = glb.mesh("Heart", sphere(0.3, 8, 12), red, skinned=True)
    upper = glb.node("Upper", translation=(0, 0.15, 0))
    lower = glb.node("Lower", translation=(0, -0.15, 0), children=[upper])
    ibm = glb.accessor([(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.15, 0, 1),
                        (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)], "MAT4", 16,
                       target=None)
    glb.doc["skins"] = [{"joints": [lower, upper], "inverseBindMatrices": ibm, "skeleton": lower}]
    body = glb.node("Body", mesh=mesh)
    glb.doc["nodes"][body]["skin"] = 0
    glb.node("Heart", children=[lower, body], root=True)
    glb.animation("Beat", [(upper, "scale", [0.0, 0.4, 0.8],
                            [(1, 1, 1), (1.15, 1.15, 1.15), (1, 1, 1)])])
    return glb.bytes()


PLANETS = {
    "Sun": [(255, 200, 40), (255, 150, 20), (255, 230, 90)],
    "Earth": [(30, 90, 200), (40, 140, 60), (30, 90, 200), (230, 230, 240)],
    "Moon": [(170, 170, 170), (120, 120, 125), (200, 200, 200)],
    "Mars": [(190, 80, 40), (150, 60, 30), (210, 120, 70)],
    "Jupiter": [(210, 170, 120), (170, 120, 80), (230, 210, 180), (190, 110, 70)],
}


def models():
    items = {}
    for name, colours in PLANETS.items():
        items[f"Models/Planets/{name}/{name}.glb"] = single(
            name, sphere(), (1, 1, 1, 1), banded(colours))
    nature = {
        "Ocean": (box(4, 0.1, 4), (0.1, 0.35, 0.7, 1)),
        "Cloud": (sphere(0.6, 6, 10), (0.95, 0.95, 0.98, 1)),
        "Mountain": (cone(1.0, 1.5), (0.35, 0.45, 0.3, 1)),
        "Sun": (sphere(0.7), (1.0, 0.85, 0.2, 1)),
        "Volcano": (cone(1.2, 1.0), (0.35, 0.25, 0.2, 1)),
        "Rock": (box(0.3, 0.2, 0.25), (0.45, 0.42, 0.4, 1)),
    }
    for name, (shape, colour) in nature.items():
        items[f"Models/Nature/{name}/{name}.glb"] = single(name, shape, colour)
    items["Models/Lab/Microscope/Microscope.glb"] = microscope()
    items["Models/Body/Heart/Heart.glb"] = heart()
    return items


# ---- skies and music

def sky_gradient(top, horizon, bottom, stars=False):
    def pixel(x, y):
        t = y / 127
        colour = mix(top, horizon, t / 0.5) if t < 0.5 else mix(horizon, bottom, (t - 0.5) / 0.5)
        if stars and t < 0.55 and ((x * 7919 + y * 104729) % 211) == 0:
            colour = (255, 255, 240)
        return colour + (255,)
    return pixel


def skies(workdir):
    items = {}
    starfield = sky_gradient((2, 4, 20), (20, 30, 70), (10, 10, 20), stars=True)
    items["Skies/Starfield/starfield.png"] = png(256, 128, starfield)
    items["Skies/Starfield/starfield.json"] = json.dumps(
        {"shader": "Skybox/Panoramic", "texture": "starfield.png", "tint": [1, 1, 1, 1],
         "exposure": 1.0, "rotation": 0}, indent=2).encode() + b"\n"
    ppm_path = os.path.join(workdir, "sunset.ppm")
    with open(ppm_path, "wb") as out:
        out.write(ppm(256, 128, sky_gradient((60, 80, 160), (250, 150, 80), (90, 60, 50))))
    items["Skies/Sunset/sunset.jpg"] = subprocess.run(
        ["cjpeg", "-quality", "85", ppm_path], check=True, capture_output=True).stdout
    items["Skies/Sunset/sunset.json"] = json.dumps(
        {"shader": "Skybox/Panoramic", "texture": "sunset.jpg", "tint": [1, 0.95, 0.9, 1],
         "exposure": 1.1, "rotation": 90}, indent=2).encode() + b"\n"
    return items


def music(workdir):
    items = {}
    tracks = {
        "Music/Calm/calm.mp3": ["synth", "6", "sine", "220", "sine", "330", "remix", "-",
                                "fade", "0.5", "6", "1"],
        "Music/Bright/bright.mp3": ["synth", "6", "triangle", "440", "sine", "660", "remix",
                                    "-", "tremolo", "4", "40", "fade", "0.5", "6", "1"],
    }
    for path, effects in tracks.items():
        wav = os.path.join(workdir, "track.wav")
        # Without dither (-D) and with fixed seeds (-R) the same synthesis gives the same samples.
        subprocess.run(["sox", "-D", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", wav] + effects,
                       check=True, capture_output=True)
        mp3 = os.path.join(workdir, "track.mp3")
        subprocess.run(["lame", "--quiet", "-b", "96", "--noreplaygain", "-t", wav, mp3],
                       check=True)
        with open(mp3, "rb") as f:
            items[path] = f.read()
    return items


def pack(orvana_pack, root=HERE):
    shutil.rmtree(os.path.join(root, "storage", "orvana-lab", "AssetBundles"), ignore_errors=True)
    subprocess.run([orvana_pack, "build", source_of(root), archives_of(root)], check=True)


def default_pack():
    return os.path.join(os.path.dirname(os.path.dirname(HERE)), "build", "dev", "tools",
                        "orvana-pack")


def main():
    args = sys.argv[1:]
    root = HERE
    if "--root" in args:
        at = args.index("--root")
        root = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    orvana_pack = args[0] if args else default_pack()
    source = source_of(root)
    shutil.rmtree(source, ignore_errors=True)
    with tempfile.TemporaryDirectory() as workdir:
        files = {**models(), **skies(workdir), **music(workdir)}
    for path, data in files.items():
        target = os.path.join(source, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as out:
            out.write(data)
    pack(orvana_pack, root)


if __name__ == "__main__":
    main()

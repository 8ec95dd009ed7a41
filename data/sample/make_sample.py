#!/usr/bin/env python3
"""Builds the sample lessons of data/sample: content.json and the storage tree with scene
documents, narration, pictures, thumbnails and short videos.

The media come from Debian tools (espeak-ng and lame for narration, ffmpeg for videos,
ImageMagick for pictures); the output is committed, so building and testing never need them.
Run it again after changing a lesson here: ./make_sample.py [path/to/orvana-pack] (it rewrites
content.json and storage/, packs the catalogue of make_catalogue.py back into it, and leaves
state.sqlite alone).
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

import make_catalogue

HERE = os.path.dirname(os.path.abspath(__file__))
STORAGE = os.path.join(HERE, "storage")
USER_DATA = "orvana-lab/UserData"

TEACHER = {"uid": "sari-wulandari", "name": "Sari Wulandari",
           "email": "sari.wulandari@example.org", "google_sub": "100000000000000000001"}
STUDENTS = [
    {"uid": "budi-santoso", "name": "Budi Santoso", "email": "budi.santoso@example.org",
     "google_sub": "100000000000000000002"},
    {"uid": "rina-putri", "name": "Rina Putri", "email": "rina.putri@example.org",
     "google_sub": "100000000000000000003"},
]
DEMO_AUTHOR = {"uid": "orvana-demo", "name": "Orvana Lab", "email": "demo@example.org"}


def convert_program():
    # The real ImageMagick, not a stand-in that may come first on PATH.
    for candidate in (os.environ.get("IMAGEMAGICK_CONVERT"), "/usr/bin/convert"):
        if candidate and os.path.exists(candidate):
            return candidate
    return "convert"


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def vec(x, y, z):
    return {"x": x, "y": y, "z": z}


class Scene:
    """One lesson: its scene document and the media files of its storage folder."""

    def __init__(self, uid, name, owner, description, descriptions=None, sky="clear sky",
                 demo=False, sky_source="", music=None):
        self.uid, self.name, self.owner = uid, name, owner
        self.description, self.descriptions, self.demo = description, descriptions or {}, demo
        self.sky, self.sky_source = sky, sky_source
        # Background music from the catalogue (make_catalogue.py): (id, name, source path).
        self.bgms = [{"id": id, "name": n, "position": vec(0, 0, 0), "rotation": vec(0, 0, 0),
                      "sourcePath": source, "version": 1, "theme": "Calm", "category": "Music"}
                     for id, n, source in (music or [])]
        self.objects, self.interactions = [], []
        self.audios, self.videos, self.galleries = [], [], []
        self.quiz = None
        self.media = []  # (file name, function that writes it)

    @property
    def folder(self):
        return f"{USER_DATA}/{self.owner['uid']}/{self.name}"

    def object(self, id, name, source, position, scale=1.0, pickup=False, physics=False,
               distance=0.0):
        self.objects.append({
            "id": id, "name": name, "position": vec(*position), "rotation": vec(0, 0, 0),
            "scale": vec(scale, scale, scale), "sourcePath": source, "version": 1,
            "theme": "Science", "category": "Models", "IsPickupAble": pickup,
            "EnablePhysic": physics, "distancePick": distance})

    def interaction(self, id, kind, name, data, position, descriptions="", branded=False,
                    linked=()):
        self.interactions.append({
            "id": id, "name": name, "position": vec(*position), "rotation": vec(0, 0, 0),
            "scale": vec(1, 1, 1), "Type": kind, "data": data, "descriptions": descriptions,
            "IsInteractable": True, "IsBranded": branded, "LinkedObjectModel": list(linked)})

    def popup(self, id, name, text, position, narration=None, voice="id"):
        self.interaction(id, 0, name, text, position)
        if narration:
            file = f"rekaman-{id}.mp3"
            self.audios.append({"audioIDName": file, "filePath": f"{self.folder}/{file}",
                                "audioType": "mp3"})
            self.media.append((file, lambda path: narrate(narration, voice, path)))

    def uploaded_video(self, id, kind, name, file, make, position=(0, 1.5, 6)):
        self.interaction(id, kind, name, "", position, branded=True)
        self.videos.append({"videoIDName": file, "filePath": f"{self.folder}/{file}",
                            "videoType": "mp4"})
        self.media.append((file, make))

    def gallery(self, id, name, position, pictures):
        self.interaction(id, 5, name, "", position)
        images = []
        for order, (file, caption, colours) in enumerate(pictures, start=1):
            images.append({"imageName": file, "filePath": f"{self.folder}/{file}",
                           "imageOrder": order})
            self.media.append((file, lambda path, c=caption, g=colours: picture(path, c, g)))
        self.galleries.append({"interactionID": id, "imageModel": images})

    def document(self):
        return {
            "name": self.name, "uid": self.uid, "owner_uid": self.owner["uid"],
            "author": self.owner["name"], "description": self.description,
            "player": {"position": vec(0, 0, 0), "rotation": vec(0, 0, 0)},
            "lighting": {"rotation": vec(50, -30, 0)},
            "assets": {
                "objects": self.objects, "interactions": self.interactions,
                "bgms": self.bgms, "sfxs": [],
                "sky": {"id": 0, "name": self.sky, "sourcePath": self.sky_source},
                "recordedAudios": self.audios, "uploadedVideos": self.videos,
                "customImages": self.galleries,
            },
        }

    def content_entry(self):
        entry = {"uid": self.uid, "name": self.name, "owner_uid": self.owner["uid"],
                 "author": self.owner["name"], "description": self.description}
        if self.descriptions:
            entry["descriptions"] = self.descriptions
        if self.demo:
            entry["demo"] = True
        if self.quiz:
            entry["quiz"] = self.quiz
        return entry


def narrate(text, voice, path):
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "speech.wav")
        run("espeak-ng", "-v", voice, "-s", "150", "-w", wav, text)
        run("lame", "--quiet", "-m", "m", "-b", "32", "--resample", "22.05", wav, path)


def picture(path, caption, colours, size="480x270", pointsize=30):
    run(convert_program(), "-size", size, f"gradient:{colours[0]}-{colours[1]}",
        "-gravity", "center", "-font", "DejaVu-Sans-Bold", "-pointsize", str(pointsize),
        "-fill", "white", "-annotate", "0", caption, "-strip",
        "-define", "png:exclude-chunks=date,time", path)


def thumbnail(scene, colours):
    return lambda path: picture(path, scene.name, colours, size="320x180", pointsize=24)


def video(path, size, source, seconds=4):
    run("ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
        f"{source}=size={size}:rate=12:duration={seconds}",
        "-f", "lavfi", "-i", f"sine=frequency=440:duration={seconds}",
        "-c:v", "libx264", "-preset", "veryslow", "-crf", "34", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "24k", "-ac", "1", "-movflags", "+faststart",
        "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:v", "+bitexact",
        "-flags:a", "+bitexact", path)


def solar_system():
    scene = Scene("scn-tata-surya", "Sistem Tata Surya", TEACHER,
                  "Jelajahi Matahari dan planet-planetnya.",
                  {"english": "Explore the Sun and its planets."}, sky="Starfield",
                  sky_source="Skies/Starfield.mat", music=[(301, "Calm", "Music/Calm.mp3")])
    for id, name, x in ((201, "Sun", 0), (202, "Earth", 4), (203, "Moon", 5),
                        (204, "Mars", 8), (205, "Jupiter", 12)):
        scene.object(id, name, f"Models/Planets/{name}.prefab", (x, 1.5, 10),
                     pickup=name == "Earth")
    # An ordered path of four stand points, each with the planets seen from it.
    for index, (id, linked) in enumerate(((111, [201]), (112, [202, 203]), (113, [204]),
                                          (114, [205]))):
        scene.interaction(id, 1, f"Titik {index + 1}", str(index), (index * 4, 0, 6),
                          linked=linked)
    scene.popup(101, "Matahari", "Matahari adalah bintang di pusat tata surya kita.",
                (0, 2, 8), narration="Matahari adalah bintang di pusat tata surya kita.")
    scene.popup(102, "Bumi", "Bumi adalah planet ketiga dari Matahari dan memiliki satu bulan.",
                (4, 2, 8), narration="Bumi adalah planet ketiga dari Matahari.")
    scene.popup(103, "Mars", "Mars disebut planet merah karena tanahnya mengandung besi.",
                (8, 2, 8), narration="Mars disebut planet merah.")
    scene.popup(104, "Jupiter", "Jupiter adalah planet terbesar, sebuah raksasa gas.", (12, 2, 8))
    scene.interaction(121, 2, "Tur 360", "https://www.youtube.com/watch?v=OrvanaSky01",
                      (-4, 1.5, 6), descriptions="Tur 360 derajat tata surya", branded=True)
    scene.interaction(131, 4, "Ke Siklus Air", "scn-siklus-air", (16, 0, 6))
    scene.media.append(("soal-matahari.png",
                        lambda path: picture(path, "Pusat tata surya?", ("#f39c12", "#c0392b"))))
    scene.quiz = {
        "question_time_limit_minutes": 5,
        "allow_retake": False,
        "questions": [
            {"text": "Apa yang berada di pusat tata surya kita?", "type": "multiple_choice",
             "choices": ["Bumi", "Matahari", "Bulan"], "answers": [1], "anchor": 101,
             "score": 25, "image_name": "soal-matahari.png"},
            {"text": "Pilih semua planet berbatu.", "type": "multiple_answer",
             "choices": ["Bumi", "Jupiter", "Mars", "Saturnus"], "answers": [0, 2],
             "anchor": 102, "score": 25},
            {"text": "Planet manakah yang disebut planet merah?", "type": "multiple_choice",
             "choices": ["Venus", "Mars", "Neptunus"], "answers": [1], "anchor": 103,
             "score": 25},
            {"text": "Pilih semua raksasa gas.", "type": "multiple_answer",
             "choices": ["Jupiter", "Merkurius", "Saturnus"], "answers": [0, 2],
             "anchor": 104, "score": 25},
        ],
    }
    return scene, ("#0b1a3a", "#3b5998")


def water_cycle():
    scene = Scene("scn-siklus-air", "Siklus Air", TEACHER,
                  "Ikuti perjalanan air dari laut ke awan dan kembali lagi.",
                  {"english": "Follow water from the sea to the clouds and back."}, sky="Sky")
    for id, name, x in ((201, "Ocean", 0), (202, "Cloud", 4), (203, "Mountain", 8),
                        (204, "Sun", 12)):
        scene.object(id, name, f"Models/Nature/{name}.prefab", (x, 1, 10))
    # Stand points without an index: the viewer offers them freely.
    scene.interaction(111, 1, "Pantai", "", (0, 0, 5), linked=[201])
    scene.interaction(112, 1, "Lereng", "", (8, 0, 5), linked=[202, 203])
    scene.popup(101, "Penguapan", "Panas Matahari menguapkan air laut menjadi uap air.",
                (0, 2, 8), narration="Panas Matahari menguapkan air laut.")
    scene.popup(102, "Kondensasi", "Uap air mendingin dan membentuk awan.", (4, 3, 8),
                narration="Uap air mendingin dan membentuk awan.")
    scene.gallery(141, "Galeri Siklus Air", (8, 2, 8), [
        ("galeri-penguapan.png", "1. Penguapan", ("#1abc9c", "#2980b9")),
        ("galeri-awan.png", "2. Kondensasi", ("#bdc3c7", "#2c3e50")),
        ("galeri-hujan.png", "3. Hujan", ("#3498db", "#1f3a93")),
    ])
    scene.interaction(151, 3, "Video Siklus Air", "https://www.youtube.com/watch?v=OrvanaAir01",
                      (12, 1.5, 6), descriptions="Siklus air dalam satu menit", branded=True)
    scene.interaction(131, 4, "Ke Tata Surya", "scn-tata-surya", (-4, 0, 6))
    return scene, ("#16a085", "#2c3e50")


def volcano():
    scene = Scene("scn-gunung-berapi", "Gunung Berapi", TEACHER,
                  "Lihat letusan gunung berapi dari dekat.",
                  {"english": "See a volcanic eruption up close."}, sky="Sunset",
                  sky_source="Skies/Sunset.mat", music=[(301, "Bright", "Music/Bright.mp3")])
    scene.object(201, "Volcano", "Models/Nature/Volcano.prefab", (0, 0, 20), scale=3.0,
                 physics=True)
    scene.object(202, "Rock", "Models/Nature/Rock.prefab", (2, 0.5, 4), pickup=True,
                 physics=True, distance=2.0)
    scene.interaction(111, 1, "Kaki Gunung", "0", (0, 0, 4), linked=[202])
    scene.interaction(112, 1, "Puncak", "1", (0, 0, 14), linked=[201])
    scene.popup(101, "Magma", "Magma adalah batuan cair di bawah permukaan bumi.", (1, 2, 6),
                narration="Magma adalah batuan cair di bawah permukaan bumi.")
    scene.popup(102, "Lava", "Magma yang keluar ke permukaan disebut lava.", (-1, 2, 12))
    scene.uploaded_video(161, 6, "Video Letusan", "video-161.mp4",
                         lambda path: video(path, "320x180", "testsrc2"))
    scene.uploaded_video(171, 7, "Video 360 Kawah", "video360-171.mp4",
                         lambda path: video(path, "512x256", "rgbtestsrc"), position=(-3, 1.5, 6))
    scene.quiz = {
        "question_time_limit_minutes": 3,
        "allow_retake": True,
        "questions": [
            {"text": "Batuan cair di bawah permukaan bumi disebut ...",
             "type": "multiple_choice", "choices": ["Lava", "Magma", "Abu"], "answers": [1],
             "anchor": 101, "score": 50},
            {"text": "Pilih semua yang keluar saat gunung meletus.", "type": "multiple_answer",
             "choices": ["Lava", "Salju", "Abu vulkanik"], "answers": [0, 2], "anchor": 102,
             "score": 50},
        ],
    }
    return scene, ("#e74c3c", "#2c3e50")


def demo_lab():
    scene = Scene("scn-demo-lab", "Laboratorium Virtual", DEMO_AUTHOR,
                  "Try Orvana Lab in a small science laboratory.",
                  {"indonesian": "Coba Orvana Lab di laboratorium sains kecil."}, demo=True)
    scene.object(201, "Microscope", "Models/Lab/Microscope.prefab", (0, 1, 3), pickup=True)
    scene.interaction(111, 1, "Meja", "", (0, 0, 2), linked=[201])
    scene.popup(101, "Microscope", "A microscope makes tiny things look large.", (0, 2, 4),
                narration="A microscope makes tiny things look large.", voice="en")
    return scene, ("#8e44ad", "#2c3e50")


def demo_body():
    scene = Scene("scn-demo-tubuh", "Tubuh Manusia", DEMO_AUTHOR,
                  "Meet the heart, the pump of the human body.",
                  {"indonesian": "Kenali jantung, pompa tubuh manusia."}, demo=True,
                  sky="")  # a lesson without a sky: the viewer keeps its blank sky
    scene.object(201, "Heart", "Models/Body/Heart.prefab", (0, 1.5, 3))
    scene.popup(101, "Heart", "The heart beats about one hundred thousand times a day.",
                (0, 2.5, 4))
    return scene, ("#c0392b", "#641e16")


TRANSLATIONS = {
    "Sun": "Matahari", "Earth": "Bumi", "Moon": "Bulan", "Mars": "Mars", "Jupiter": "Jupiter",
    "Ocean": "Samudra", "Cloud": "Awan", "Mountain": "Gunung", "Volcano": "Gunung Berapi",
    "Rock": "Batu", "Microscope": "Mikroskop", "Heart": "Jantung",
}


def profile_picture(path, colours, size=128):
    """A square vertical gradient between two "#rrggbb" colours, as an 8-bit RGB PNG."""
    top, bottom = ([int(c[i:i + 2], 16) for i in (1, 3, 5)] for c in colours)
    rows = b""
    for y in range(size):
        pixel = bytes(round(t + (b - t) * y / (size - 1)) for t, b in zip(top, bottom))
        rows += b"\0" + pixel * size

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png)


PROFILE_COLOURS = [("#1f6f8b", "#99d8c9"), ("#8b1f4f", "#f4a6c0"), ("#4f8b1f", "#c9f4a6"),
                   ("#5a3e8b", "#cbb8f4")]


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        json.dump(value, out, ensure_ascii=False, indent=2)
        out.write("\n")


def main():
    for tool in ("espeak-ng", "lame", "ffmpeg"):
        if not shutil.which(tool):
            sys.exit(f"make_sample: {tool} is missing (apt-get install espeak-ng lame ffmpeg "
                     "imagemagick)")
    built = [solar_system(), water_cycle(), volcano(), demo_lab(), demo_body()]
    scenes = [scene for scene, _ in built]
    by_uid = {scene.uid: scene for scene in scenes}

    shutil.rmtree(STORAGE, ignore_errors=True)
    write_json(os.path.join(STORAGE, "orvana-lab/ServerStatus.json"),
               {"status": "200", "message": "Orvana Lab is running."})
    for scene, colours in built:
        folder = os.path.join(STORAGE, scene.folder)
        write_json(os.path.join(folder, "Viewer.json"), scene.document())
        for file, make in scene.media + [("Thumbnail.png", thumbnail(scene, colours))]:
            make(os.path.join(folder, file))

    # Each user's profile picture, as the shared-scene tile shows the author's.
    for user, colours in zip([TEACHER] + STUDENTS + [DEMO_AUTHOR], PROFILE_COLOURS):
        profile_picture(os.path.join(STORAGE, "orvana-lab/ProfilePictures", user["uid"] + ".png"),
                        colours)

    volcano_folder = by_uid["scn-gunung-berapi"].folder
    content = {
        "users": [TEACHER] + STUDENTS + [DEMO_AUTHOR],
        "classrooms": [
            {"uid": "kls-ipa-7a", "name": "IPA Kelas 7A", "author": TEACHER["name"],
             "description": "Ilmu Pengetahuan Alam untuk kelas 7A.",
             "owner_uid": TEACHER["uid"], "code": "482913", "open": True, "capacity": 40,
             "scenes": ["scn-tata-surya", "scn-siklus-air", "scn-gunung-berapi"],
             "members": ["budi-santoso"]},
            {"uid": "kls-klub-sains", "name": "Klub Sains", "author": TEACHER["name"],
             "description": "Eksperimen seru setiap Jumat.", "owner_uid": TEACHER["uid"],
             "code": "004711", "open": True, "capacity": 30,
             "scenes": ["scn-gunung-berapi", "scn-siklus-air"], "members": []},
            {"uid": "kls-arsip-2023", "name": "Arsip IPA 2023", "author": TEACHER["name"],
             "description": "Kelas tahun lalu, sudah ditutup.", "owner_uid": TEACHER["uid"],
             "code": "135790", "open": False, "scenes": ["scn-tata-surya"], "members": []},
        ],
        "scenes": [scene.content_entry() for scene in scenes],
        "translations": [{"original": name, "english": name, "indonesian": indonesian}
                         for name, indonesian in TRANSLATIONS.items()],
        "viewer_versions": [
            {"device": device, "version": "1.0.0", "force_update": False}
            for device in ("android", "desktop", "headless")
        ],
        "video_links": [
            {"url": "https://www.youtube.com/watch?v=OrvanaSky01",
             "file": f"{volcano_folder}/video360-171.mp4"},
            {"url": "https://www.youtube.com/watch?v=OrvanaAir01",
             "file": f"{volcano_folder}/video-161.mp4"},
        ],
    }
    write_json(os.path.join(HERE, "content.json"), content)
    # The archives of the catalogue go back into the fresh storage tree.
    make_catalogue.pack(sys.argv[1] if len(sys.argv) > 1 else make_catalogue.default_pack())


if __name__ == "__main__":
    main()

"""A content folder for browsing runs: the sample lessons plus a classroom "Kelas Latihan" (code
246810, student rina-putri) holding N practice scenes, copies of "Siklus Air"."""

import json
import os
import shutil

PRACTICE_CODE = "246810"
PRACTICE_CLASSROOM = "Kelas Latihan"


def practice_scene_name(i):
    return "Latihan %03d" % i


def make_content(sample, target, scenes):
    shutil.copytree(sample, target, ignore=shutil.ignore_patterns("state.sqlite"))
    path = os.path.join(target, "content.json")
    with open(path, encoding="utf-8") as f:
        content = json.load(f)
    user_data = os.path.join(target, "storage", "orvana-lab", "UserData", "sari-wulandari")
    source = os.path.join(user_data, "Siklus Air")
    uids = []
    for i in range(1, scenes + 1):
        name = practice_scene_name(i)
        folder = os.path.join(user_data, name)
        os.makedirs(folder)
        shutil.copy(os.path.join(source, "Thumbnail.png"), folder)
        with open(os.path.join(source, "Viewer.json"), encoding="utf-8") as f:
            document = json.load(f)
        uid = "scn-latihan-%03d" % i
        document["name"], document["uid"] = name, uid
        with open(os.path.join(folder, "Viewer.json"), "w", encoding="utf-8") as f:
            json.dump(document, f)
        content["scenes"].append({"uid": uid, "name": name, "owner_uid": "sari-wulandari",
                                  "author": "Sari Wulandari", "description": "Latihan"})
        uids.append(uid)
    content["classrooms"].append({"uid": "kls-latihan", "name": PRACTICE_CLASSROOM,
                                  "author": "Sari Wulandari", "description": "Latihan",
                                  "owner_uid": "sari-wulandari", "code": PRACTICE_CODE,
                                  "open": True, "scenes": uids, "members": ["rina-putri"]})
    with open(path, "w", encoding="utf-8") as f:
        json.dump(content, f)
    return target

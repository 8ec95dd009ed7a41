#!/usr/bin/env python3
# Refuses an include that runs against the layers: a file of a library may include only headers
# of its own library and of the libraries it links. The build runs it once per library, from the
# rules file cmake/layers.cmake writes; on success it touches the stamp the library waits for.
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_rules(path):
    rules = {"root": "", "library": "", "links": [], "roots": [], "folders": {}, "allow": {},
             "files": []}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, _, rest = line.rstrip("\n").partition(" ")
            if key in ("root", "library"):
                rules[key] = rest
            elif key in ("links", "roots"):
                rules[key] = rest.split()
            elif key == "folder":
                folder, owner = rest.split()
                rules["folders"][folder] = owner
            elif key == "allow":
                source, header, reason = (rest.split(" ", 2) + [""])[:3]
                rules["allow"][(source, header)] = reason
            elif key == "file":
                rules["files"].append(rest)
    return rules


# The repository path an include names, or None for one outside the checked code (a system or
# third-party header written with quotes, or a header beside the file).
def resolve(source, name, roots):
    if name.startswith("./") or name.startswith("../"):
        return os.path.normpath(os.path.join(os.path.dirname(source), name))
    if "/" not in name:
        return None
    return os.path.normpath(name) if name.split("/", 1)[0] in roots else None


# The library that holds `path`: the owner of its longest folder prefix.
def owner_of(path, folders):
    folder = os.path.dirname(path)
    while folder:
        if folder in folders:
            return folders[folder]
        folder = os.path.dirname(folder)
    return None


def main(rules_path, stamp_path):
    rules = read_rules(rules_path)
    library = rules["library"]
    reachable = set(rules["links"]) | {library}
    below = " ".join(sorted(rules["links"])) or "none of ours"
    errors = []
    used_allowances = set()
    for source in rules["files"]:
        with open(os.path.join(rules["root"], source), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = resolve(source, match.group(1), rules["roots"])
                if header is None:
                    continue
                owner = owner_of(header, rules["folders"])
                if owner in reachable:
                    continue
                if (source, header) in rules["allow"]:
                    used_allowances.add((source, header))
                    continue
                name = match.group(1)
                if owner:
                    what = f'includes "{name}" of {owner}, which {library} does not link'
                else:
                    what = f'includes "{name}", which no library of the layers holds'
                errors.append(
                    f"{source}:{number}: error: {what}\n"
                    f"  layer rule: a file includes only headers of its own library and of the "
                    f"libraries it links, the layers below it; {library} links {below}")
    for (source, header), reason in sorted(rules["allow"].items()):
        if (source, header) not in used_allowances:
            errors.append(
                f"{source}: error: the allow-list accepts its include of {header}, which it no "
                f"longer makes; remove that entry ({reason}).")
    if errors:
        print("\n".join(errors), file=sys.stderr)
        return 1
    with open(stamp_path, "w", encoding="utf-8") as f:
        f.write(f"{library}: {len(rules['files'])} files checked\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

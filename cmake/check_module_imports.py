#!/usr/bin/env python3
# Refuses a program that lacks a symbol its module takes from it: the window module links only
# its own libraries, and what it needs of the engine and the viewer the program exports. A symbol
# the program's link left out would make every window run fail to load the module, so the build
# fails at once instead, naming the symbols.
# Usage: check_module_imports.py MODULE PROGRAM
import re
import subprocess
import sys


def dynamic_symbols(path, defined):
    """Names of the dynamic symbols of `path`, defined ones or strong undefined ones."""
    option = "--defined-only" if defined else "--undefined-only"
    out = subprocess.run(["nm", "-D", option, path], check=True, capture_output=True,
                         text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        kind, name = parts[-2], parts[-1]
        if not defined and kind != "U":
            continue  # weak references may stay unresolved
        names.add(name.split("@")[0])
    return names


def libraries_of(path):
    """The shared libraries the loader maps for `path`, by ldd."""
    out = subprocess.run(["ldd", path], check=True, capture_output=True, text=True).stdout
    # "name => /path (address)", and the loader itself as "/path (address)".
    return [m.group(1) for m in re.finditer(r"(?:=> |^\s*)(/\S+)", out, re.M)]


def main(module, program):
    wanted = dynamic_symbols(module, defined=False)
    for library in libraries_of(module):
        wanted -= dynamic_symbols(library, defined=True)
    missing = sorted(wanted - dynamic_symbols(program, defined=True))
    if missing:
        demangled = subprocess.run(["c++filt"], input="\n".join(missing), capture_output=True,
                                   text=True).stdout.split("\n")
        sys.exit("%s: lacks %d symbol(s) that %s takes from it:\n  %s" % (
            program, len(missing), module, "\n  ".join(d for d in demangled if d)))


if __name__ == "__main__":
    main(*sys.argv[1:3])

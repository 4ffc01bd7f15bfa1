#!/usr/bin/env python3
"""Every #include "..." of our sources names a header of its own room or of a
room below it, so that the arrows between rooms run one way.

    check_rooms.py [root]     prints each include that runs upward or
                              sideways, and fails when there is any
"""
import pathlib
import re
import sys

# Each room and the rooms directly below it that it may include; a room may
# also include whatever those may. The build says the same: each room's
# library links only these (signer/CMakeLists.txt, framework/CMakeLists.txt).
ROOMS = {
    "module": ["control", "signer/signing", "signer/verifying", "framework/olecontrol", "framework/dialogs",
               "framework/registration", "runtime"],
    "control": ["signer/signing", "signer/verifying", "framework/olecontrol", "framework/dialogs",
                "framework/registration"],
    "signer/signing": ["signer/xades", "signer/keys"],
    "signer/xades": ["signer/certificates", "signer/document", "signer/options"],
    "signer/verifying": ["signer/keys", "signer/crypto", "signer/certificates", "signer/document",
                         "signer/options"],
    "signer/keys": ["signer/crypto", "signer/options"],
    "signer/crypto": ["signer/libraries"],
    "signer/certificates": ["signer/libraries"],
    "signer/document": ["signer/libraries"],
    "signer/options": ["signer/libraries"],
    "signer/libraries": ["framework/errors", "framework/basics"],
    "framework/olecontrol": ["framework/com"],
    "framework/dialogs": ["framework/com"],
    "framework/registration": ["framework/com"],
    "framework/com": ["framework/errors"],
    "framework/errors": ["framework/server"],
    "framework/server": ["framework/basics"],
    "framework/basics": [],
    "runtime": [],
}
# The folders that hold rooms: every folder of sources in them must be one.
PARENTS = ["signer", "framework"]
SOURCE = re.compile(r".*\.(cpp|h)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def below(room):
    """The rooms that room may include, itself among them."""
    seen, todo = {room}, [room]
    while todo:
        for lower in ROOMS[todo.pop()]:
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen


def room_of(root, path):
    """The room of a source file: the longest room folder that holds it."""
    relative = path.relative_to(root).as_posix()
    rooms = [room for room in ROOMS if relative.startswith(room + "/")]
    return max(rooms, key=len) if rooms else None


def cycles():
    """Rooms that reach themselves through their lower rooms."""
    return sorted(room for room in ROOMS for lower in ROOMS[room] if room in below(lower))


def findings(root):
    root = pathlib.Path(root)
    found = [f"{room} is below one of its own lower rooms" for room in cycles()]
    for parent in PARENTS:
        for path in sorted((root / parent).rglob("*")):
            if SOURCE.match(path.name) and room_of(root, path) is None:
                found.append(f"{path.relative_to(root).as_posix()}: in no room")
    headers = {}
    for room in ROOMS:
        for path in (root / room).rglob("*.h"):
            headers.setdefault(path.name, set()).add(room)
    for name, rooms in sorted(headers.items()):
        if len(rooms) > 1:
            found.append(f"{name}: a header of this name in {', '.join(sorted(rooms))}")
    for room in ROOMS:
        allowed = below(room)
        for path in sorted((root / room).rglob("*")):
            if not SOURCE.match(path.name) or room_of(root, path) != room:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for included in INCLUDE.findall(text):
                name = pathlib.PurePosixPath(included).name
                if (path.parent / included).exists() and name not in headers:
                    continue  # a file of the room's own, such as a resource header
                owners = headers.get(name)
                if owners is None:
                    found.append(f"{path.relative_to(root).as_posix()}: {included} is in no room")
                elif not owners & allowed:
                    found.append(f"{path.relative_to(root).as_posix()}: {included} is in "
                                 f"{', '.join(sorted(owners))}, not below {room}")
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    found = findings(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

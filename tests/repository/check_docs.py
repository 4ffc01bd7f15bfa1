#!/usr/bin/env python3
"""The Markdown files hold together: every relative link resolves to a file
of the repository (and its #anchor to a heading there, by GitHub's rule for
heading anchors), and the README's quick start runs what CI runs.

    check_docs.py [root]     prints each broken link or missing command,
                             and fails when there is any
"""
import pathlib
import re
import subprocess
import sys
import urllib.parse

FENCE = re.compile(r"^(```|~~~)")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_LINK = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s.*)?$")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
QUICK_START = "Quick start"


def prose_lines(text):
    """The lines outside fenced code blocks, with their numbers."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line.lstrip()):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def slug(heading):
    """GitHub's anchor of a heading: its text in lower case, without what is
    neither a letter, a digit, a space, a hyphen nor an underscore, spaces as
    hyphens."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text stays
    text = re.sub(r"<[^>]+>", "", text).replace("`", "").lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors(text):
    """Every heading's anchor; a repeated one gets -1, -2, ... as on GitHub."""
    found, counts = set(), {}
    for _, line in prose_lines(text):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        count = counts.get(base, 0)
        counts[base] = count + 1
        found.add(base if count == 0 else f"{base}-{count}")
    return found


def links(text):
    for number, line in prose_lines(text):
        line = CODE_SPAN.sub("", line)
        for match in INLINE_LINK.finditer(line):
            yield number, match.group(1)
        match = REFERENCE_LINK.match(line)
        if match:
            yield number, match.group(1)


def markdown_files(root):
    listed = subprocess.run(["git", "-C", str(root), "ls-files", "--cached", "--others",
                             "--exclude-standard", "*.md"],
                            check=True, capture_output=True, text=True).stdout.split()
    return [root / name for name in listed if (root / name).is_file()]


def link_findings(root, files):
    found = []
    for path in files:
        text = path.read_text(encoding="utf-8")
        for number, target in links(text):
            if SCHEME.match(target):
                continue
            where = f"{path.relative_to(root).as_posix()}:{number}"
            file_part, _, anchor = target.partition("#")
            destination = (path.parent / urllib.parse.unquote(file_part)).resolve() if file_part else path
            if root.resolve() not in destination.parents and destination != root.resolve():
                found.append(f"{where}: {target} leaves the repository")
            elif not destination.exists():
                found.append(f"{where}: {target}: no such file")
            elif anchor:
                if destination.suffix != ".md" or destination.is_dir():
                    found.append(f"{where}: {target}: an anchor into a file that is not Markdown")
                elif urllib.parse.unquote(anchor) not in anchors(destination.read_text(encoding="utf-8")):
                    found.append(f"{where}: {target}: no heading with the anchor #{anchor}")
    return found


def commands(text):
    """The command lines of a shell script or a shell block: comments, blank
    lines and shell options left out, an exec in front dropped."""
    found = []
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if not line or line.startswith(("set ", "cd ")):
            continue
        found.append(re.sub(r"^exec\s+", "", line))
    return found


def quick_start(readme):
    """The commands of the first shell block under the Quick start heading."""
    lines = readme.splitlines()
    start = next((i for i, line in enumerate(lines)
                  if HEADING.match(line) and HEADING.match(line).group(2).startswith(QUICK_START)), None)
    if start is None:
        return None
    block, inside = [], False
    for line in lines[start + 1:]:
        if FENCE.match(line):
            if inside:
                return commands("\n".join(block))
            inside = True
        elif inside:
            block.append(line)
        elif HEADING.match(line):
            break
    return None


def quick_start_findings(root):
    readme = (root / "README.md").read_text(encoding="utf-8")
    shown = quick_start(readme)
    if shown is None:
        return ["README.md: no shell block under a heading 'Quick start'"]
    found = []
    for command in commands((root / ".ci" / "run").read_text(encoding="utf-8")):
        if command not in shown:
            found.append(f"README.md: the quick start does not show what .ci/run runs: {command}")
    for command in shown:
        script = command.split()[1] if command.startswith("bash ") and len(command.split()) > 1 else None
        if script is None or not (root / script).is_file():
            found.append(f"README.md: the quick start's {command!r} runs no script of the repository")
    return found


def findings(root):
    root = pathlib.Path(root)
    return link_findings(root, markdown_files(root)) + quick_start_findings(root)


def main(argv):
    root = argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    found = findings(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

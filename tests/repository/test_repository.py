#!/usr/bin/env python3
"""The repository's own checks, each on this repository (clean) and on a
small tree that carries the fault it is there to catch."""
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_docs  # noqa: E402
import check_rooms  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]


def write(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(textwrap.dedent(text), encoding="utf-8")


class RoomsTest(unittest.TestCase):
    def test_this_repository_includes_only_downward(self):
        self.assertEqual(check_rooms.findings(ROOT), [])

    def test_every_room_exists(self):
        self.assertEqual([room for room in check_rooms.ROOMS if not (ROOT / room).is_dir()], [])

    def test_include_that_runs_against_the_arrows(self):
        cases = [
            # (file, its include, what the finding names)
            ("signer/document/Limits.cpp", "XmlSigner.h", "not below signer/document"),
            ("signer/keys/Checks.cpp", "ElementIds.h", "not below signer/keys"),  # sideways
            ("framework/basics/Owner.h", "ErrorBox.h", "not below framework/basics"),
            ("signer/libraries/Glue.cpp", "OleControl.h", "not below signer/libraries"),
            ("control/Ctrl.cpp", "Missing.h", "is in no room"),
        ]
        for source, included, expected in cases:
            with self.subTest(source=source, included=included), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                write(root, {
                    "signer/signing/XmlSigner.h": "#pragma once\n",
                    "signer/document/ElementIds.h": "#pragma once\n",
                    "framework/errors/ErrorBox.h": "#pragma once\n",
                    "framework/olecontrol/OleControl.h": '#include "ErrorBox.h"\n',
                    source: f'#include "{included}"\n',
                })
                found = check_rooms.findings(root)
                self.assertEqual(len(found), 1, found)
                self.assertIn(source, found[0])
                self.assertIn(expected, found[0])

    def test_downward_include_passes(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            write(root, {
                "signer/signing/XmlSigner.h": '#include "ElementIds.h"\n#include "UniqueHandle.h"\n',
                "signer/document/ElementIds.h": "#pragma once\n",
                "framework/basics/UniqueHandle.h": "#pragma once\n",
            })
            self.assertEqual(check_rooms.findings(root), [])

    def test_file_outside_every_room_and_header_in_two(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            write(root, {
                "signer/Stray.cpp": "\n",
                "signer/keys/Same.h": "\n",
                "signer/crypto/Same.h": "\n",
            })
            found = check_rooms.findings(root)
            self.assertEqual(sorted(found), [
                "Same.h: a header of this name in signer/crypto, signer/keys",
                "signer/Stray.cpp: in no room",
            ])

    def test_a_cycle_between_rooms(self):
        rooms = dict(check_rooms.ROOMS, **{"framework/basics": ["framework/com"]})
        original = check_rooms.ROOMS
        check_rooms.ROOMS = rooms
        try:
            self.assertIn("framework/com", check_rooms.cycles())
        finally:
            check_rooms.ROOMS = original


def git_tree(files):
    tmp = tempfile.TemporaryDirectory()
    root = pathlib.Path(tmp.name)
    write(root, files)
    subprocess.run(["git", "init", "-q", str(root)], check=True)
    return tmp, root


CI_RUN = "#!/usr/bin/env bash\nset -euo pipefail\ncd \"$(dirname \"$0\")/..\"\nexec bash scripts/test.sh\n"
README = """\
    # Product

    ## Quick start

    ```sh
    bash scripts/demo.sh   # the demo
    bash scripts/test.sh   # the suite
    ```

    See [the guide](docs/using.md#the-members) and [Limits](docs/limits.md).
    """


class DocsTest(unittest.TestCase):
    def test_this_repository_holds_together(self):
        self.assertEqual(check_docs.findings(ROOT), [])

    def test_slugs_follow_githubs_rule(self):
        cases = [
            ("Quick start (Debian, as root)", "quick-start-debian-as-root"),
            ("Elliptic-curve keys: what is proven here and what only on Windows",
             "elliptic-curve-keys-what-is-proven-here-and-what-only-on-windows"),
            ("Brazil's NF-e (and CT-e, MDF-e, eSocial)", "brazils-nf-e-and-ct-e-mdf-e-esocial"),
            ("`SignatureMethod` and `KeyInfo`", "signaturemethod-and-keyinfo"),
            ("EN 319 132-1 baseline_B", "en-319-132-1-baseline_b"),
            ("Ação — Ñandú", "ação--ñandú"),
        ]
        for heading, expected in cases:
            with self.subTest(heading=heading):
                self.assertEqual(check_docs.slug(heading), expected)
        self.assertEqual(check_docs.anchors("# A\n## A\n```\n# B\n```\n## A\n"), {"a", "a-1", "a-2"})

    def test_good_tree_passes(self):
        tmp, root = git_tree({
            ".ci/run": CI_RUN, "scripts/test.sh": "\n", "scripts/demo.sh": "\n", "README.md": README,
            "docs/using.md": "# Using it\n\n## The members\n\nBack to [the README](../README.md#quick-start).\n",
            "docs/limits.md": "# Limits\n",
        })
        with tmp:
            self.assertEqual(check_docs.findings(root), [])

    def test_each_fault_is_found(self):
        cases = [
            # (file that changes, its text, what the finding says)
            ("docs/limits.md", "# Limits\n\n[gone](missing.md)\n", "docs/limits.md:3: missing.md: no such file"),
            ("docs/limits.md", "# Limits\n\n[x](using.md#the-member)\n", "no heading with the anchor #the-member"),
            ("docs/limits.md", "# Limits\n\n[x](#limit)\n", "docs/limits.md:3: #limit: no heading"),
            ("docs/limits.md", "# Limits\n\n[x]: ../../outside.md\n", "leaves the repository"),
            ("README.md", README.replace("    bash scripts/test.sh   # the suite\n", ""),
             "does not show what .ci/run runs: bash scripts/test.sh"),
            ("README.md", README.replace("scripts/demo.sh", "scripts/show.sh"),
             "'bash scripts/show.sh' runs no script"),
            ("README.md", README.replace("Quick start", "First steps"), "no shell block under a heading"),
        ]
        for name, text, expected in cases:
            with self.subTest(name=name, expected=expected):
                files = {
                    ".ci/run": CI_RUN, "scripts/test.sh": "\n", "scripts/demo.sh": "\n", "README.md": README,
                    "docs/using.md": "# Using it\n\n## The members\n", "docs/limits.md": "# Limits\n",
                }
                files[name] = text
                tmp, root = git_tree(files)
                with tmp:
                    found = check_docs.findings(root)
                self.assertEqual(len(found), 1, found)
                self.assertIn(expected, found[0])

    def test_links_in_code_are_not_links(self):
        text = "# T\n\n`[a](nowhere.md)`\n\n```md\n[b](nowhere.md)\n```\n\n[c](https://example.org/x.md)\n"
        self.assertEqual(list(check_docs.links(text)), [(9, "https://example.org/x.md")])


if __name__ == "__main__":
    unittest.main()

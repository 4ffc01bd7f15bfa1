#!/usr/bin/python3
"""Checks that every SignedXml that conformance_signing wrote is the
document it was handed with the control's Signature added, and nothing else
changed: no namespace declaration added or dropped, no attribute, text,
comment or processing instruction changed.

  check-signed-document.py <signed dir> <corpus dir>...

Both texts are read by expat without namespace processing, so that a
namespace declaration is an attribute like any other, and the root elements
are compared as trees: each element's name as written (its prefix
included), its attributes as a set of name and value, and its children in
order (elements, text with adjacent pieces joined, comments, processing
instructions). So the comparison is blind to exactly what XML makes the
same for every reader of the text:
- the order of attributes, their quotes, white space inside tags, and an
  empty-element tag against a start and end tag;
- line ends, character references, the entity references of the internal
  DTD subset against their text, CDATA sections against their text;
- the attributes that the internal subset defaults and the values of the
  types it declares (ID, NMTOKENS, ...), normalised: SignedXml carries no
  DOCTYPE, so it writes them out as the reader of the original sees them;
- everything outside the root element (XML declaration, DOCTYPE, comments
  and processing instructions around it), which SignedXml leaves out.
The control's Signature is cut out first: the Signature element of XML
Signature's namespace whose SignatureValue the original does not hold."""
import os
import sys
import xml.parsers.expat

import corpus_files

DSIG = "http://www.w3.org/2000/09/xmldsig#"
# Differences shown for each file that differs.
SHOWN = 5


class Element:
    def __init__(self, name, attributes):
        self.name = name
        self.attributes = attributes
        self.children = []

    def __repr__(self):
        return f"<{self.name}>"


def root_of(data):
    """The root element of a text as expat reads it."""
    parser = xml.parsers.expat.ParserCreate()
    document = Element(None, {})
    open_elements = [document]

    def inside_root():
        return len(open_elements) > 1

    def start(name, attributes):
        element = Element(name, attributes)
        open_elements[-1].children.append(element)
        open_elements.append(element)

    def text(piece):
        if not inside_root():
            return
        children = open_elements[-1].children
        if children and isinstance(children[-1], str):
            children[-1] += piece
        else:
            children.append(piece)

    def comment(content):
        if inside_root():
            open_elements[-1].children.append(("comment", content))

    def instruction(target, content):
        if inside_root():
            open_elements[-1].children.append(("processing instruction", target, content))

    parser.StartElementHandler = start
    parser.EndElementHandler = lambda name: open_elements.pop()
    parser.CharacterDataHandler = text
    parser.CommentHandler = comment
    parser.ProcessingInstructionHandler = instruction
    parser.Parse(data, True)
    return next(child for child in document.children if isinstance(child, Element))


def text_of(element):
    return "".join(child for child in element.children if isinstance(child, str))


def signatures(root):
    """(parent, Signature element, its SignatureValue) for every Signature of
    XML Signature's namespace, the default namespace followed down from the root."""
    found = []

    def walk(element, default):
        for child in element.children:
            if not isinstance(child, Element):
                continue
            child_default = child.attributes.get("xmlns", default)
            if child.name == "Signature" and child_default == DSIG:
                values = [text_of(v) for v in child.children if isinstance(v, Element) and v.name == "SignatureValue"]
                found.append((element, child, values[0] if values else None))
            walk(child, child_default)

    walk(root, root.attributes.get("xmlns"))
    return found


def differences(original, signed, path=""):
    """What differs between two elements, each with where it is."""
    if original.name != signed.name:
        yield f"{path}: element {signed.name} in place of {original.name}"
        return
    path = f"{path}/{original.name}"
    for name in sorted(set(original.attributes) | set(signed.attributes)):
        before, after = original.attributes.get(name), signed.attributes.get(name)
        if before is None:
            yield f"{path}: {name}={after!r} added"
        elif after is None:
            yield f"{path}: {name}={before!r} dropped"
        elif before != after:
            yield f"{path}: {name}={before!r} became {after!r}"
    if len(original.children) != len(signed.children):
        yield f"{path}: {len(original.children)} children became {len(signed.children)}"
    for before, after in zip(original.children, signed.children):
        if isinstance(before, Element) and isinstance(after, Element):
            yield from differences(before, after, path)
        elif before != after:
            yield f"{path}: {before!r} became {after!r}"


def check(original_path, signed_path):
    """The differences of one SignedXml from its original, after cutting out the control's Signature."""
    with open(original_path, "rb") as f:
        original = root_of(f.read())
    with open(signed_path, "rb") as f:
        signed = root_of(f.read())
    theirs = {value for _, _, value in signatures(original)}
    ours = [(parent, element) for parent, element, value in signatures(signed) if value not in theirs]
    if len(ours) != 1:
        return [f"{len(ours)} Signatures of the control's in place of one"]
    parent, element = ours[0]
    parent.children.remove(element)
    return list(differences(original, signed))


def main():
    signed_dir, corpus_dirs = sys.argv[1], sys.argv[2:]
    originals = corpus_files.originals(corpus_dirs)
    checked = differing = 0
    for name in sorted(os.listdir(signed_dir)):
        if not name.endswith(".signed.xml"):
            continue
        checked += 1
        try:
            found = check(originals[corpus_files.document_name(name)], os.path.join(signed_dir, name))
        except xml.parsers.expat.ExpatError as error:
            found = [f"not well-formed: {error}"]
        if found:
            differing += 1
            for difference in found[:SHOWN]:
                print(f"FAILED: {name}: {difference}")
            if len(found) > SHOWN:
                print(f"FAILED: {name}: and {len(found) - SHOWN} more")
    print(f"{checked} signed documents checked")
    print(f"{checked - differing} passed, {differing} failed")
    return 1 if differing or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

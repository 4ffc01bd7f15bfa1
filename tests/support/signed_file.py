#!/usr/bin/python3
"""What the Linux-side checks need to know of a signed file: the Id that its
last Signature references, the xmlsec1 options that make that Id known, and a
tampered copy that changes what the digest covers.

  signed_file.py tamper <file>          the tampered copy, on standard output
  signed_file.py xmlsec1-id-args <file> xmlsec1's --id-attr options, one a line"""
import re
import sys
import xml.etree.ElementTree as ElementTree

SIGNATURE_START = '<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"'
ID_NAMES = ("Id", "ID", "id")


def reference_id(text):
    """The Id that the last Signature's Reference names, or None for the whole document."""
    uris = re.findall(r'<Reference URI="([^"]*)"', text)
    return uris[-1][1:] if uris and uris[-1].startswith("#") else None


def tamper(text):
    """Content that the digest covers: an element at the start of the signed
    element, or in front of the first signature for the whole document."""
    wanted = reference_id(text)
    if wanted is None:
        at = text.find(SIGNATURE_START)
        return None if at < 0 else text[:at] + "<tampered/>" + text[at:]
    for tag in re.finditer(r"<[A-Za-z_][^<>]*>", text):
        if re.search(r'\s[\w.:-]+\s*=\s*["\']' + re.escape(wanted) + r'["\']', tag.group(0)):
            if tag.group(0).endswith("/>"):
                return None
            return text[:tag.end()] + "<tampered/>" + text[tag.end():]
    return None


def xmlsec1_id_args(path):
    """--id-attr:<name> <namespace>:<element> for each element that carries the
    referenced Id in an attribute without a namespace named Id, ID or id
    (xml:id and the DTD's ID attributes xmlsec1 knows by itself)."""
    with open(path, encoding="utf-8") as f:
        wanted = reference_id(f.read())
    if wanted is None:
        return []
    args = []
    try:
        elements = ElementTree.parse(path).iter()
    except ElementTree.ParseError:
        return []
    for element in elements:
        for name in ID_NAMES:
            if element.get(name) == wanted:
                namespace, _, local = element.tag[1:].rpartition("}") if element.tag.startswith("{") else ("", "", element.tag)
                node = f"{namespace}:{local}" if namespace else local
                if ["--id-attr:" + name, node] not in [args[i:i + 2] for i in range(0, len(args), 2)]:
                    args += ["--id-attr:" + name, node]
    return args


if __name__ == "__main__":
    command, file = sys.argv[1:3]
    if command == "tamper":
        with open(file, encoding="utf-8") as f:
            tampered = tamper(f.read())
        if tampered is None:
            sys.exit(1)
        sys.stdout.write(tampered)
    elif command == "xmlsec1-id-args":
        for arg in xmlsec1_id_args(file):
            print(arg)
    else:
        sys.exit(f"unknown command {command}")

#!/usr/bin/python3
"""Checks every text that conformance_signing wrote with one verifier, and
that a tampered copy of each fails.

  verify-conformance.py <verifier> <signed dir> <certificate dir> <work dir> <corpus dir>...

Verifiers: xmlsec1, santuario (Java), mono (.NET SignedXml), xml-crypto
(Node.js), c14n (libxml2's canonicaliser and openssl, no XML-Signature
library). Files are named <document>.<certificate><method><shape>.<kind>.xml,
the method "" for RSA-SHA1, "-sha256" or "-sha512", the shape "" for the
default one or "+name" (what it changes is in SHAPES); the last Signature of
each file is the one checked."""
import base64
import concurrent.futures
import hashlib
import os
import re
import subprocess
import sys

from known_failures import KINDS, REDUCED, expected_failure

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import signed_file  # noqa: E402
CERTIFICATES = ("rsa1024", "rsa2048", "rsa4096")
# File name suffix -> the hash of DigestMethod and SignatureMethod, by its
# name for hashlib and openssl, and the Algorithm URIs that the text must name.
METHODS = {
    "": ("sha1", "http://www.w3.org/2000/09/xmldsig#rsa-sha1", "http://www.w3.org/2000/09/xmldsig#sha1"),
    "-sha256": ("sha256", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
                "http://www.w3.org/2001/04/xmlenc#sha256"),
    "-sha512": ("sha512", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512",
                "http://www.w3.org/2001/04/xmlenc#sha512"),
}
DSIG = "http://www.w3.org/2000/09/xmldsig#"
# Shape suffix -> libxml2's canonicalisation mode (0: 1.0, 1: exclusive, 2: 1.1).
SHAPES = {"": 0, "+exc": 1, "+c14n11": 2, "+id": 0, "+id-exc": 1, "+id-c14n11": 2, "+location": 0,
          "+location-exc": 1, "+id-location": 0, "+keyinfo": 0}
VARIANT = re.compile(r"^(?P<certificate>[a-z0-9]+)(?P<method>-sha\d+)?(?P<shape>\+[a-z0-9-]+)?$")

# Key sources that each verifier reads: keyvalue and x509 from the signature's
# KeyInfo, certificate from the test certificate's file.
SOURCES = {
    "xmlsec1": ("keyvalue", "x509", "certificate"),
    "santuario": ("keyvalue", "x509", "certificate"),
    "mono": ("keyvalue", "x509", "certificate"),
    "xml-crypto": ("x509", "certificate"),
    "c14n": ("digest", "signature-value"),
}


def sources_for(verifier, kind, tampered, text, shape):
    sources = SOURCES[verifier]
    if verifier == "c14n" and SHAPES[shape] == 2:
        # libxml2's Python binding passes only "exclusive or not" to the canonicaliser: no C14N 1.1.
        return ()
    if verifier == "c14n":
        # A tampered copy keeps its SignedInfo: only the digest can tell.
        return ("digest",) if tampered else sources
    if kind == "without-keyinfo-in-document":
        return ("certificate",)
    # Only what the last signature's KeyInfo holds.
    key_info = text[text.rfind(signed_file.SIGNATURE_START):]
    held = {"keyvalue": "<KeyValue>" in key_info, "x509": "<X509Certificate>" in key_info, "certificate": True}
    return tuple(source for source in sources if held[source])


def variant_of(file):
    """certificate, method suffix and shape suffix of a file's name."""
    match = VARIANT.match(os.path.basename(file).split(".")[1])
    return match.group("certificate"), match.group("method") or "", match.group("shape") or ""


def anchor(certificate):
    """What a verifier trusts for a certificate: its root where it has one."""
    root = certificate + ".anchor.pem"
    return root if os.path.exists(root) else certificate + ".cert.pem"


def run_lines(command, jobs, processes=4, **kwargs):
    """Runs a verifier program over job lines, the jobs shared out among a few
    processes; returns {id: (passed, why)}."""
    def run(share):
        text = "".join("\t".join(job) + "\n" for job in share)
        done = subprocess.run(command, input=text, capture_output=True, text=True, **kwargs)
        if done.returncode != 0:
            sys.stderr.write(done.stderr[-4000:])
        return done.stdout.splitlines()

    # Largest files first, so that no process is left with all of them.
    jobs = sorted(jobs, key=lambda job: -os.path.getsize(job[1]))
    results = {}
    with concurrent.futures.ThreadPoolExecutor(processes) as pool:
        for lines in pool.map(run, [jobs[i::processes] for i in range(processes)]):
            for line in lines:
                parts = line.split("\t", 2)
                if len(parts) == 3:
                    results[parts[0]] = (parts[1] == "pass", parts[2])
    return results


def xmlsec1(jobs, certs, work):
    last = f"(//*[local-name()='Signature' and namespace-uri()='{DSIG}'])[last()]"

    def one(job):
        job_id, file, source, certificate = job
        node = last
        if source == "earlier":
            # The signature that the document carried before ours, by its own KeyValue.
            node, source = f"(//*[local-name()='Signature' and namespace-uri()='{DSIG}'])[1]", "keyvalue"
        options = {
            "keyvalue": [],
            "x509": ["--enabled-key-data", "x509", "--trusted-pem", anchor(certificate)],
            "certificate": ["--pubkey-pem", certificate + ".pub.pem"],
        }[source]
        options += ["--id-attr:Id", "urn:example:envelope:data"] if node != last else signed_file.xmlsec1_id_args(file)
        if source == "keyvalue":
            # xmlsec1 finds no key when key data are restricted to KeyValue:
            # without X509Data, KeyValue is all that is left.
            with open(file, encoding="utf-8") as f:
                stripped = f.read()
            if node == last:
                stripped = re.sub(r"<X509Data>.*?</X509Data>", "", stripped, flags=re.S)
            file = os.path.join(work, job_id + ".keyvalue.xml")
            with open(file, "w", encoding="utf-8", newline="") as f:
                f.write(stripped)
        done = subprocess.run(["xmlsec1", "--verify", "--node-xpath", node, *options, file],
                              capture_output=True, text=True)
        why = " ".join(done.stderr.strip().splitlines()[-2:])
        return job_id, (done.returncode == 0, why)

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        return dict(pool.map(one, jobs))


def santuario(jobs, certs, work):
    classes = os.path.join(work, "classes")
    subprocess.run(["javac", "-nowarn", "-d", classes, "-cp", "/usr/share/java/xmlsec.jar",
                    os.path.join(HERE, "java", "Verify.java")], check=True)
    classpath = ":".join([classes] + [f"/usr/share/java/{jar}.jar" for jar in
                                      ("xmlsec", "commons-codec", "slf4j-api", "slf4j-nop")])
    return run_lines(["java", "-cp", classpath, "Verify"],
                     [(i, f, s, c + ".cert.pem") for i, f, s, c in jobs])


def mono(jobs, certs, work):
    program = os.path.join(work, "Verify.exe")
    subprocess.run(["mcs", "-nologo", "-out:" + program, "-r:System.Security.dll", "-r:System.Xml.dll",
                    os.path.join(HERE, "mono", "Verify.cs")], check=True)
    return run_lines(["mono", program], [(i, f, s, c + ".cert.der") for i, f, s, c in jobs])


def xml_crypto(jobs, certs, work):
    modules = subprocess.run(["bash", os.path.join(HERE, "node", "install-modules.sh")],
                             check=True, capture_output=True, text=True).stdout.strip()
    return run_lines(["node", os.path.join(HERE, "node", "verify.js")],
                     [(i, f, s, c + ".cert.pem") for i, f, s, c in jobs],
                     env=dict(os.environ, NODE_PATH=modules))


def c14n(jobs, certs, work):
    """Canonical XML 1.0 by libxml2, the signature value by openssl."""
    import libxml2

    options = libxml2.XML_PARSE_NOENT | libxml2.XML_PARSE_DTDATTR | libxml2.XML_PARSE_NONET
    libxml2.registerErrorHandler(lambda ctx, msg: None, None)

    def last_signature(doc):
        ctx = doc.xpathNewContext()
        ctx.xpathRegisterNs("ds", DSIG)
        found = ctx.xpathEval("(//ds:Signature)[last()]")
        return ctx, found[0] if found else None

    def text_of(ctx, path):
        found = ctx.xpathEval(path)
        return "".join(found[0].content.split()) if found else ""

    def algorithm_of(ctx, path):
        found = ctx.xpathEval(path + "/@Algorithm")
        return found[0].content if found else ""

    def covered(doc, wanted, mode):
        """The canonical form of the whole document, or of the element with
        the Id, in the shape's mode, or None when no element has it."""
        if wanted is None:
            return doc.c14nMemory(None, mode, None, 0).encode("utf-8")
        ctx = doc.xpathNewContext()
        element = (f"//*[@Id='{wanted}' or @ID='{wanted}' or @id='{wanted}' or @xml:id='{wanted}' "
                   f"or count(id('{wanted}')|.)=count(id('{wanted}'))]")
        nodes = ctx.xpathEval(f"{element}/descendant-or-self::node()[not(self::comment())] | "
                              f"{element}/descendant-or-self::*/@* | {element}/descendant-or-self::*/namespace::*")
        ctx.xpathFreeContext()
        return doc.c14nMemory(nodes, mode, None, 0).encode("utf-8") if nodes else None

    originals = {}

    def original(document, wanted, mode):
        if (document, wanted, mode) not in originals:
            doc = libxml2.readFile(ORIGINALS[document], None, options)
            originals[(document, wanted, mode)] = covered(doc, wanted, mode)
            doc.freeDoc()
        return originals[(document, wanted, mode)]

    results = {}
    for job_id, file, source, certificate in jobs:
        document = os.path.basename(file).split(".")[0]
        # The hash and canonicalisation that the file's name says it was signed
        # with, and the Id that the document asks for, not what the file claims.
        _, method, shape = variant_of(file)
        hash_name, signature_method, digest_method = METHODS[method]
        mode = SHAPES[shape]
        wanted = SIGNED_AS.get(document, {}).get("ReferenceUri", "#")[1:] if "id" in shape else None
        try:
            doc = libxml2.readFile(file, None, options)
        except libxml2.treeError:
            results[job_id] = (False, "not well-formed")
            continue
        ctx, signature = last_signature(doc)
        signed_info_path = "(//ds:Signature)[last()]/ds:SignedInfo"
        named = (algorithm_of(ctx, signed_info_path + "/ds:SignatureMethod"),
                 algorithm_of(ctx, signed_info_path + "/ds:Reference/ds:DigestMethod"))
        if named != (signature_method, digest_method):
            results[job_id] = (False, f"SignatureMethod and DigestMethod name {named}")
        elif ctx.xpathEval("(//ds:Signature)[last()]/ds:SignedInfo/ds:Reference/@URI")[0].content != (
                "#" + wanted if wanted else ""):
            results[job_id] = (False, "the Reference URI is not the one asked for")
        elif source == "digest":
            digest = text_of(ctx, "(//ds:Signature)[last()]/ds:SignedInfo/ds:Reference/ds:DigestValue")
            signature.unlinkNode()
            signed = covered(doc, wanted, mode)
            signature.freeNode()
            expected = original(document, wanted, mode)
            if expected is None:
                results[job_id] = (False, "no element of the original has the Id")
            elif base64.b64encode(hashlib.new(hash_name, expected).digest()).decode() != digest:
                results[job_id] = (False, "DigestValue is not the digest of the original's canonical form")
            elif signed != expected:
                results[job_id] = (False, "the text's canonical form without its signature differs from the original's")
            else:
                results[job_id] = (True, "")
        else:
            value = base64.b64decode(text_of(ctx, "(//ds:Signature)[last()]/ds:SignatureValue"))
            signed_info = "(//ds:Signature)[last()]/ds:SignedInfo/descendant-or-self::"
            nodes = ctx.xpathEval(f"{signed_info}node() | {signed_info}*/@* | {signed_info}*/namespace::*")
            signed_info = doc.c14nMemory(nodes, mode, None, 0).encode("utf-8")
            stem = os.path.join(work, job_id)
            with open(stem + ".signed-info", "wb") as f:
                f.write(signed_info)
            with open(stem + ".signature-value", "wb") as f:
                f.write(value)
            done = subprocess.run(["openssl", "dgst", "-" + hash_name, "-verify", certificate + ".pub.pem",
                                   "-signature", stem + ".signature-value", stem + ".signed-info"],
                                  capture_output=True, text=True)
            results[job_id] = (done.returncode == 0, done.stdout.strip() + done.stderr.strip()[:200])
        ctx.xpathFreeContext()
        doc.freeDoc()
    return results


VERIFIERS = {"xmlsec1": xmlsec1, "santuario": santuario, "mono": mono, "xml-crypto": xml_crypto, "c14n": c14n}
ORIGINALS = {}
# What each document says it is signed as, in a comment before its root:
# <!-- signed as: ReferenceUri="#id" SignatureLocation="/path" -->
SIGNED_AS = {}
# Documents that carry a signature of someone else, which must still verify after ours.
EARLIER_SIGNATURE = ("earlier-signature-by-id",)


def signed_as(path):
    with open(path, "rb") as f:
        head = f.read(4096).decode("utf-8", "replace")
    comment = re.search(r"<!-- signed as:(.*?)-->", head, re.S)
    return dict(re.findall(r'(\w+)="([^"]*)"', comment.group(1))) if comment else {}


def shape_files(signed_dir, document):
    """The files of the other shapes that conformance_signing wrote for a document."""
    found = []
    for name in sorted(os.listdir(signed_dir)):
        parts = name.split(".")
        if len(parts) == 4 and parts[0] == document and "+" in parts[1] and parts[2] in KINDS:
            found.append((parts[1], parts[2]))
    return found


def main():
    verifier, signed_dir, certs, work = sys.argv[1:5]
    for directory in sys.argv[5:]:
        for name in os.listdir(directory):
            if name.endswith(".xml"):
                ORIGINALS[name[:-4]] = os.path.join(directory, name)
                SIGNED_AS[name[:-4]] = signed_as(ORIGINALS[name[:-4]])
    work = os.path.join(work, verifier)
    os.makedirs(work, exist_ok=True)

    failures = []
    jobs = {}
    for document in sorted(ORIGINALS):
        variants = [(f"{c}{m}", k) for m in METHODS for c in CERTIFICATES for k in KINDS]
        shaped = shape_files(signed_dir, document)
        if SIGNED_AS[document] and not any(variant.endswith("+keyinfo") for variant, _ in shaped):
            failures.append(f"{document}: the files of its shapes are not written")
        for variant, kind in variants + shaped:
            name = f"{document}.{variant}.{kind}"
            file = os.path.join(signed_dir, name + ".xml")
            certificate, _, shape = variant_of(file)
            # The shape's files are checked as documents of their own.
            checked_as = document + shape
            if not os.path.exists(file):
                failures.append(f"{name}: not written")
                continue
            with open(file, encoding="utf-8") as f:
                text = f.read()
            tampered = signed_file.tamper(text)
            if tampered is None:
                failures.append(f"{name}: no signed content to tamper with")
                continue
            tampered_file = os.path.join(work, name + ".tampered.xml")
            with open(tampered_file, "w", encoding="utf-8", newline="") as f:
                f.write(tampered)
            only = REDUCED.get((verifier, document), ((None,) * 3, ""))[0]
            for copy, path in ((False, file), (True, tampered_file)):
                sources = sources_for(verifier, kind, copy, text, shape)
                if verifier == "xmlsec1" and document in EARLIER_SIGNATURE and not copy:
                    sources += ("earlier",)
                for source in sources:
                    if only[0] and only != (certificate, kind, source):
                        continue
                    job_id = f"{name}.{source}" + (".tampered" if copy else "")
                    jobs[job_id] = (job_id, path, source, os.path.join(certs, certificate)), checked_as, kind, copy

    results = VERIFIERS[verifier]([job for job, *_ in jobs.values()], certs, work)
    passed = expected = 0
    seen_known = {}
    for job_id, (job, document, kind, copy) in sorted(jobs.items()):
        ok, why = results.get(job_id, (False, "no answer from the verifier"))
        known = expected_failure(verifier, document, kind, job[2])
        if copy:
            good = not ok
            if not good:
                failures.append(f"{job_id}: a tampered copy verifies")
        elif known:
            good = not ok
            if ok:
                failures.append(f"{job_id}: verifies now; take it off the expected failures ({known})")
            else:
                expected += 1
                seen_known[(document, kind, known)] = seen_known.get((document, kind, known), 0) + 1
        else:
            good = ok
            if not ok:
                failures.append(f"{job_id}: does not verify: {why}")
        passed += good

    if verifier == "c14n":
        print("not checked: the shapes in C14N 1.1, which libxml2's Python binding cannot ask for")
    for (who, document), (only, why) in REDUCED.items():
        if who == verifier:
            print(f"checked in one text of each method only: {document}.{'.'.join(only)}: {why}")
    for (document, kind, why), count in sorted(seen_known.items()):
        print(f"expected failure: {document}.{kind} ({count} checks): {why}")
    for failure in failures:
        print("FAILED:", failure)
    print(f"{verifier}: {len(jobs)} checks, {expected} of them expected failures of the verifier")
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Checks every text that conformance_signing wrote with one verifier, and
that a tampered copy of each fails.

  verify-conformance.py [--ecdsa] <verifier> <signed dir> <certificate dir> <work dir> <corpus dir>...

Verifiers: xmlsec1, santuario (Java), mono (.NET SignedXml), xml-crypto
(Node.js), c14n (libxml2's canonicaliser and openssl, no XML-Signature
library). Files are named <document>.<certificate><method>.<kind>.xml, the method
"" for RSA-SHA1, "-sha256" or "-sha512"; the last Signature of each file is
the one checked. With --ecdsa, the ECDSA columns instead: ecdsa256-ecdsa-sha256
and ecdsa384-ecdsa-sha384, whose certificates lie beside the texts."""
import base64
import concurrent.futures
import hashlib
import os
import re
import subprocess
import sys

from known_failures import ECDSA_UNREAD_SOURCES, KINDS, NO_ECDSA, REDUCED, expected_failure

HERE = os.path.dirname(os.path.abspath(__file__))
CERTIFICATES = ("rsa1024", "rsa2048", "rsa4096")
# File name suffix -> the hash of DigestMethod and SignatureMethod, by its
# name for hashlib and openssl, and the Algorithm URIs that the text must name.
METHODS = {
    "": ("sha1", "http://www.w3.org/2000/09/xmldsig#rsa-sha1", "http://www.w3.org/2000/09/xmldsig#sha1"),
    "-sha256": ("sha256", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
                "http://www.w3.org/2001/04/xmlenc#sha256"),
    "-sha512": ("sha512", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512",
                "http://www.w3.org/2001/04/xmlenc#sha512"),
    "-ecdsa-sha256": ("sha256", "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256",
                      "http://www.w3.org/2001/04/xmlenc#sha256"),
    "-ecdsa-sha384": ("sha384", "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384",
                      "http://www.w3.org/2001/04/xmldsig-more#sha384"),
}
# The columns of the matrix: (certificate, method suffix).
RSA_COLUMNS = [(c, m) for m in ("", "-sha256", "-sha512") for c in CERTIFICATES]
ECDSA_COLUMNS = [("ecdsa256", "-ecdsa-sha256"), ("ecdsa384", "-ecdsa-sha384")]
ECDSA = False
DSIG = "http://www.w3.org/2000/09/xmldsig#"
SIGNATURE_START = '<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"'

# Key sources that each verifier reads: keyvalue and x509 from the signature's
# KeyInfo, certificate from the test certificate's file.
SOURCES = {
    "xmlsec1": ("keyvalue", "x509", "certificate"),
    "santuario": ("keyvalue", "x509", "certificate"),
    "mono": ("keyvalue", "x509", "certificate"),
    "xml-crypto": ("x509", "certificate"),
    "c14n": ("digest", "signature-value"),
}


def sources_for(verifier, kind, tampered):
    sources = SOURCES[verifier]
    if ECDSA and verifier in ECDSA_UNREAD_SOURCES:
        sources = tuple(s for s in sources if s not in ECDSA_UNREAD_SOURCES[verifier][0])
    if verifier == "c14n":
        # A tampered copy keeps its SignedInfo: only the digest can tell.
        return ("digest",) if tampered else sources
    if kind == "without-keyinfo-in-document":
        return ("certificate",)
    return sources


def tamper(text):
    """Content that the digest covers: an element in front of the signature."""
    at = text.find(SIGNATURE_START)
    return None if at < 0 else text[:at] + "<tampered/>" + text[at:]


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
        options = {
            "keyvalue": [],
            "x509": ["--enabled-key-data", "x509", "--trusted-pem", certificate + ".cert.pem"],
            "certificate": ["--pubkey-pem", certificate + ".pub.pem"],
        }[source]
        if source == "keyvalue":
            # xmlsec1 finds no key when key data are restricted to KeyValue:
            # without X509Data, KeyValue is all that is left.
            with open(file, encoding="utf-8") as f:
                stripped = re.sub(r"<X509Data>.*?</X509Data>", "", f.read(), flags=re.S)
            file = os.path.join(work, job_id + ".keyvalue.xml")
            with open(file, "w", encoding="utf-8", newline="") as f:
                f.write(stripped)
        done = subprocess.run(["xmlsec1", "--verify", "--node-xpath", last, *options, file],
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

    originals = {}

    def original(document):
        if document not in originals:
            doc = libxml2.readFile(ORIGINALS[document], None, options)
            originals[document] = doc.c14nMemory(None, 0, None, 0).encode("utf-8")
            doc.freeDoc()
        return originals[document]

    results = {}
    for job_id, file, source, certificate in jobs:
        document = os.path.basename(file).split(".")[0]
        # The hash that the file's name says it was signed with, not what the file claims.
        hash_name, signature_method, digest_method = METHODS[method_of(file)]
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
        elif source == "digest":
            digest = text_of(ctx, "(//ds:Signature)[last()]/ds:SignedInfo/ds:Reference/ds:DigestValue")
            signature.unlinkNode()
            covered = doc.c14nMemory(None, 0, None, 0).encode("utf-8")
            signature.freeNode()
            expected = original(document)
            if base64.b64encode(hashlib.new(hash_name, expected).digest()).decode() != digest:
                results[job_id] = (False, "DigestValue is not the digest of the original's canonical form")
            elif covered != expected:
                results[job_id] = (False, "the text's canonical form without its signature differs from the original's")
            else:
                results[job_id] = (True, "")
        else:
            value = base64.b64decode(text_of(ctx, "(//ds:Signature)[last()]/ds:SignatureValue"))
            signed_info = "(//ds:Signature)[last()]/ds:SignedInfo/descendant-or-self::"
            nodes = ctx.xpathEval(f"{signed_info}node() | {signed_info}*/@* | {signed_info}*/namespace::*")
            signed_info = doc.c14nMemory(nodes, 0, None, 0).encode("utf-8")
            stem = os.path.join(work, job_id)
            with open(stem + ".signed-info", "wb") as f:
                f.write(signed_info)
            with open(stem + ".signature-value", "wb") as f:
                f.write(value)
            if ECDSA:
                with open(stem + ".signature-value", "wb") as f:
                    f.write(der_ecdsa_signature(value))
            done = subprocess.run(["openssl", "dgst", "-" + hash_name, "-verify", certificate + ".pub.pem",
                                   "-signature", stem + ".signature-value", stem + ".signed-info"],
                                  capture_output=True, text=True)
            results[job_id] = (done.returncode == 0, done.stdout.strip() + done.stderr.strip()[:200])
        ctx.xpathFreeContext()
        doc.freeDoc()
    return results


def der_ecdsa_signature(raw):
    """XML-DSig's r || s as the SEQUENCE { INTEGER r, INTEGER s } that openssl verifies."""
    def integer(half):
        value = half.lstrip(b"\0") or b"\0"
        if value[0] & 0x80:
            value = b"\0" + value
        return b"\x02" + der_length(len(value)) + value

    def der_length(n):
        return bytes([n]) if n < 0x80 else bytes([0x81, n])

    half = len(raw) // 2
    body = integer(raw[:half]) + integer(raw[half:])
    return b"\x30" + der_length(len(body)) + body


def certificate_stems(certs, work, columns):
    """Where each column's certificate files are: the certificate directory,
    or for a certificate that comes as PEM only, its public key and DER form
    made by openssl in the work directory."""
    stems = {}
    for certificate, _ in columns:
        stem = os.path.join(certs, certificate)
        if not os.path.exists(stem + ".pub.pem"):
            made = os.path.join(work, "certificates", certificate)
            os.makedirs(os.path.dirname(made), exist_ok=True)
            subprocess.run(["openssl", "x509", "-in", stem + ".cert.pem", "-pubkey", "-noout", "-out",
                            made + ".pub.pem"], check=True)
            subprocess.run(["openssl", "x509", "-in", stem + ".cert.pem", "-outform", "DER", "-out",
                            made + ".cert.der"], check=True)
            subprocess.run(["cp", stem + ".cert.pem", made + ".cert.pem"], check=True)
            stem = made
        stems[certificate] = stem
    return stems


def method_of(file):
    """The method suffix of a file's certificate part: "rsa2048-sha256" gives "-sha256"."""
    variant = os.path.basename(file).split(".")[1]
    return variant[variant.index("-"):] if "-" in variant else ""


VERIFIERS = {"xmlsec1": xmlsec1, "santuario": santuario, "mono": mono, "xml-crypto": xml_crypto, "c14n": c14n}
ORIGINALS = {}


def main():
    global ECDSA
    args = sys.argv[1:]
    if args[0] == "--ecdsa":
        ECDSA = True
        args = args[1:]
    verifier, signed_dir, certs, work = args[:4]
    if ECDSA and verifier in NO_ECDSA:
        print(f"{verifier} is not run on the ECDSA columns: {NO_ECDSA[verifier]}")
        return 2
    columns = ECDSA_COLUMNS if ECDSA else RSA_COLUMNS
    for directory in args[4:]:
        for name in os.listdir(directory):
            if name.endswith(".xml"):
                ORIGINALS[name[:-4]] = os.path.join(directory, name)
    work = os.path.join(work, verifier)
    os.makedirs(work, exist_ok=True)
    stems = certificate_stems(certs, work, columns)

    failures = []
    jobs = {}
    for document in sorted(ORIGINALS):
        for certificate, method in columns:
            for kind in KINDS:
                name = f"{document}.{certificate}{method}.{kind}"
                file = os.path.join(signed_dir, name + ".xml")
                if not os.path.exists(file):
                    failures.append(f"{name}: not written")
                    continue
                with open(file, encoding="utf-8") as f:
                    tampered = tamper(f.read())
                if tampered is None:
                    failures.append(f"{name}: no signature to tamper with")
                    continue
                tampered_file = os.path.join(work, name + ".tampered.xml")
                with open(tampered_file, "w", encoding="utf-8", newline="") as f:
                    f.write(tampered)
                only = REDUCED.get((verifier, document), ((None,) * 3, ""))[0]
                for copy, path in ((False, file), (True, tampered_file)):
                    for source in sources_for(verifier, kind, copy):
                        if only[0] and only != (certificate, kind, source):
                            continue
                        job_id = f"{name}.{source}" + (".tampered" if copy else "")
                        jobs[job_id] = (job_id, path, source, stems[certificate]), document, kind, copy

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

    if ECDSA and verifier in ECDSA_UNREAD_SOURCES:
        sources, why = ECDSA_UNREAD_SOURCES[verifier]
        print(f"not asked for {', '.join(sources)} on the ECDSA columns: {why}")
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

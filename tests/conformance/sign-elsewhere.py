#!/usr/bin/python3
"""Signs corpus documents with xmlsec1 and with Santuario (java/Sign.java) in
each shape of SHAPES, and writes conformance_verify's jobs for them: the
control's Verify must accept each signature and refuse its copy with one
signed character changed (verify-conformance.py's tampered copy), the
reference named. Where a signer cannot sign a document, or signs it wrongly,
the reason is in known_failures.py (FOREIGN_SIGNING_FAILURES): a refusal
that stops, or a wrong signature that starts to verify, fails the run.

  sign-elsewhere.py <jobs file> <work dir> <certificate dir> <corpus dir>...

Files are named <document>.<signer>-<shape>.xml."""
import collections
import concurrent.futures
import importlib.util
import os
import re
import subprocess
import sys

import verify_jobs
from known_failures import FOREIGN_SIGNING_FAILURES, expected_failure
from verify_jobs import DSIG, Certificate, digest_failure

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("verify_conformance", os.path.join(HERE, "verify-conformance.py"))
conformance = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(conformance)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import signed_file  # noqa: E402

C14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315"
EXC = "http://www.w3.org/2001/10/xml-exc-c14n#"
ENVELOPED = DSIG + "enveloped-signature"
MORE = "http://www.w3.org/2001/04/xmldsig-more#"
METHODS = {  # name -> (SignatureMethod, DigestMethod)
    "rsa-sha256": (MORE + "rsa-sha256", "http://www.w3.org/2001/04/xmlenc#sha256"),
    "rsa-sha512": (MORE + "rsa-sha512", "http://www.w3.org/2001/04/xmlenc#sha512"),
    "ecdsa-sha256": (MORE + "ecdsa-sha256", "http://www.w3.org/2001/04/xmlenc#sha256"),
    "ecdsa-sha384": (MORE + "ecdsa-sha384", MORE + "sha384"),
    "ecdsa-sha512": (MORE + "ecdsa-sha512", "http://www.w3.org/2001/04/xmlenc#sha512"),
}
# The documents that a shape signs: every corpus document, those that name
# an Id to sign by, those without a DOCTYPE or a Signature of their own (an
# enveloping Signature carries the root alone, and would hold the other
# Signature inside its own), or a few that differ in their namespaces, for the shapes
# that change the key or the algorithm rather than what is canonicalised.
EVERY, BY_ID, PLAIN = "every", "by-id", "plain"
A_FEW = ("no-namespaces", "default-namespace", "ubl-invoice-prefixes-on-root", "characters-outside-bmp")

Shape = collections.namedtuple("Shape", "reference canonicalization method key key_info prefix_list documents signers")
BOTH = ("xmlsec1", "santuario")
# reference: whole (URI=""), id (the document's ReferenceUri), enveloping
# (#object, the document's root in an Object); key info: keyvalue, x509,
# both, chain (the certificate, its CA and the root).
SHAPES = {
    "enveloped": Shape("whole", C14N, "rsa-sha256", "rsa2048", "both", "", EVERY, BOTH),
    "by-id": Shape("id", C14N, "rsa-sha256", "rsa2048", "x509", "", BY_ID, BOTH),
    "by-id-exc": Shape("id", EXC, "rsa-sha256", "rsa2048", "x509", "", BY_ID, BOTH),
    "enveloping": Shape("enveloping", C14N, "rsa-sha256", "rsa2048", "x509", "", PLAIN, BOTH),
    "exc": Shape("whole", EXC, "rsa-sha256", "rsa2048", "both", "", EVERY, BOTH),
    "exc-prefixes": Shape("whole", EXC, "rsa-sha256", "rsa2048", "x509", "#default cac cbc", A_FEW, BOTH),
    "sha512": Shape("whole", C14N, "rsa-sha512", "rsa2048", "x509", "", A_FEW, BOTH),
    "keyvalue": Shape("whole", C14N, "rsa-sha256", "rsa2048", "keyvalue", "", A_FEW, BOTH),
    "chain": Shape("whole", EXC, "rsa-sha256", "chained", "chain", "", A_FEW, BOTH),
    "ecdsa-p256": Shape("whole", C14N, "ecdsa-sha256", "ecdsa256", "x509", "", A_FEW, BOTH),
    "ecdsa-p384": Shape("id", EXC, "ecdsa-sha384", "ecdsa384", "x509", "", BY_ID, BOTH),
    "ecdsa-p521": Shape("whole", C14N, "ecdsa-sha512", "ecdsa521", "x509", "", A_FEW, BOTH),
    # xmlsec1 1.2.37 writes no dsig11:ECKeyValue.
    "ecdsa-keyvalue": Shape("whole", C14N, "ecdsa-sha256", "ecdsa256", "keyvalue", "", A_FEW, ("santuario",)),
    "ecdsa-p384-keyvalue": Shape("enveloping", C14N, "ecdsa-sha384", "ecdsa384", "keyvalue", "", A_FEW,
                                 ("santuario",)),
}
# Curves without a test key: made here by openssl, with a self-signed certificate.
MADE_CURVES = {"ecdsa384": "secp384r1", "ecdsa521": "secp521r1"}


def utf8_text(path):
    """The document's text, from the encoding that its byte-order mark or
    declaration names, with a declaration that says UTF-8."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] in (b"\xff\xfe", b"\xfe\xff"):
        text = data.decode("utf-16")
    else:
        declared = re.match(rb'<\?xml[^>]*encoding=["\']([^"\']+)', data)
        text = data.decode(declared[1].decode() if declared else "utf-8")
    return re.sub(r'^(<\?xml[^>]*encoding=["\'])[^"\']+', r"\g<1>UTF-8", text)


def root_element_text(text):
    """The text from the root's start tag to its end tag."""
    start = re.search(r"<(?![?!])", text).start()
    end = text.rfind("</")
    return text[start:text.index(">", end) + 1]


class Keys:
    """Each key's files: PEM for xmlsec1, PKCS#8 DER for Santuario, and the
    certificates that KeyInfo carries, the signer's first."""

    def __init__(self, certs, work, names):
        self.certs, self.work = certs, work
        # Made before the signers run, which ask for them from several threads.
        self.made = {name: self.make(name) for name in names}

    def files(self, name):
        return self.made[name]

    def make(self, name):
        if name in MADE_CURVES:
            stem = os.path.join(self.work, name)
            if not os.path.exists(stem + ".cert.pem"):
                subprocess.run(["openssl", "ecparam", "-name", MADE_CURVES[name], "-genkey", "-noout", "-out",
                                stem + ".key.pem"], check=True)
                subprocess.run(["openssl", "req", "-new", "-x509", "-sha256", "-days", "3650", "-key",
                                stem + ".key.pem", "-out", stem + ".cert.pem", "-subj",
                                f"/CN=Quillforge Test ECDSA {MADE_CURVES[name]}/O=Quillforge Tests"], check=True)
        else:
            stem = os.path.join(self.certs, name)
        der = os.path.join(self.work, name + ".pkcs8.der")
        subprocess.run(["openssl", "pkcs8", "-topk8", "-nocrypt", "-outform", "DER", "-in", stem + ".key.pem",
                            "-out", der], check=True)
        chain = [stem + ".cert.pem"]
        if name == "chained":
            chain += [os.path.join(self.certs, ca + ".cert.pem") for ca in ("chainca", "chainroot")]
        return stem + ".key.pem", der, chain


def template(shape, uri, payload=""):
    """xmlsec1's template of the Signature for the shape."""
    signature_method, digest_method = METHODS[shape.method]
    inclusive = (f'<InclusiveNamespaces xmlns="{EXC}" PrefixList="{shape.prefix_list}"/>'
                 if shape.prefix_list else "")
    transforms = ("" if shape.reference == "enveloping" else f'<Transform Algorithm="{ENVELOPED}"/>') + \
        f'<Transform Algorithm="{shape.canonicalization}">{inclusive}</Transform>'
    key_info = {"keyvalue": "<KeyValue/>", "x509": "<X509Data><X509Certificate/></X509Data>",
                "both": "<KeyValue/><X509Data><X509Certificate/></X509Data>", "chain": "<X509Data/>"}[shape.key_info]
    obj = f'<Object Id="object">{payload}</Object>' if shape.reference == "enveloping" else ""
    return (f'<Signature xmlns="{DSIG}"><SignedInfo><CanonicalizationMethod Algorithm="{shape.canonicalization}"/>'
            f'<SignatureMethod Algorithm="{signature_method}"/><Reference URI="{uri}"><Transforms>{transforms}'
            f'</Transforms><DigestMethod Algorithm="{digest_method}"/><DigestValue/></Reference></SignedInfo>'
            f"<SignatureValue/><KeyInfo>{key_info}</KeyInfo>{obj}</Signature>")


def sign_xmlsec1(jobs, keys, work):
    def one(job):
        name, input_file, output, shape, uri = job
        text = utf8_text(input_file)
        if shape.reference == "enveloping":
            signed = '<?xml version="1.0" encoding="UTF-8"?>\n' + template(shape, uri, root_element_text(text))
        else:
            root_end = text.rfind("</")
            signed = text[:root_end] + template(shape, uri) + text[root_end:]
        source = os.path.join(work, name + ".template.xml")
        with open(source, "w", encoding="utf-8", newline="") as f:
            f.write(signed)
        pem, _, chain = keys.files(shape.key)
        last = f"(//*[local-name()='Signature' and namespace-uri()='{DSIG}'])[last()]"
        done = subprocess.run(["xmlsec1", "--sign", "--privkey-pem", ",".join([pem] + chain), "--node-xpath", last,
                               *signed_file.xmlsec1_id_args(source), "--id-attr:Id", DSIG + ":Object",
                               "--output", output, source], capture_output=True, text=True)
        return name, (done.returncode == 0, " ".join(done.stderr.strip().splitlines()[-2:]))

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        return dict(pool.map(one, jobs))


def sign_santuario(jobs, keys, work):
    classes = os.path.join(work, "classes")
    subprocess.run(["javac", "-nowarn", "-d", classes, "-cp", "/usr/share/java/xmlsec.jar",
                    os.path.join(HERE, "java", "Sign.java"), os.path.join(HERE, "java", "Verify.java")], check=True)
    classpath = ":".join([classes] + [f"/usr/share/java/{jar}.jar" for jar in
                                      ("xmlsec", "commons-codec", "slf4j-api", "slf4j-nop")])
    lines = []
    for name, input_file, output, shape, uri in jobs:
        utf8 = os.path.join(work, name + ".input.xml")
        with open(utf8, "w", encoding="utf-8", newline="") as f:
            f.write(utf8_text(input_file))
        _, der, chain = keys.files(shape.key)
        signature_method, digest_method = METHODS[shape.method]
        reference = "enveloping" if shape.reference == "enveloping" else uri
        lines.append((name, utf8, output, reference, shape.canonicalization, signature_method, digest_method, der,
                      ",".join(chain), shape.key_info, shape.prefix_list))
    return conformance.run_lines(["java", "-cp", classpath, "Sign"], lines, processes=2)


SIGNERS = {"xmlsec1": sign_xmlsec1, "santuario": sign_santuario}


def readable(path):
    try:
        verify_jobs.libxml2.readFile(path, None, verify_jobs.PARSE).freeDoc()
        return True
    except verify_jobs.libxml2.treeError:
        return False


def main():
    jobs_file, work, certs = sys.argv[1:4]
    originals = {}
    for directory in sys.argv[4:]:
        for name in os.listdir(directory):
            if name.endswith(".xml"):
                originals[name[:-4]] = os.path.join(directory, name)
    work = os.path.join(work, "sign-elsewhere")
    signed_dir = os.path.join(work, "signed")
    os.makedirs(signed_dir, exist_ok=True)
    for name in os.listdir(signed_dir):
        os.remove(os.path.join(signed_dir, name))
    keys = Keys(certs, work, {shape.key for shape in SHAPES.values()})

    def applies(shape, document):
        if shape.documents == BY_ID:
            return bool(conformance.signed_as(originals[document]).get("ReferenceUri"))
        if shape.documents == PLAIN:
            with open(originals[document], "rb") as f:
                text = f.read()
            return b"<!DOCTYPE" not in text and DSIG.encode() not in text
        return shape.documents == EVERY or document in shape.documents

    planned = collections.defaultdict(list)  # signer -> its jobs
    for shape_name, shape in SHAPES.items():
        for document in sorted(d for d in originals if applies(shape, d)):
            uri = {"whole": "", "id": conformance.signed_as(originals[document]).get("ReferenceUri"),
                   "enveloping": "#object"}[shape.reference]
            for signer in shape.signers:
                name = f"{document}.{signer}-{shape_name}"
                planned[signer].append((name, originals[document], os.path.join(signed_dir, name + ".xml"), shape,
                                        uri))

    jobs = verify_jobs.JobsFile(jobs_file)
    failures, counts, refused_known = [], collections.Counter(), []
    for signer, signings in planned.items():
        results = SIGNERS[signer](signings, keys, work)
        for name, _, output, shape, uri in signings:
            document, variant = name.split(".")
            known = expected_failure(signer, document + "+" + variant.split("-", 1)[1], "signed", "sign",
                                     FOREIGN_SIGNING_FAILURES)
            ok, why = results.get(name, (False, "no answer from the signer"))
            if ok and not readable(output):
                ok, why = False, "what it wrote is not well-formed"
            if not ok:
                if known:
                    refused_known.append(f"{name}: {known}")
                else:
                    failures.append(f"{name}: {signer} does not sign it: {why}")
                continue
            if known:
                failures.append(f"{name}: {signer} signs it now; take it off the expected failures ({known})")
                continue
            key_files = keys.files(shape.key)
            certificate = None if shape.key_info == "keyvalue" else Certificate(key_files[2][0])
            signature_method = METHODS[shape.method][0]
            wrong = expected_failure(signer, document + "+" + variant.split("-", 1)[1], "signed", "digest",
                                     FOREIGN_SIGNING_FAILURES)
            _, tampered = conformance.read_with_tampered_copy(output, work)
            if tampered is None:
                failures.append(f"{name}: no signed content to tamper with")
                continue
            # Where the platform lacks the key's curve, the key is refused
            # before anything is digested, the tampered copy's too.
            needs, refusal = verify_jobs.PLATFORM_CURVES.get(MADE_CURVES.get(shape.key), (None, None))
            for copy in (output, tampered):
                reason = digest_failure(uri) if copy == tampered or wrong else None
                lines, error = verify_jobs.expected_answer(
                    copy, document, lambda signed, signature, covered: (reason, certificate, signature_method, "", ""))
                refused = None
                if needs:
                    refused = verify_jobs.expected_answer(
                        copy, document, lambda signed, signature, covered:
                        (verify_jobs.platform_refusal(refusal), certificate, signature_method, "", ""))
                jobs.write(copy, error is None, error, lines, needs=needs, refused=refused)
            counts[signer] += 1
    jobs.close()
    for line in refused_known:
        print("expected failure: not signed:", line)
    for failure in failures:
        print("FAILED:", failure)
    for signer in planned:
        print(f"{signer}: {len(planned[signer])} signings planned, {counts[signer]} signed files with their "
              f"tampered copies in the jobs")
    print(f"{jobs.count} jobs written, {len(failures)} failures")
    return 1 if failures or not jobs.count else 0


if __name__ == "__main__":
    sys.exit(main())

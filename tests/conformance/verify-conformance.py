#!/usr/bin/python3
"""Checks every text that conformance_signing wrote with one verifier, and
that a tampered copy of each fails.

  verify-conformance.py [--ecdsa] <verifier> <signed dir> <certificate dir> <work dir> <corpus dir>...

Verifiers: xmlsec1, santuario (Java), dotnet (.NET's SignedXml), xml-crypto
(Node.js), c14n (libxml2's canonicaliser and openssl, no XML-Signature
library), xadesjs (Node.js) and xades-properties (what the XAdES verifiers do
not check: the signed properties against the certificate and the document).
Files are named <document>.<certificate><method><shape>.<kind>.xml,
the method "" for RSA-SHA1, "-sha256" or "-sha512", the shape "" for the
default one or "+name" (what it changes is in SHAPES), and XAdES ones
<document>.<certificate>.<form>.<kind>.xml (ConformanceSigningTest.cpp names
the forms); the last Signature of each file is the one checked. With
--ecdsa, the ECDSA columns instead: ecdsa256-ecdsa-sha256 and
ecdsa384-ecdsa-sha384, whose certificates lie beside the texts."""
import base64
import concurrent.futures
import hashlib
import os
import re
import subprocess
import sys
import tempfile

from known_failures import ECDSA_UNREAD_SOURCES, KINDS, NO_ECDSA, REDUCED, expected_failure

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
XADES = "http://uri.etsi.org/01903/v1.3.2#"
XADES_FILE = re.compile(r"^(?P<document>[^.]+)\.(?P<certificate>rsa\d+)\.(?P<form>xades-(?P<format>bes|epes)-v(?P<version>[12])"
                        r"(?P<keyinfo>-keyinfo)?-(?P<hash>sha1|sha256|sha512))\.(?P<kind>[a-z-]+)\.xml$")
# What ConformanceSigningTest.cpp sets for every XAdES form.
XADES_POLICY_ID = "urn:oid:1.3.6.1.4.1.99999.1.2"
XADES_POLICY_DIGEST = "OESo4uE2ebzOYaG4YazF22/LXFo4ekhPCZ1reagb+sw="
XADES_SIGNER_ROLE = 'emisor <&> "firmante"'
# The verifiers that check XAdES texts, and those that check only them.
XADES_VERIFIERS = ("xmlsec1", "santuario", "dotnet", "xadesjs", "xades-properties")
XADES_ONLY = ("xadesjs", "xades-properties")
# Shape suffix -> libxml2's canonicalisation mode (0: 1.0, 1: exclusive, 2: 1.1).
SHAPES = {"": 0, "+exc": 1, "+c14n11": 2, "+id": 0, "+id-exc": 1, "+id-c14n11": 2, "+location": 0,
          "+location-exc": 1, "+location-c14n11": 2, "+id-location": 0, "+keyinfo": 0}
VARIANT = re.compile(r"^(?P<certificate>[a-z0-9]+)(?P<method>-(?:ecdsa-)?sha\d+)?(?P<shape>\+[a-z0-9-]+)?$")

# Key sources that each verifier reads: keyvalue and x509 from the signature's
# KeyInfo, certificate from the test certificate's file.
SOURCES = {
    "xmlsec1": ("keyvalue", "x509", "certificate"),
    "santuario": ("keyvalue", "x509", "certificate"),
    "dotnet": ("keyvalue", "x509", "certificate"),
    "xml-crypto": ("x509", "certificate"),
    "c14n": ("digest", "signature-value"),
    "xadesjs": ("x509", "certificate"),
    "xades-properties": ("properties",),
}


def read_with_tampered_copy(file, work):
    """A signed file's text and the path of its copy with one signed
    character changed, written into work; None for the copy when nothing
    signed can be changed."""
    with open(file, encoding="utf-8") as f:
        text = f.read()
    tampered = signed_file.tamper(text)
    if tampered is None:
        return text, None
    tampered_file = os.path.join(work, os.path.basename(file)[:-4] + ".tampered.xml")
    with open(tampered_file, "w", encoding="utf-8", newline="") as f:
        f.write(tampered)
    return text, tampered_file


def sources_for(verifier, kind, tampered, text, shape):
    sources = SOURCES[verifier]
    if ECDSA and verifier in ECDSA_UNREAD_SOURCES:
        sources = tuple(s for s in sources if s not in ECDSA_UNREAD_SOURCES[verifier][0])
    if verifier == "c14n":
        # A tampered copy keeps its SignedInfo: only the digest can tell.
        return ("digest",) if tampered else sources
    if kind == "without-keyinfo-in-document":
        return ("certificate",)
    # Only what the last signature's KeyInfo holds.
    key_info = text[text.rfind(signed_file.SIGNATURE_START):]
    held = {"keyvalue": "<KeyValue>" in key_info, "x509": "<X509Certificate>" in key_info, "certificate": True}
    return tuple(source for source in sources if held[source])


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


def variant_of(file):
    """certificate, method suffix and shape suffix of a file's name."""
    match = VARIANT.match(os.path.basename(file).split(".")[1])
    return match.group("certificate"), match.group("method") or "", match.group("shape") or ""


def anchor(certificate):
    """What a verifier trusts for a certificate: its root where it has one."""
    root = certificate + ".anchor.pem"
    return root if os.path.exists(root) else certificate + ".cert.pem"


def xades_tampers(text, epes):
    """What a XAdES text's signed properties say, changed: the signing time a
    year later, the policy digest's first character."""
    copies = {"document": signed_file.tamper(text)}
    copies["signing-time"] = re.sub(r"(<xades:SigningTime>)(\d{4})", lambda m: m.group(1) + str(int(m.group(2)) + 1),
                                    text)
    if epes:
        copies["policy-digest"] = re.sub(r"(<xades:SigPolicyHash>.*?<DigestValue>)(.)",
                                         lambda m: m.group(1) + ("B" if m.group(2) == "A" else "A"), text, flags=re.S)
    return copies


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
        # The Ids of the XAdES references' targets, which xmlsec1 does not know by itself.
        xades_ids = ["--id-attr:Id", XADES + ":SignedProperties", "--id-attr:Id", DSIG + ":KeyInfo"]
        done = subprocess.run(["xmlsec1", "--verify", "--node-xpath", node, *xades_ids, *options, file],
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


def dotnet(jobs, certs, work):
    program = subprocess.run(["bash", os.path.join(HERE, "..", "..", "scripts", "dotnet", "restore-verifier.sh")],
                             check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    return run_lines(["dotnet", program, "verify"], [(i, f, s, c + ".cert.pem") for i, f, s, c in jobs],
                     processes=min(4, os.cpu_count()))


def xml_crypto(jobs, certs, work):
    modules = subprocess.run(["bash", os.path.join(HERE, "node", "install-modules.sh")],
                             check=True, capture_output=True, text=True).stdout.strip()
    return run_lines(["node", os.path.join(HERE, "node", "verify.js")],
                     [(i, f, s, c + ".cert.pem") for i, f, s, c in jobs],
                     env=dict(os.environ, NODE_PATH=modules))


def xadesjs(jobs, certs, work):
    modules = subprocess.run(["bash", os.path.join(HERE, "node", "install-modules.sh")],
                             check=True, capture_output=True, text=True).stdout.strip()
    return run_lines(["node", os.path.join(HERE, "node", "verify-xades.js")],
                     [(i, f, s, c + ".cert.pem") for i, f, s, c in jobs],
                     env=dict(os.environ, NODE_PATH=modules))


def xades_properties(jobs, certs, work):
    """The signed properties against the certificate they name and the
    document they sign, which no verifier compares."""
    import libxml2
    from cryptography import x509

    libxml2.registerErrorHandler(lambda ctx, msg: None, None)
    options = libxml2.XML_PARSE_NOENT | libxml2.XML_PARSE_DTDATTR | libxml2.XML_PARSE_NONET

    def check(file, certificate):
        form = XADES_FILE.match(os.path.basename(file))
        doc = libxml2.readFile(file, None, options)
        try:
            ctx = doc.xpathNewContext()
            ctx.xpathRegisterNs("ds", DSIG)
            ctx.xpathRegisterNs("xades", XADES)
            sig = "(//ds:Signature)[last()]"

            def values(path):
                return [node.content for node in ctx.xpathEval(path)]

            def value(path):
                found = values(path)
                return found[0] if len(found) == 1 else None

            # Every Id in the document unique.
            ids = values("//@Id | //@ID | //@id | //@xml:id")
            if len(ids) != len(set(ids)):
                return f"Ids taken twice: {sorted(i for i in set(ids) if ids.count(i) > 1)}"
            keyinfo_cert = value(sig + "/ds:KeyInfo/ds:X509Data/ds:X509Certificate")
            if keyinfo_cert is not None:
                der = base64.b64decode(keyinfo_cert)
            else:
                with open(certificate + ".cert.der", "rb") as f:
                    der = f.read()
            cert = x509.load_der_x509_certificate(der)
            hash_name = form["hash"]
            digest_uri = METHODS["" if hash_name == "sha1" else "-" + hash_name][2]
            props = sig + "/ds:Object/xades:QualifyingProperties"
            if value(props + "/@Target") != "#" + (value(sig + "/@Id") or "?"):
                return "QualifyingProperties' Target is not the Signature's Id"
            signed = props + "/xades:SignedProperties"
            ssp = signed + "/xades:SignedSignatureProperties"
            version2 = form["version"] == "2"
            cert_path = ssp + ("/xades:SigningCertificateV2" if version2 else "/xades:SigningCertificate") + "/xades:Cert"
            if value(cert_path + "/xades:CertDigest/ds:DigestMethod/@Algorithm") != digest_uri:
                return "CertDigest's DigestMethod is not the SignatureMethod's"
            expected = base64.b64encode(hashlib.new(hash_name, der).digest()).decode()
            if value(cert_path + "/xades:CertDigest/ds:DigestValue") != expected:
                return "CertDigest is not the digest of the certificate"
            if version2:
                why = check_issuer_serial_v2(value(cert_path + "/xades:IssuerSerialV2"), cert)
                if why:
                    return why
            else:
                issuer = subprocess.run(["openssl", "x509", "-inform", "DER", "-noout", "-issuer", "-nameopt", "RFC2253"],
                                        input=der, capture_output=True, check=True).stdout.decode().strip()
                if "issuer=" + (value(cert_path + "/xades:IssuerSerial/ds:X509IssuerName") or "") != issuer:
                    return f"X509IssuerName is not the certificate's issuer ({issuer})"
                if value(cert_path + "/xades:IssuerSerial/ds:X509SerialNumber") != str(cert.serial_number):
                    return "X509SerialNumber is not the certificate's serial in decimal"
            if not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", value(ssp + "/xades:SigningTime") or ""):
                return "SigningTime is not YYYY-MM-DDThh:mm:ssZ"
            role = ssp + ("/xades:SignerRoleV2" if version2 else "/xades:SignerRole") + "/xades:ClaimedRoles/xades:ClaimedRole"
            if values(role) != [XADES_SIGNER_ROLE]:
                return f"ClaimedRole is {values(role)}"
            policy = values(ssp + "/xades:SignaturePolicyIdentifier/xades:SignaturePolicyId/xades:SigPolicyId/xades:Identifier")
            policy_digest = values(ssp + "//xades:SigPolicyHash/ds:DigestValue")
            if form["format"] == "epes" and (policy, policy_digest) != ([XADES_POLICY_ID], [XADES_POLICY_DIGEST]):
                return f"the policy is {policy}, {policy_digest}"
            if form["format"] == "bes" and policy:
                return "a XAdES-BES signature names a policy"
            # The document's reference: the first, without a Type.
            references = sig + "/ds:SignedInfo/ds:Reference"
            document_reference = value(references + "[1]/@Id")
            if not document_reference or values(references + "[1]/@Type"):
                return "the first Reference is not the document's, with an Id"
            if value(signed + "/xades:SignedDataObjectProperties/xades:DataObjectFormat/@ObjectReference") != \
                    "#" + document_reference:
                return "DataObjectFormat does not point at the document's Reference"
            if value(signed + "/xades:SignedDataObjectProperties/xades:DataObjectFormat/xades:MimeType") != "text/xml":
                return "DataObjectFormat's MimeType is not text/xml"
            if values(references + "[@Type='http://uri.etsi.org/01903#SignedProperties']/@URI") != \
                    ["#" + (value(signed + "/@Id") or "?")]:
                return "no Reference of the SignedProperties type to the SignedProperties' Id"
            keyinfo_id = value(sig + "/ds:KeyInfo/@Id")
            keyinfo_signed = bool(keyinfo_id) and values(references + "/@URI").count("#" + keyinfo_id) == 1
            if keyinfo_signed != bool(form["keyinfo"]) and form["kind"] != "without-keyinfo-in-document":
                return "KeyInfo is signed where SignKeyInfo says it is not, or not where it says so"
            return None
        finally:
            ctx.xpathFreeContext()
            doc.freeDoc()

    results = {}
    for job_id, file, source, certificate in jobs:
        try:
            why = check(file, certificate)
        except Exception as error:  # a missing element shows as an XPath or decoding error
            why = f"{type(error).__name__}: {error}"
        results[job_id] = (why is None, why or "")
    return results


def check_issuer_serial_v2(text, cert):
    """RFC 5035's IssuerSerial, read by openssl asn1parse: one directoryName
    holding the certificate's issuer, and its serial."""
    der = base64.b64decode(text or "")
    with tempfile.NamedTemporaryFile(suffix=".der") as f:
        f.write(der)
        f.flush()
        parsed = subprocess.run(["openssl", "asn1parse", "-inform", "DER", "-in", f.name],
                                capture_output=True, text=True).stdout
    lines = [re.match(r"\s*(\d+):d=(\d+)\s+hl=(\d+)\s+l=\s*(\d+)\s+(?:cons|prim):\s+(.*?)\s*$", line)
             for line in parsed.splitlines()]
    top = [(int(m[2]), m[5]) for m in lines if m and int(m[2]) <= 3]
    if not lines or not lines[0] or top[:4] != [(0, "SEQUENCE"), (1, "SEQUENCE"), (2, "cont [ 4 ]"), (3, "SEQUENCE")] \
            or len(top) != 5 or not top[4][1].startswith("INTEGER") or top[4][0] != 1:
        return f"IssuerSerialV2 is not SEQUENCE {{ SEQUENCE {{ [4] Name }}, INTEGER }}: {top}"
    name = next(m for m in lines if m and int(m[2]) == 3)
    start = int(name[1])
    if der[start:start + int(name[3]) + int(name[4])] != cert.issuer.public_bytes():
        return "IssuerSerialV2's directoryName is not the certificate's issuer"
    if int(top[4][1].split(":", 1)[1], 16) != cert.serial_number:
        return "IssuerSerialV2's serial is not the certificate's"
    if lines[0][0] and int(lines[0][3]) + int(lines[0][4]) != len(der):
        return "IssuerSerialV2 holds more than the IssuerSerial"
    return None


def c14n(jobs, certs, work):
    """The canonical forms by libxml2, the signature value by openssl."""
    import libxml2
    import libxml2mod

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

    def canonical(doc, nodes, mode):
        """libxml2's canonical form of the node set (None: the whole document)
        in the mode; the binding's raw call, whose wrapper passes on only
        "exclusive or not" and so never 1.1."""
        return libxml2mod.xmlC14NDocDumpMemory(doc._o, [n._o for n in nodes] if nodes is not None else None, mode,
                                               None, 0).encode("utf-8")

    def covered(doc, wanted, mode):
        """The canonical form of the whole document, or of the element with
        the Id, in the shape's mode, or None when no element has it."""
        if wanted is None:
            return canonical(doc, None, mode)
        ctx = doc.xpathNewContext()
        element = (f"//*[@Id='{wanted}' or @ID='{wanted}' or @id='{wanted}' or @xml:id='{wanted}' "
                   f"or count(id('{wanted}')|.)=count(id('{wanted}'))]")
        nodes = ctx.xpathEval(f"{element}/descendant-or-self::node()[not(self::comment())] | "
                              f"{element}/descendant-or-self::*/@* | {element}/descendant-or-self::*/namespace::*")
        ctx.xpathFreeContext()
        return canonical(doc, nodes, mode) if nodes else None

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
            signed_info = canonical(doc, nodes, mode)
            stem = os.path.join(work, job_id)
            with open(stem + ".signed-info", "wb") as f:
                f.write(signed_info)
            with open(stem + ".signature-value", "wb") as f:
                f.write(der_ecdsa_signature(value) if ECDSA else value)
            done = subprocess.run(["openssl", "dgst", "-" + hash_name, "-verify", certificate + ".pub.pem",
                                   "-signature", stem + ".signature-value", stem + ".signed-info"],
                                  capture_output=True, text=True)
            results[job_id] = (done.returncode == 0, done.stdout.strip() + done.stderr.strip()[:200])
        ctx.xpathFreeContext()
        doc.freeDoc()
    return results


VERIFIERS = {"xmlsec1": xmlsec1, "santuario": santuario, "dotnet": dotnet, "xml-crypto": xml_crypto,
             "c14n": c14n, "xadesjs": xadesjs, "xades-properties": xades_properties}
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


def add_xades_jobs(verifier, signed_dir, certs, work, jobs, failures):
    """The XAdES texts: each with the key sources that its KeyInfo leaves,
    and each verifier (not our own check) rejects every tampered copy."""
    names = sorted(n for n in os.listdir(signed_dir) if XADES_FILE.match(n))
    if not names:
        failures.append("no XAdES texts written")
    for name in names:
        form = XADES_FILE.match(name)
        if form["kind"] not in KINDS:
            continue
        stem = name[:-4]
        file = os.path.join(signed_dir, name)
        certificate = os.path.join(certs, form["certificate"])
        document, kind = form["document"], form["kind"]
        if verifier == "xades-properties":
            jobs[stem] = (stem, file, "properties", certificate), document, kind, False
            continue
        without_keyinfo = kind == "without-keyinfo-in-document"
        if without_keyinfo and form["keyinfo"]:
            continue  # the reference to KeyInfo cannot resolve without it
        sources = ("certificate",) if without_keyinfo else SOURCES[verifier]
        sources = [source for source in sources if source != "keyvalue"]  # stripping X509Data changes KeyInfo
        with open(file, encoding="utf-8") as f:
            text = f.read()
        copies = [(None, file)]
        for what, tampered in xades_tampers(text, form["format"] == "epes").items():
            tampered_file = os.path.join(work, f"{stem}.tampered-{what}.xml")
            with open(tampered_file, "w", encoding="utf-8", newline="") as f:
                f.write(tampered)
            copies.append((what, tampered_file))
        for what, path in copies:
            for source in sources:
                job_id = f"{stem}.{source}" + (f".tampered-{what}" if what else "")
                jobs[job_id] = (job_id, path, source, certificate), document, kind, bool(what)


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
                SIGNED_AS[name[:-4]] = signed_as(ORIGINALS[name[:-4]])
    work = os.path.join(work, verifier)
    os.makedirs(work, exist_ok=True)
    stems = certificate_stems(certs, work, columns)

    failures = []
    jobs = {}
    if verifier in XADES_VERIFIERS and not ECDSA:
        add_xades_jobs(verifier, signed_dir, certs, work, jobs, failures)
    for document in sorted(ORIGINALS) if verifier not in XADES_ONLY else ():
        variants = [(f"{c}{m}", k) for c, m in columns for k in KINDS]
        shaped = [] if ECDSA else shape_files(signed_dir, document)
        if not ECDSA and SIGNED_AS[document] and not any(variant.endswith("+keyinfo") for variant, _ in shaped):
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
            text, tampered_file = read_with_tampered_copy(file, work)
            if tampered_file is None:
                failures.append(f"{name}: no signed content to tamper with")
                continue
            only = REDUCED.get((verifier, document), ((None,) * 3, ""))[0]
            for copy, path in ((False, file), (True, tampered_file)):
                sources = sources_for(verifier, kind, copy, text, shape)
                if verifier == "xmlsec1" and document in EARLIER_SIGNATURE and not copy:
                    sources += ("earlier",)
                for source in sources:
                    if only[0] and only != (certificate, kind, source):
                        continue
                    job_id = f"{name}.{source}" + (".tampered" if copy else "")
                    jobs[job_id] = (job_id, path, source, stems.get(certificate, os.path.join(certs, certificate))), \
                        checked_as, kind, copy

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

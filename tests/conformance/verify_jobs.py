"""What conformance_verify checks: the jobs that the Linux side writes for the
control's Verify, each a signed file and what Verify must answer for it,
worked out here without the control: the signer's certificate by openssl,
what each reference covers by libxml2.

A jobs file holds one block a job, its lines "<key> <value>", ended by an
empty line:
  file <path>           the text handed to Verify
  store <PEM file>      the certificate to select, put into "MY" for the job where "MY" lacks it
  select <thumbprint>   the certificate selected before Verify (none: no line)
  result TRUE|FALSE     what Verify returns
  error <text>          LastError after it (no line: empty)
  line <report line>    each line of VerificationReport (each ended by CR LF), its columns TAB-separated
  needs <CNG algorithm> the platform's algorithm that the signer's key needs (none: no line); where the
                        platform has none, Verify refuses the key, and these take the place of error and line:
  refused-error <text>  ({status}: the platform's status for the algorithm, as 0x%08X)
  refused-line <line>
Values never hold a line break."""
import base64
import hashlib
import os
import subprocess

import libxml2

DSIG = "http://www.w3.org/2000/09/xmldsig#"
XADES = "http://uri.etsi.org/01903/v1.3.2#"
PARSE = libxml2.XML_PARSE_NOENT | libxml2.XML_PARSE_DTDATTR | libxml2.XML_PARSE_NONET
libxml2.registerErrorHandler(lambda ctx, msg: None, None)


class Certificate:
    """A signer's certificate as the report names it: its subject in the
    string form of RFC 4514 (openssl's, which the name tests hold the
    control's formatter to) and its SHA-1 thumbprint."""

    def __init__(self, pem_file):
        with open(pem_file, "rb") as f:
            pem = f.read()
        der = subprocess.run(["openssl", "x509", "-outform", "DER"], input=pem, capture_output=True,
                             check=True).stdout
        self.thumbprint = hashlib.sha1(der).hexdigest().upper()
        self.subject = subprocess.run(["openssl", "x509", "-noout", "-subject", "-nameopt", "RFC2253"], input=pem,
                                      capture_output=True, check=True).stdout.decode("utf-8").strip()
        self.subject = self.subject[len("subject="):] if self.subject.startswith("subject=") else self.subject


def qualified_name(node):
    prefix = node.ns().name if node.ns() is not None else None
    return f"{prefix}:{node.name}" if prefix else node.name


def element_path(node):
    """The element's path from the root: the qualified names as written, with
    [n] only where the parent has more than one child element of that name."""
    steps = []
    while node is not None and node.type == "element":
        name = qualified_name(node)
        before = sum(1 for sibling in siblings(node, "prev") if qualified_name(sibling) == name)
        after = sum(1 for sibling in siblings(node, "next") if qualified_name(sibling) == name)
        steps.append(f"{name}[{before + 1}]" if before or after else name)
        node = node.parent
    return "/" + "/".join(reversed(steps))


def siblings(node, direction):
    """The element siblings before ("prev") or after ("next") the node."""
    sibling = getattr(node, direction)
    while sibling is not None:
        if sibling.type == "element":
            yield sibling
        sibling = getattr(sibling, direction)


def element_with_id(doc, wanted):
    """The element that carries the Id: an Id, ID or id attribute, xml:id, or
    an attribute that the DTD declares an ID."""
    ctx = doc.xpathNewContext()
    try:
        found = ctx.xpathEval(f"//*[@Id='{wanted}' or @ID='{wanted}' or @id='{wanted}' or @xml:id='{wanted}'] | "
                              f"id('{wanted}')")
    finally:
        ctx.xpathFreeContext()
    return found[0] if len(found) == 1 else None


class SignedText:
    """A signed file read by libxml2: its Signatures in document order."""

    def __init__(self, path):
        self.doc = libxml2.readFile(path, None, PARSE)
        ctx = self.doc.xpathNewContext()
        ctx.xpathRegisterNs("ds", DSIG)
        self.ctx = ctx
        self.signatures = ctx.xpathEval("//ds:Signature")

    def close(self):
        self.ctx.xpathFreeContext()
        self.doc.freeDoc()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def values(self, signature, path):
        self.ctx.setContextNode(signature)
        return [node.content for node in self.ctx.xpathEval(path)]

    def value(self, signature, path):
        found = self.values(signature, path)
        return found[0].strip() if found else ""

    def covered(self, signature):
        """Each Reference of the Signature as the report names it, URI=path;
        one that points to nothing keeps its column, URI= with no path."""
        self.ctx.setContextNode(signature)
        covered = []
        for uri in (node.content for node in self.ctx.xpathEval("ds:SignedInfo/ds:Reference/@URI")):
            if uri == "":
                covered.append('""=/')
            else:
                element = element_with_id(self.doc, uri[1:])
                covered.append(f"{uri}={element_path(element) if element is not None else ''}")
        return covered

    def processing_instructions_outside_root(self):
        """Whether the text holds a processing instruction before or after its root."""
        node = self.doc.children
        while node is not None:
            if node.type == "pi":
                return True
            node = node.next
        return False


def report_line(number, reason, certificate, method, covered, signing_time="", policy=""):
    """One line of VerificationReport; reason None for a valid signature.
    Trust is not asked for (VerifyTrust FALSE). Verify finds the signer by
    the signature value before it digests the references: a signature that
    fails at a digest names its signer, one that fails before (a reference
    to nothing, no key that verifies) names none. Signing time and policy
    are read last, from a signature valid up to its signed properties."""
    if reason is not None:
        signing_time, policy = "", ""
        if not reason.endswith(DIGEST_FAILURE):
            certificate = None
    columns = [str(number), "valid" if reason is None else "invalid", reason or "",
               certificate.subject if certificate else "", certificate.thumbprint if certificate else "", method,
               "not checked", signing_time, policy, *covered]
    return "\t".join(columns)


RSA_SHA1 = DSIG + "rsa-sha1"
DIGEST_FAILURE = "does not match its digest"
NO_KEY = "the signature carries no key and no certificate is selected"
NOT_THE_KEY = "the signature value does not verify with the signer's key"


def modulus_bytes(pem_file):
    """The length in bytes of an RSA certificate's signatures; None for another kind of key."""
    modulus = subprocess.run(["openssl", "x509", "-in", pem_file, "-noout", "-modulus"], capture_output=True,
                             text=True).stdout.strip()[len("Modulus="):]
    return len(modulus) // 2 if modulus and all(c in "0123456789ABCDEF" for c in modulus) else None


def not_the_key(value_bytes, key_bytes):
    """The reason for a signature value that the key tried does not verify:
    Verify names an RSA value of the wrong length as such."""
    if key_bytes is not None and value_bytes != key_bytes:
        return f"the signature value is {value_bytes} bytes long, not the {key_bytes} of the signer's key"
    return NOT_THE_KEY


def earlier_signature(document, number, selected, value_bytes):
    """What the report says of a signature that a corpus document carried
    before the one that a check added, with a certificate selected (its PEM
    file) or not: (reason or None, certificate, method, covered)."""
    if document == "earlier-signature-by-id":
        # Its own KeyValue, no certificate; it covers an element that the later one leaves alone.
        return None, None, RSA_SHA1, ["#first=/envelope/data"]
    if document == "already-signed":
        # It carries no key: the selected certificate (the later signer's) is
        # tried and is not its signer's; without one it cannot be checked.
        reason = not_the_key(value_bytes, modulus_bytes(selected)) if selected else NO_KEY
        return reason, None, RSA_SHA1, ['""=/']
    raise ValueError(f"{document}: signature {number} is not the one checked, and nothing says what it is")


# The curves whose keys the platform may lack: the CNG algorithm and the name that the refusal gives.
PLATFORM_CURVES = {"secp521r1": ("ECDSA_P521", "P-521")}


def platform_refusal(curve_name):
    """The reason for a key on a curve that the platform lacks, {status} standing for its status."""
    return f"the signer's key is refused: the platform cannot verify {curve_name} signatures (status {{status}})"


def digest_failure(uri):
    return f"reference '{uri}' {DIGEST_FAILURE}"


def failure_error(number, reason):
    """LastError for the first signature that fails."""
    if reason == NO_KEY:
        return f"Signature {number} carries no key: select the signer's certificate before Verify."
    return f"Signature {number} is invalid: {reason}."


def expected_answer(path, document, checked, selected=None):
    """The report's lines and LastError (None when Verify returns TRUE) for a
    file whose last Signature is the one checked, with a certificate selected
    (its PEM file) or not: checked(signed, signature, covered) says (reason or None,
    certificate, method, signing time, policy) of it; the others are the
    document's own (earlier_signature)."""
    lines, first_failure = [], None
    with SignedText(path) as signed:
        if not signed.signatures:
            raise ValueError(f"{os.path.basename(path)}: libxml2 finds no Signature")
        for number, signature in enumerate(signed.signatures, 1):
            covered = signed.covered(signature)
            if number < len(signed.signatures):
                value = base64.b64decode("".join(signed.value(signature, "ds:SignatureValue").split()))
                reason, key, method, covered = earlier_signature(document, number, selected, len(value))
                time = policy = ""
            else:
                reason, key, method, time, policy = checked(signed, signature, covered)
            lines.append(report_line(number, reason, key, method, covered, time, policy))
            if reason and first_failure is None:
                first_failure = failure_error(number, reason)
    return lines, first_failure


class JobsFile:
    def __init__(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.file = open(path, "w", encoding="utf-8", newline="\n")
        self.count = 0

    def write(self, file, result, error, lines, select=None, store=None, needs=None, refused=None):
        """needs: the CNG algorithm; refused: (lines, error) where the platform lacks it, as expected_answer
        gives them."""
        block = [f"file {file}"] + ([f"store {store}"] if store else []) + ([f"select {select}"] if select else [])
        block += [f"result {'TRUE' if result else 'FALSE'}"]
        block += [f"error {error}"] if error else []
        block += [f"line {line}" for line in lines]
        if needs:
            refused_lines, refused_error = refused
            block += [f"needs {needs}", f"refused-error {refused_error}"]
            block += [f"refused-line {line}" for line in refused_lines]
        for line in block:
            if "\n" in line or "\r" in line:
                raise ValueError(f"a line break in a job's value: {line!r}")
        self.file.write("\n".join(block) + "\n\n")
        self.count += 1

    def close(self):
        self.file.close()

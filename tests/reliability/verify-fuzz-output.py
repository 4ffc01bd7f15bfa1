#!/usr/bin/python3
"""xmlsec1 verifies every text that Verify held valid (VerifyFuzzTest.cpp):
each of its signatures, with the key of the signer that Verify's report named.
A text that Verify accepted and xmlsec1 refuses is a fault of Verify.

  verify-fuzz-output.py <output directory> <certificate directory>

Files are named <case>.<signers>.xml: for each signature in document order,
joined by "_", the SHA-1 thumbprint of a test certificate or of a certificate
that the text carries, or "keyvalue" where the key came from KeyValue."""
import base64
import concurrent.futures
import glob
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import signed_file  # noqa: E402

DSIG = "http://www.w3.org/2000/09/xmldsig#"
# The attribute names of Verify's Id rule, on any element, without a namespace.
ID_NAMES = ("Id", "ID", "id")

# A certificate that CryptoAPI reads and OpenSSL refuses (a fuzzed byte that
# breaks strict DER outside the key) is checked with the key that it holds:
# the test certificate whose SubjectPublicKeyInfo it carries.
OPENSSL_REFUSES = "OpenSSL does not read the certificate that Verify named ({}): checked with the key it carries, {}'s"


def certificate_thumbprints(certs):
    """Thumbprint -> (PEM file, DER of the public key) of every test certificate."""
    found = {}
    for pem in glob.glob(os.path.join(certs, "*.cert.pem")):
        der = subprocess.run(["openssl", "x509", "-in", pem, "-outform", "DER"], capture_output=True, check=True).stdout
        key = subprocess.run(["openssl", "x509", "-in", pem, "-pubkey", "-noout"], capture_output=True, check=True).stdout
        spki = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "DER"], input=key, capture_output=True).stdout
        found[hashlib.sha1(der).hexdigest().upper()] = (pem, spki)
    return found


def carried_certificate(text, thumbprint, certificates, work, name):
    """(PEM file, note) for the certificate in the text with that thumbprint,
    or (None, None) when the text carries none."""
    for value in re.findall(r"<(?:\w+:)?X509Certificate>([^<]*)</", text):
        try:
            der = base64.b64decode(re.sub(r"\s|&#13;|&#x20;", "", value), validate=True)
        except ValueError:
            continue
        if hashlib.sha1(der).hexdigest().upper() != thumbprint:
            continue
        path = os.path.join(work, f"{name}.{thumbprint}.pem")
        with open(path, "w", encoding="ascii") as f:
            body = base64.b64encode(der).decode()
            f.write("-----BEGIN CERTIFICATE-----\n" + "\n".join(body[i:i + 64] for i in range(0, len(body), 64)) +
                    "\n-----END CERTIFICATE-----\n")
        if subprocess.run(["openssl", "x509", "-in", path, "-noout"], capture_output=True).returncode == 0:
            return path, None
        why = subprocess.run(["openssl", "x509", "-in", path, "-noout"], capture_output=True, text=True).stderr
        reason = why.strip().splitlines()[-1] if why.strip() else "no reason given"
        for pem, spki in certificates.values():
            if spki and spki in der:
                return pem, OPENSSL_REFUSES.format(reason, os.path.basename(pem))
        return None, None
    return None, None


def der(tag, body):
    length = len(body)
    if length < 0x80:
        return bytes([tag, length]) + body
    size = (length.bit_length() + 7) // 8
    return bytes([tag, 0x80 | size]) + length.to_bytes(size, "big") + body


def der_integer(value):
    body = value.to_bytes(value.bit_length() // 8 + 1, "big")
    return der(0x02, body)


def key_value_pem(path, number, work, name):
    """A PEM file of the RSA key in the KeyValue of the file's signature of that
    number (the key that Verify took), or None."""
    signature = [e for e in ElementTree.parse(path).iter() if e.tag == f"{{{DSIG}}}Signature"][number - 1]
    rsa = signature.find(f"{{{DSIG}}}KeyInfo/{{{DSIG}}}KeyValue/{{{DSIG}}}RSAKeyValue")
    if rsa is None:
        return None
    parts = []
    for part in ("Modulus", "Exponent"):
        element = rsa.find(f"{{{DSIG}}}{part}")
        if element is None:
            return None
        parts.append(int.from_bytes(base64.b64decode(re.sub(r"\s", "", "".join(element.itertext()))), "big"))
    rsa_encryption = der(0x30, der(0x06, bytes.fromhex("2a864886f70d010101")) + der(0x05, b""))
    spki = der(0x30, rsa_encryption + der(0x03, b"\0" + der(0x30, der_integer(parts[0]) + der_integer(parts[1]))))
    body = base64.b64encode(spki).decode()
    pem = os.path.join(work, f"{name}.{number}.pub.pem")
    with open(pem, "w", encoding="ascii") as f:
        f.write("-----BEGIN PUBLIC KEY-----\n" + "\n".join(body[i:i + 64] for i in range(0, len(body), 64)) +
                "\n-----END PUBLIC KEY-----\n")
    return pem


def id_args(path):
    """--id-attr for every element that carries an Id by Verify's rule."""
    args = []
    for element in ElementTree.parse(path).iter():
        for name in ID_NAMES:
            if element.get(name) is not None:
                namespace, _, local = element.tag[1:].rpartition("}") if element.tag.startswith("{") else ("", "", element.tag)
                pair = ["--id-attr:" + name, f"{namespace}:{local}" if namespace else local]
                if pair not in [args[i:i + 2] for i in range(0, len(args), 2)]:
                    args += pair
    return args


def signature_count(path):
    return sum(1 for e in ElementTree.parse(path).iter() if e.tag == "{%s}Signature" % DSIG)


def check(file, certificates, work):
    """(name, problem or None, notes)."""
    name = os.path.basename(file)
    signers = name.rsplit(".", 2)[1].split("_")
    with open(file, encoding="utf-8") as f:
        text = f.read()
    notes = []
    try:
        ids = id_args(file)
        count = signature_count(file)
    except ElementTree.ParseError as error:
        return name, f"not well-formed to expat: {error}", notes
    if count != len(signers):
        return name, f"{count} signatures, {len(signers)} signers in the report", notes
    for n, signer in enumerate(signers, 1):
        if signer == "keyvalue":
            pem = key_value_pem(file, n, work, name)
            if pem is None:
                return name, f"signature {n}: Verify named no certificate, and it has no RSA KeyValue", notes
            key = ["--pubkey-pem", pem]
        else:
            pem = certificates[signer][0] if signer in certificates else None
            if pem is None:
                pem, note = carried_certificate(text, signer, certificates, work, name)
                if pem is None:
                    return name, f"the report names {signer}, neither a test certificate nor one that the text carries", notes
                if note:
                    notes.append(note)
            key = ["--pubkey-cert-pem", pem]
        # The key that Verify named, and nothing that KeyInfo offers.
        node = f"(//*[local-name()='Signature' and namespace-uri()='{DSIG}'])[{n}]"
        done = subprocess.run(["xmlsec1", "--verify", "--node-xpath", node, *ids, *key, "--enabled-key-data", "key-name",
                               file], capture_output=True, text=True)
        if done.returncode != 0:
            why = " ".join(done.stderr.strip().splitlines()[-3:])
            return name, f"signature {n} of {count}: {why}", notes
    return name, None, notes


def xmlsec1_refuses(text, key, work, name):
    """Whether xmlsec1 refuses the text's one signature with those key options."""
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return subprocess.run(["xmlsec1", "--verify", *id_args(path), *key, path], capture_output=True).returncode != 0


def oracle_can_refuse(files, certificates, work):
    """The problems of the check itself: on each unchanged document xmlsec1
    must refuse a tampered copy, and, where Verify named a certificate, the
    signature with another certificate's key (the key given is the one used)."""
    problems = []
    other = next(pem for pem, _ in certificates.values() if pem.endswith("rsa1024.cert.pem"))
    for file in files:
        name = os.path.basename(file)
        with open(file, encoding="utf-8") as f:
            text = f.read()
        signer = name.rsplit(".", 2)[1]
        key = ["--pubkey-pem", key_value_pem(file, 1, work, name)] if signer == "keyvalue" else [
            "--pubkey-cert-pem", certificates[signer][0]]
        key += ["--enabled-key-data", "key-name"]
        tampered = signed_file.tamper(text)
        if tampered is None or not xmlsec1_refuses(tampered, key, work, name + ".tampered.xml"):
            problems.append(f"{name}: xmlsec1 does not refuse a tampered copy")
        if not xmlsec1_refuses(text, ["--pubkey-cert-pem", other, "--enabled-key-data", "key-name"], work,
                               name + ".other.xml"):
            problems.append(f"{name}: xmlsec1 verifies it with another certificate's key")
    return problems


def main():
    out, certs = sys.argv[1:3]
    files = sorted(glob.glob(os.path.join(out, "*.xml")))
    # Verify holds the unchanged signed documents valid: never an empty run.
    if not any("-unchanged." in f for f in files):
        print(f"no unchanged signed document in {out}")
        return 1
    certificates = certificate_thumbprints(certs)
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(
            min(8, len(os.sched_getaffinity(0)))) as pool:
        broken = oracle_can_refuse([f for f in files if "-unchanged." in f], certificates, work)
        results = list(pool.map(lambda f: check(f, certificates, work), files))
    for problem in broken:
        print("the check cannot fail: " + problem)
    faults = [(name, problem) for name, problem, _ in results if problem]
    for name, _, notes in results:
        for note in notes:
            print(f"{name}: {note}")
    for name, problem in faults:
        print(f"FAULT: Verify said TRUE, xmlsec1 refuses {name}: {problem}")
    print(f"{len(files)} texts that Verify held valid, {len(files) - len(faults)} verified by xmlsec1, "
          f"{len(faults)} faults")
    return 1 if faults or broken else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Writes conformance_verify's jobs for every text that the conformance
signing wrote (all shapes, the XAdES forms, the ECDSA columns): each must
verify, every line of the report valid, and its copy with one signed
character changed (verify-conformance.py's tampered copy) must not, the
reference whose digest fails named.

  conformance-verify-jobs.py <jobs file> <work dir> <signed dir> <ECDSA signed dir> <certificate dir> <corpus dir>...

What the report must say is worked out from the file's name (the signer's
certificate, the signature method, the shape) and from the text as libxml2
reads it (what each reference covers), never from the control."""
import importlib.util
import os
import re
import sys

import verify_jobs
from verify_jobs import Certificate, digest_failure

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("verify_conformance", os.path.join(HERE, "verify-conformance.py"))
conformance = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(conformance)

XADES_METHODS = {"sha1": "", "sha256": "-sha256", "sha512": "-sha512"}


def main():
    jobs_file, work, signed_dir, ecdsa_dir, certs = sys.argv[1:6]
    for directory in sys.argv[6:]:
        for name in os.listdir(directory):
            if name.endswith(".xml"):
                conformance.SIGNED_AS[name[:-4]] = conformance.signed_as(os.path.join(directory, name))
    work = os.path.join(work, "conformance-verify")
    os.makedirs(work, exist_ok=True)
    certificates = {}

    def certificate(name, directory):
        if name not in certificates:
            certificates[name] = Certificate(os.path.join(directory, name + ".cert.pem"))
        return certificates[name]

    jobs = verify_jobs.JobsFile(jobs_file)
    failures = []
    files = [(signed_dir, n) for n in sorted(os.listdir(signed_dir))] + \
            [(ecdsa_dir, n) for n in sorted(os.listdir(ecdsa_dir))]
    for directory, name in files:
        if not name.endswith(".xml"):
            continue
        path = os.path.join(directory, name)
        document, variant, kind = name.split(".")[0], name.split(".")[1], name.split(".")[-2]
        xades = conformance.XADES_FILE.match(name)
        if xades:
            certificate_name, method, shape = xades["certificate"], XADES_METHODS[xades["hash"]], ""
        else:
            match = conformance.VARIANT.match(variant)
            certificate_name, method, shape = match["certificate"], match["method"] or "", match["shape"] or ""
        # The ECDSA columns' certificates lie beside their texts, the P-384 one only there.
        certificate_dir = ecdsa_dir if directory == ecdsa_dir else certs
        signer = certificate(certificate_name, certificate_dir)
        without_key_info = kind == "without-keyinfo-in-document"
        # The certificate file of this very signer (the certificate directory
        # holds files of the same name that "MY" lacks, an ECDSA P-384 one).
        store = os.path.join(certificate_dir, certificate_name + ".cert.pem") if without_key_info else None
        wanted_uri = conformance.SIGNED_AS[document].get("ReferenceUri", "") if "id" in shape else ""

        text, tampered = conformance.read_with_tampered_copy(path, work)
        if tampered is None:
            failures.append(f"{name}: no signed content to tamper with")
            continue

        def checked(signed, signature, covered, tampered_copy):
            uris = signed.values(signature, "ds:SignedInfo/ds:Reference/@URI")
            if not uris or uris[0] != wanted_uri:
                failures.append(f"{name}: the first reference is not {wanted_uri!r}: {uris}")
            to_nothing = [uri for uri, column in zip(uris, covered) if column == uri + "="]
            if to_nothing:
                # Nothing to digest: a XAdES reference to the KeyInfo that was
                # left out, an Id that only the DOCTYPE left out declares.
                reason = f"reference '{to_nothing[0]}' points to nothing in the document"
            elif tampered_copy or (wanted_uri == "" and signed.processing_instructions_outside_root()):
                # The control's digest of the whole document is that of its
                # SignedXml, the root element alone: put back into a text
                # with processing instructions around the root, it cannot match.
                reason = digest_failure(wanted_uri)
            else:
                reason = None
            time = signed.value(signature, ".//*[local-name()='SigningTime']") if xades else ""
            policy = conformance.XADES_POLICY_ID if xades and xades["format"] == "epes" else ""
            return reason, signer, conformance.METHODS[method][1], time, policy

        for copy in (path, tampered):
            lines, error = verify_jobs.expected_answer(
                copy, document, lambda *found: checked(*found, tampered_copy=copy == tampered),
                selected=store)
            jobs.write(copy, error is None, error, lines, select=signer.thumbprint if without_key_info else None,
                       store=store)
    jobs.close()
    for failure in failures:
        print("FAILED:", failure)
    print(f"{jobs.count} jobs written, {len(failures)} failures")
    return 1 if failures or not jobs.count else 0


if __name__ == "__main__":
    sys.exit(main())

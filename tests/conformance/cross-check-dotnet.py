#!/usr/bin/python3
"""Signs every corpus document with .NET's SignedXml (RSA-SHA256 with the
rsa2048 test key, the whole document and, where the document asks for one,
by its Id) and has xmlsec1, Santuario and the libxml2 recompute verify each
signature, and reject a copy with one signed character changed: where .NET
and the others disagree.

  cross-check-dotnet.py <certificate dir> <work dir> <corpus dir>...

The signed files are named as conformance_signing names its own, so that
the verifiers of verify-conformance.py read them as they read those."""
import importlib.util
import os
import subprocess
import sys

from known_failures import CROSS_CHECK_FAILURES, expected_failure

HERE = os.path.dirname(os.path.abspath(__file__))

_spec = importlib.util.spec_from_file_location("verify_conformance", os.path.join(HERE, "verify-conformance.py"))
conformance = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(conformance)

CERTIFICATE = "rsa2048"
KIND = "signature-in-document"  # the original text with the signature added
VERIFIERS = ("xmlsec1", "santuario", "c14n")


def sign_all(certs, signed_dir):
    """{file: the document it checks as} of what .NET signed; failures of
    the signer, by job, in the second dictionary."""
    program = subprocess.run(["bash", os.path.join(HERE, "..", "..", "scripts", "dotnet", "restore-verifier.sh")],
                             check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    key, certificate = (os.path.join(certs, CERTIFICATE + suffix) for suffix in (".key.pem", ".cert.pem"))
    jobs, checked_as = [], {}
    for document, path in sorted(conformance.ORIGINALS.items()):
        wanted = conformance.SIGNED_AS[document].get("ReferenceUri")
        for shape, uri in [("", "")] + ([("+id", wanted)] if wanted else []):
            output = os.path.join(signed_dir, f"{document}.{CERTIFICATE}-sha256{shape}.{KIND}.xml")
            jobs.append((output, path, output, uri, key, certificate))
            checked_as[output] = document + shape
    results = conformance.run_lines(["dotnet", program, "sign"], jobs, processes=min(4, os.cpu_count()))
    signed = {file: checked_as[file] for file, (ok, _) in results.items() if ok}
    refused = {file: results.get(file, (False, "no answer from the signer"))[1] for file in checked_as
               if file not in signed}
    return signed, refused, checked_as


def main():
    certs, work = sys.argv[1:3]
    for directory in sys.argv[3:]:
        for name in os.listdir(directory):
            if name.endswith(".xml"):
                conformance.ORIGINALS[name[:-4]] = os.path.join(directory, name)
                conformance.SIGNED_AS[name[:-4]] = conformance.signed_as(conformance.ORIGINALS[name[:-4]])
    work = os.path.join(work, "cross-check-dotnet")
    signed_dir = os.path.join(work, "signed")
    os.makedirs(signed_dir, exist_ok=True)
    for name in os.listdir(signed_dir):
        os.remove(os.path.join(signed_dir, name))

    failures = []
    expected = passed = checks = 0
    signed, refused, checked_as = sign_all(certs, signed_dir)
    for file, why in sorted(refused.items()):
        checks += 1
        known = expected_failure("dotnet", checked_as[file], KIND, "sign", CROSS_CHECK_FAILURES)
        if known:
            expected += 1
            passed += 1
            print(f"expected failure: .NET does not sign {os.path.basename(file)}: {known}")
        else:
            failures.append(f"{os.path.basename(file)}: .NET does not sign it: {why}")
    for file in sorted(checked_as):
        if file in signed and expected_failure("dotnet", checked_as[file], KIND, "sign", CROSS_CHECK_FAILURES):
            failures.append(f"{os.path.basename(file)}: .NET signs it now; take it off the expected failures")

    copies = []
    for file, document in sorted(signed.items()):
        text, tampered_file = conformance.read_with_tampered_copy(file, work)
        if tampered_file is None:
            failures.append(f"{os.path.basename(file)}: no signed content to tamper with")
            continue
        copies += [(file, document, text, False), (tampered_file, document, text, True)]

    for verifier in VERIFIERS:
        jobs = {}
        for path, document, text, copy in copies:
            shape = "+id" if document.endswith("+id") else ""
            for source in conformance.sources_for(verifier, KIND, copy, text, shape):
                job_id = os.path.basename(path)[:-4] + "." + source
                jobs[job_id] = (job_id, path, source, os.path.join(certs, CERTIFICATE)), document, copy
        verifier_work = os.path.join(work, verifier)
        os.makedirs(verifier_work, exist_ok=True)
        results = conformance.VERIFIERS[verifier]([job for job, *_ in jobs.values()], certs, verifier_work)
        known_count = 0
        for job_id, (job, document, copy) in sorted(jobs.items()):
            ok, why = results.get(job_id, (False, "no answer from the verifier"))
            known = expected_failure(verifier, document, KIND, job[2], CROSS_CHECK_FAILURES)
            if copy:
                good = not ok
                if ok:
                    failures.append(f"{verifier}: {job_id}: a tampered copy verifies")
            elif known:
                good = not ok
                if ok:
                    failures.append(f"{verifier}: {job_id}: verifies now; take it off the expected failures ({known})")
                else:
                    known_count += 1
                    print(f"expected failure: {verifier}: {job_id}: {known}")
            else:
                good = ok
                if not ok:
                    failures.append(f"{verifier}: {job_id}: .NET's signature does not verify: {why}")
            passed += good
        checks += len(jobs)
        expected += known_count
        print(f"{verifier}: {len(jobs)} checks of .NET's signatures, {known_count} of them expected failures")

    for failure in failures:
        print("FAILED:", failure)
    print(f"cross-check: {len(signed)} texts signed by .NET, {len(refused)} refused; {checks} checks, "
          f"{expected} of them expected failures")
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

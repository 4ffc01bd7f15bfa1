#!/usr/bin/env python3
"""Maps the samples of sign_benchmark --profile to the module's functions.
Prints where Sign's time goes by phase (the innermost frame that names a
phase decides), then the functions that the samples were in (innermost frame).
    symbolise.py <samples.txt> <module.dll>"""
import bisect
import collections
import subprocess
import sys

samples_path, dll = sys.argv[1], sys.argv[2]
module = dll.rsplit("/", 1)[-1]

# Phase of a frame, by the function it is in: the first pattern that the
# function's name contains.
PHASES = [
    ("XercesDOMParser::parse", "parse"),
    ("AbstractDOMParser::parse", "parse"),
    ("DSIGReference::calculateHash", "reference digest: envelope, C14N, SHA-1"),
    ("DSIGSignature::calculateSignedInfoDigest", "SignedInfo C14N and digest"),
    ("WinCAPICryptoKeyRSA::sign", "RSA"),
    ("DOMLSSerializerImpl::write", "serialisation"),
    ("JoinBase64Lines", "base64 line joining"),
    ("CXmlSigner::SignDocument", "signature set-up: key, KeyInfo"),
    ("CXmlSigner::Sign", "parser set-up"),
    ("CQuillforgePennaAXCtrl::Sign", "argument copy"),
]


def symbols():
    header = subprocess.run(["i686-w64-mingw32-objdump", "-p", dll], capture_output=True, text=True,
                            check=True).stdout
    base = next(int(line.split()[1], 16) for line in header.splitlines() if line.startswith("ImageBase"))
    listing = subprocess.run(["i686-w64-mingw32-nm", "-n", "-C", dll], capture_output=True, text=True,
                             check=True).stdout
    starts, names = [], []
    for line in listing.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in ("t", "T"):
            starts.append(int(parts[0], 16) - base)
            names.append(parts[2])
    return starts, names


starts, names = symbols()


def name_of(frame):
    where, _, offset = frame.rpartition("!")
    if where != module:
        return where
    index = bisect.bisect_right(starts, int(offset, 16)) - 1
    return names[index] if index >= 0 else "?"


def phase_of(functions):
    for function in functions:
        for pattern, phase in PHASES:
            if pattern in function:
                return phase
    return "other: dispatch, Wine"


phases = collections.Counter()
leaves = collections.Counter()
# Time in system DLLs (allocator, memcpy, string functions) belongs to whoever
# called them: the innermost frame of our module.
system_callers = collections.Counter()
with open(samples_path, encoding="utf-8", errors="replace") as samples:
    for line in samples:
        count, *frames = line.split()
        functions = [name_of(frame) for frame in frames]
        phases[phase_of(functions)] += int(count)
        leaves[functions[0]] += int(count)
        if frames[0].rpartition("!")[0] != module:
            caller = next((f for frame, f in zip(frames, functions) if frame.startswith(module + "!")), "?")
            system_callers[f"{functions[0]} from {caller}"] += int(count)
total = sum(phases.values())
print(f"{total} samples")
print("By phase:")
for phase, count in phases.most_common():
    print(f"{100 * count / total:6.1f}%  {phase}")
print("By function (innermost frame):")
for function, count in leaves.most_common(25):
    print(f"{100 * count / total:6.1f}%  {function}")
print("System DLL time by calling function:")
for caller, count in system_callers.most_common(25):
    print(f"{100 * count / total:6.1f}%  {caller}")

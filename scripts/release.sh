#!/usr/bin/env bash
# Builds both modules and makes the release in build/release/ (see
# scripts/release/make-release.sh for what it holds and how it is signed).
# Prints the release directory.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
x86_build="$(QUILLFORGE_ARCH=x86 bash "$root/scripts/configure.sh")"
x64_build="$(QUILLFORGE_ARCH=x64 bash "$root/scripts/configure.sh")"
exec bash "$root/scripts/release/make-release.sh" "$x86_build" "$x64_build" "$x86_build/release"

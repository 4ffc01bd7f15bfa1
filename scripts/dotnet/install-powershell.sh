#!/usr/bin/env bash
# Installs PowerShell 7 (the PowerShell .NET tool, one pinned version) once
# into the cache, outside the clone, with dotnet's home and NuGet's caches
# there too, so that a fresh clone installs it and later runs need no network.
# Prints the pwsh program. Needs the .NET SDK (dotnet on PATH).
set -euo pipefail
version=7.6.9
cache="${QUILLFORGE_CACHE:-$HOME/.cache/quillforge}"
target="$cache/powershell-$version"
mkdir -p "$cache"
# Tests that start at the same moment install it once.
exec 9>"$target.lock"
flock 9
if [[ ! -x $target/pwsh ]]; then
  command -v dotnet >/dev/null || { echo "install-powershell.sh: dotnet is missing: the .NET SDK is needed" >&2; exit 1; }
  source "$(dirname "${BASH_SOURCE[0]}")/environment.sh"
  staging="$(mktemp -d "$cache/powershell-staging.XXXXXX")"
  trap 'rm -rf "$staging"' EXIT
  dotnet tool install PowerShell --version "$version" --tool-path "$staging" >&2
  chmod 755 "$staging"
  rm -rf "$target"
  mv "$staging" "$target"
  trap - EXIT
fi
echo "$target/pwsh"

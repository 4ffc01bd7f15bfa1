#!/usr/bin/env bash
# Builds the conformance tests' .NET program (tests/conformance/dotnet) once
# into the cache, outside the clone and keyed by its sources: its packages
# are restored there too, with the SDK's home, so that a fresh clone needs
# the network once and later runs need neither the network nor a build.
# Prints the program's assembly, to be run with `dotnet <assembly>`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
here="$root/tests/conformance/dotnet"
cache="${QUILLFORGE_CACHE:-$HOME/.cache/quillforge}"
key="$(cd "$here" && cat Conformance.csproj packages.lock.json ./*.cs | sha256sum | cut -c1-16)"
target="$cache/conformance-dotnet-$key"
if [[ ! -f $target/bin/Conformance.dll ]]; then
  if ! command -v dotnet >/dev/null; then
    echo "restore-verifier.sh: the .NET SDK (dotnet) is missing" >&2
    exit 2
  fi
  export DOTNET_CLI_HOME="$cache/dotnet-home" NUGET_PACKAGES="$cache/nuget-packages"
  export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
  export DOTNET_GENERATE_ASPNET_CERTIFICATE=false DOTNET_CLI_WORKLOAD_UPDATE_NOTIFY_DISABLE=1
  mkdir -p "$cache"
  staging="$(mktemp -d "$cache/conformance-dotnet-staging.XXXXXX")"
  trap 'rm -rf "$staging"' EXIT
  cp "$here/Conformance.csproj" "$here/packages.lock.json" "$here"/*.cs "$staging/"
  # No build servers left running after the build.
  (cd "$staging" && dotnet build -c Release -o bin -nodeReuse:false -p:UseSharedCompilation=false \
    -clp:ErrorsOnly >&2)
  chmod 755 "$staging"
  rm -rf "$target"
  mv "$staging" "$target"
  trap - EXIT
fi
echo "$target/bin/Conformance.dll"

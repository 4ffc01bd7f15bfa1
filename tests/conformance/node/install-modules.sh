#!/usr/bin/env bash
# Installs the modules of package-lock.json once into the cache, outside the
# clone and keyed by the lockfile, so that later runs need no network.
# Prints the node_modules directory.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache="${QUILLFORGE_CACHE:-$HOME/.cache/quillforge}"
key="$(cat "$here/package.json" "$here/package-lock.json" | sha256sum | cut -c1-16)"
target="$cache/conformance-node-$key"
if [[ ! -d $target/node_modules ]]; then
  mkdir -p "$cache"
  staging="$(mktemp -d "$cache/conformance-node-staging.XXXXXX")"
  trap 'rm -rf "$staging"' EXIT
  cp "$here/package.json" "$here/package-lock.json" "$staging/"
  (cd "$staging" && npm ci --ignore-scripts --no-audit --no-fund --cache "$cache/npm-cache" >&2)
  chmod 755 "$staging"
  rm -rf "$target"
  mv "$staging" "$target"
  trap - EXIT
fi
echo "$target/node_modules"

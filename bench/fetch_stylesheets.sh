#!/usr/bin/env bash
# Fetches real-world style sheets (pinned releases of well-known CSS
# frameworks) from the npm registry into a folder that git ignores, for the
# reader benchmark and the real-world reader test.
#
# Usage: bench/fetch_stylesheets.sh [destination]   (default: bench/data)
set -euo pipefail

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dest="${1:-${script_dir}/data}"
mkdir -p "${dest}"

# package@version  path-in-tarball  local-name
sheets=(
  "bootstrap@5.3.3 package/dist/css/bootstrap.css bootstrap-5.3.3.css"
  "bootstrap@5.3.3 package/dist/css/bootstrap.min.css bootstrap-5.3.3.min.css"
  "bulma@0.9.4 package/css/bulma.css bulma-0.9.4.css"
  "foundation-sites@6.8.1 package/dist/css/foundation.css foundation-6.8.1.css"
  "semantic-ui-css@2.5.0 package/semantic.css semantic-ui-2.5.0.css"
  "tailwindcss@2.2.19 package/dist/tailwind.css tailwind-2.2.19.css"
  "purecss@3.0.0 package/build/pure.css pure-3.0.0.css"
  "normalize.css@8.0.1 package/normalize.css normalize-8.0.1.css"
  "animate.css@4.1.1 package/animate.css animate-4.1.1.css"
)

if ! command -v npm >/dev/null 2>&1; then
  echo "fetch_stylesheets: npm is not installed" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

for entry in "${sheets[@]}"; do
  read -r package member name <<<"${entry}"
  if [[ -s "${dest}/${name}" ]]; then
    continue
  fi
  tarball="$(cd "${work}" && npm pack --silent "${package}" | tail -n 1)"
  tar -xzf "${work}/${tarball}" -C "${work}" "${member}"
  cp "${work}/${member}" "${dest}/${name}"
  echo "fetched ${name}"
done

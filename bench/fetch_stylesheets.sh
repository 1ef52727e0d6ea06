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

# package@version  path-in-tarball  local-name: current releases of
# well-known frameworks, each as written and minified where it ships both.
# Together about 10 MB; the benchmarks add their concatenation.
sheets=(
  "animate.css@4.1.1 package/animate.css animate-4.1.1.css"
  "animate.css@4.1.1 package/animate.min.css animate-4.1.1.min.css"
  "bootstrap@5.3.9 package/dist/css/bootstrap.css bootstrap-5.3.9.css"
  "bootstrap@5.3.9 package/dist/css/bootstrap.min.css bootstrap-5.3.9.min.css"
  "bulma@1.0.4 package/css/bulma.css bulma-1.0.4.css"
  "bulma@1.0.4 package/css/bulma.min.css bulma-1.0.4.min.css"
  "fomantic-ui-css@2.9.4 package/semantic.css fomantic-ui-2.9.4.css"
  "fomantic-ui-css@2.9.4 package/semantic.min.css fomantic-ui-2.9.4.min.css"
  "@fortawesome/fontawesome-free@7.3.1 package/css/all.css fontawesome-7.3.1.css"
  "@fortawesome/fontawesome-free@7.3.1 package/css/all.min.css fontawesome-7.3.1.min.css"
  "foundation-sites@6.9.0 package/dist/css/foundation.css foundation-6.9.0.css"
  "foundation-sites@6.9.0 package/dist/css/foundation.min.css foundation-6.9.0.min.css"
  "materialize-css@1.0.0 package/dist/css/materialize.css materialize-1.0.0.css"
  "materialize-css@1.0.0 package/dist/css/materialize.min.css materialize-1.0.0.min.css"
  "normalize.css@8.0.1 package/normalize.css normalize-8.0.1.css"
  "@primer/css@22.3.2 package/dist/primer.css primer-22.3.2.css"
  "purecss@3.1.0 package/build/pure.css pure-3.1.0.css"
  "purecss@3.1.0 package/build/pure-min.css pure-3.1.0.min.css"
  "semantic-ui-css@2.5.0 package/semantic.css semantic-ui-2.5.0.css"
  "semantic-ui-css@2.5.0 package/semantic.min.css semantic-ui-2.5.0.min.css"
  "tachyons@4.12.0 package/css/tachyons.css tachyons-4.12.0.css"
  "tachyons@4.12.0 package/css/tachyons.min.css tachyons-4.12.0.min.css"
  "uikit@3.25.29 package/dist/css/uikit.css uikit-3.25.29.css"
  "uikit@3.25.29 package/dist/css/uikit.min.css uikit-3.25.29.min.css"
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
  # One tarball per package, unpacked into a folder of its own.
  unpacked="${work}/${package//\//_}"
  if [[ ! -d "${unpacked}" ]]; then
    mkdir -p "${unpacked}"
    tarball="$(cd "${unpacked}" && npm pack --silent "${package}" | tail -n 1)"
    tar -xzf "${unpacked}/${tarball}" -C "${unpacked}"
  fi
  cp "${unpacked}/${member}" "${dest}/${name}"
  echo "fetched ${name}"
done

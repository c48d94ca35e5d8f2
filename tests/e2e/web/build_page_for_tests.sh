#!/usr/bin/env bash
# Builds the web page for the browser runs: build_page_for_tests.sh SOURCE SITE BUILD_DIR.
# Exits 77 (skipped) when emscripten is not installed.
set -euo pipefail
source_dir=$1 site=$2 build_dir=$3
if ! command -v emcmake >/dev/null; then
  echo "SKIPPED: emscripten is not installed (scripts/setup-debian.sh web installs it)"
  exit 77
fi
BUILD_WEB_DIR=$build_dir BUILD_WEB_JOBS=${BUILD_WEB_JOBS:-2} "$source_dir/scripts/build-web.sh" "$site"

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Packages that are
# already installed are left alone; apt-get runs only when something is missing.
set -euo pipefail

packages=(
    cmake
    g++
    make
    libgtest-dev
    libbenchmark-dev
    libtomlplusplus-dev
    libutf8proc-dev
    nlohmann-json3-dev
    # Test only: the YAML 1.2 reader that reads to-yaml's output back.
    node-yaml
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
    echo "setup: apt-get is not available; install these packages by hand: ${missing[*]}" >&2
    exit 1
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo_cmd=(sudo)
    else
        echo "setup: root rights are needed to install: ${missing[*]}" >&2
        exit 1
    fi
fi

echo "setup: installing ${missing[*]}" >&2
if ! "${sudo_cmd[@]}" apt-get update; then
    echo "setup: apt-get update failed" >&2
    exit 1
fi
if ! DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    echo "setup: could not install: ${missing[*]}" >&2
    exit 1
fi

# Shared by the README's commands: locating the tree and installing missing
# Debian packages. Sourced, not run.

TESSARY_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Packages every build needs.
TESSARY_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    zlib1g-dev libavahi-client-dev libavahi-compat-libdnssd-dev libusb-1.0-0-dev libyaml-cpp-dev
    libumockdev-dev libudev-dev
    librsvg2-bin fonts-open-sans
)
# Further packages the test run needs: benchmarks, fuzzers, the formatting
# check and the private network namespace with its own D-Bus and avahi-daemon.
TESSARY_TEST_PACKAGES=(
    libbenchmark-dev clang libclang-rt-14-dev clang-format-14
    iproute2 dbus avahi-daemon avahi-utils
    umockdev usbutils ccache
)

# Further packages for building and checking the Debian packages
# (scripts/package): dpkg-shlibdeps, lintian and the validators of the desktop
# entry, the metainfo and the bash completion.
TESSARY_PACKAGE_PACKAGES=(
    dpkg-dev lintian desktop-file-utils appstream man-db bash-completion
)

# ensure_packages PKG... : installs the packages that are missing; as a normal
# user prints the exact command to run and fails.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Tessary Setup needs these Debian packages, which are not installed:" >&2
        echo "    sudo apt-get install ${missing[*]}" >&2
        echo "Run that line, then this command again." >&2
        return 1
    fi
    echo "Installing missing packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Installing a daemon (avahi-daemon, dbus) must not start it on this
    # machine's own interfaces: the tests run their own copy inside a private
    # namespace. Without a policy of the machine's own, deny service starts
    # for the length of the install.
    local policy=/usr/sbin/policy-rc.d
    local own_policy=0
    if [ ! -e "$policy" ]; then
        # Removed however the install ends, so no machine is left denying its services.
        trap 'rm -f /usr/sbin/policy-rc.d' EXIT INT TERM
        printf '#!/bin/sh\nexit 101\n' > "$policy" && chmod 755 "$policy" && own_policy=1
    fi
    local status=0
    if ! apt-get install -y -q --no-install-recommends "${missing[@]}"; then
        { apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"; } || status=$?
    fi
    if [ "$own_policy" = 1 ]; then
        rm -f "$policy"
        trap - EXIT INT TERM
    fi
    return "$status"
}

jobs_count() {
    echo "${TESSARY_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

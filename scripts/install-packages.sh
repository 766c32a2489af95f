# Sourced by the setup scripts: install_packages NAME... installs those of Debian's packages
# that are not installed yet, without questions.
#
# Another package manager at work (an unattended upgrade, a second install) holds apt's and
# dpkg's locks; apt then waits for them up to QUENLOW_APT_LOCK_WAIT seconds (default 600)
# before the install gives up with a message that says so.
install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt_get_waiting_for_lock update -qq
        apt_get_waiting_for_lock install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# apt_get_waiting_for_lock ARGS...: apt-get ARGS, waiting for the package manager's locks.
# apt's own DPkg::Lock::Timeout covers dpkg's locks; apt-get update's lists lock is not covered
# by it in every apt version, so a run refused for a held lock is also tried again until the
# same deadline.
apt_get_waiting_for_lock() {
    local wait="${QUENLOW_APT_LOCK_WAIT:-600}"
    local deadline=$((SECONDS + wait)) errors status announced=""
    errors="$(mktemp)"
    while :; do
        local left=$((deadline - SECONDS))
        [ "$left" -gt 0 ] || left=0
        status=0
        apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>"$errors" || status=$?
        if [ "$status" -ne 0 ] && grep -qiE 'could not get lock|unable to (acquire|lock)' "$errors"; then
            if [ "$SECONDS" -lt "$deadline" ]; then
                [ -n "$announced" ] || echo "Another process holds the package manager's lock; waiting up to $wait s for it" >&2
                announced=1
                sleep 5
                continue
            fi
            cat "$errors" >&2
            echo "Gave up after waiting $wait s: another process still holds the package manager's lock" \
                "(see above). Run the command again once it has finished, or set QUENLOW_APT_LOCK_WAIT" \
                "to wait longer." >&2
            rm -f "$errors"
            return "$status"
        fi
        cat "$errors" >&2
        rm -f "$errors"
        return "$status"
    done
}

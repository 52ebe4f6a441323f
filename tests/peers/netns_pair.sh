#!/bin/sh
# Two private network namespaces joined by a veth pair, for tests that must broadcast on a real
# interface without touching the machine's own network.
#
# Usage: netns_pair.sh LOCAL_CIDR PEER_ADDRESSES PEER_COMMAND... -- LOCAL_COMMAND...
#   LOCAL_CIDR       the address of this side's end ("v0"), e.g. 10.77.0.1/24; it also carries the
#                    default route, so a limited broadcast leaves through it
#   PEER_ADDRESSES   comma-separated addresses of the peer's end ("v1"), e.g. 10.77.0.2/24,10.77.0.3/24
# The peer command runs in its own namespace behind v1 and is killed when the local command ends;
# the script exits with the local command's status. Run it under `unshare -rn` (or as root with
# `unshare -n`): both namespaces are children of the caller's and vanish with these processes.
set -eu
local_cidr=$1
peer_addresses=$2
shift 2
peer_args=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    peer_args="$peer_args '$(printf %s "$1" | sed "s/'/'\\\\''/g")'"
    shift
done
[ $# -gt 0 ] || { echo "netns_pair.sh: missing -- LOCAL_COMMAND" >&2; exit 2; }
shift

ip link set lo up
# The peer's namespace: waits for its end of the pair, takes its addresses, then runs the peer.
addresses=$(printf %s "$peer_addresses" | tr ',' ' ')
unshare -n sh -c "
    ip link set lo up
    i=0
    while ! ip link show v1 >/dev/null 2>&1; do
        i=\$((i + 1)); [ \$i -lt 400 ] || exit 3; sleep 0.05
    done
    for a in $addresses; do ip addr add \$a dev v1; done
    ip link set v1 up
    exec $peer_args" &
peer=$!
trap 'kill $peer 2>/dev/null || true' EXIT
own=$(readlink /proc/self/ns/net)
i=0
while [ "$(readlink /proc/$peer/ns/net 2>/dev/null || echo "$own")" = "$own" ]; do
    i=$((i + 1)); [ $i -lt 400 ] || { echo "netns_pair.sh: peer namespace not created" >&2; exit 3; }
    sleep 0.05
done
ip link add v0 type veth peer name v1 netns "$peer"
ip addr add "$local_cidr" dev v0
ip link set v0 up
ip route add default dev v0
set +e
"$@"
status=$?
exit $status

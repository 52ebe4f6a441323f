# A "pass" program for snmpd: serves objects from files and notes every SET.
#
# Usage (in snmpd.conf): pass OID /bin/sh snmpd_pass_store.sh STORE
# snmpd adds -g OID (get), -n OID (get-next) or -s OID TYPE VALUE (set).
#
# STORE/value<OID> holds an object's type and value on two lines, as snmpd takes them back from
# -g ("integer" "5", "octet" "02 00 23 28"); an object without a file does not exist. A SET stores
# the new value when its type is the object's and appends "OID TYPE VALUE" to STORE/journal, so that
# a test sees every value written, not only the last one. A SET of another type is refused
# (wrong-type), as an agent refuses it.
store=$1
request=$2
oid=$3
file="$store/value$oid"
case "$request" in
    -g)
        [ -f "$file" ] || exit 0
        echo "$oid"
        cat "$file"
        ;;
    -s)
        type=$4
        shift 4
        value="$*"
        if [ ! -f "$file" ]; then
            echo not-writable
            exit 0
        fi
        if [ "$(head -n 1 "$file")" != "$type" ]; then
            echo wrong-type
            exit 0
        fi
        printf '%s\n%s\n' "$type" "$value" > "$file"
        printf '%s %s %s\n' "$oid" "$type" "$value" >> "$store/journal"
        ;;
esac
exit 0

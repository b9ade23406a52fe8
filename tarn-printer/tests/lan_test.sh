#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tarn-printer on an office network of the test's own. The test runs itself
# again inside new mount, network and PID namespaces: /run is a tmpfs there
# (the test's D-Bus system bus and avahi-daemon live in it), a veth pair
# carries the TEST-NET addresses 192.0.2.1 (the server's side) and
# 192.0.2.2 (the clients'), and whatever was started inside ends with the
# namespace, however the test ends. Nothing of the host changes.
#   lan_test.sh CASE BUILD_DIR
# CASE: dnssd (a printer added to the running server is found by
# avahi-browse and ippfind at once, with the TXT record a restart gives it,
# takes a job at the address found, and is gone after delete), admin (from a
# LAN address administration needs the admin's login, printing does not),
# pages (every web page and the devices sub-command, without avahi and with).
set -uo pipefail
# (With pipefail a "producer | grep -q" is a race: grep leaves at the first
# match, and a producer still writing dies of SIGPIPE and fails the pipe.
# What is searched is kept in a file first.)

case_name=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${TARN_LAN_INSIDE:-}" ]; then
  outer_skip() { echo "SKIPPED: $*"; exit 77; }
  [ "$(id -u)" -eq 0 ] || outer_skip "the network and mount namespaces need root"
  for tool in unshare ip mount; do command -v "$tool" > /dev/null || outer_skip "$tool is not installed"; done
  unshare --mount --net --pid --fork --mount-proc true 2> /dev/null || outer_skip "namespaces cannot be made here"
  parent=$(mktemp -d /tmp/tarn-lan-test.XXXXXX) || exit 1
  chmod 755 "$parent"
  inside=""
  finish() {
    if [ -n "$inside" ]; then kill "$inside" 2> /dev/null; wait "$inside" 2> /dev/null; fi
    rm -rf "$parent"
  }
  trap finish EXIT
  [ -z "${TARN_KEEP_TEST_SERVER:-}" ] || trap - EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
  # --kill-child: the namespace's first process, and with it everything in
  # the namespace, is killed when unshare is.
  TARN_LAN_INSIDE=$parent unshare --mount --net --pid --fork --mount-proc --kill-child bash "$0" "$@" &
  inside=$!
  wait "$inside"
  status=$?
  inside=""
  exit "$status"
fi

# shellcheck source=app_server.sh
app_work_parent=$TARN_LAN_INSIDE
. "$here/app_server.sh"
for tool in ipptool curl perl; do command -v "$tool" > /dev/null || skip "$tool is not installed"; done

server_address=192.0.2.1
client_address=192.0.2.2
mount --make-rprivate / || fail "cannot make the mounts private"
mount -t tmpfs -o mode=755 tmpfs /run || fail "cannot mount a tmpfs over /run"
ip link set lo up
ip link add tarn-server type veth peer name tarn-client || fail "cannot make the veth pair"
ip addr add "$server_address/24" dev tarn-server
ip addr add "$client_address/24" dev tarn-client
ip link set tarn-server up
ip link set tarn-client up

# Every address of the namespace: loopback and the LAN side.
app_listen=""

# The test's own system bus and avahi-daemon, publishing on the server's
# side of the pair only.
start_avahi() {
  for tool in dbus-daemon avahi-daemon avahi-browse ippfind dbus-send; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (Debian packages dbus-daemon, avahi-daemon, avahi-utils)"
  done
  local bus=$TARN_LAN_INSIDE/bus
  mkdir -p /run/dbus "$bus"
  dbus-daemon --system --fork --print-pid > "$bus/dbus.pid" 2> "$bus/dbus.out" || fail "the system bus did not start: $(cat "$bus/dbus.out")"
  cat > "$bus/avahi.conf" << EOF
[server]
host-name=tarn-lan-test
domain-name=local
use-ipv4=yes
use-ipv6=no
allow-interfaces=tarn-server
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
publish-addresses=yes
EOF
  avahi-daemon --no-chroot --no-drop-root --no-rlimits -f "$bus/avahi.conf" > "$bus/avahi.out" 2>&1 &
  wait_until 20 avahi_running || fail "avahi-daemon did not start: $(cat "$bus/avahi.out")"
}

avahi_running() {
  dbus-send --system --print-reply --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState 2> /dev/null |
    grep -q 'int32 2'
}

# lan_curl ARGS...: curl from the clients' address, TLS taken as it comes
# (the server's certificate is its own, made when it first starts).
lan_curl() { curl -s -k --max-time 60 --interface "$client_address" "$@"; }

# The server makes its certificate on the first TLS connection: made here,
# before anything waits on TLS.
first_tls() {
  wait_until 60 lan_curl -f -o /dev/null "https://$server_address:$port/" || fail "the server does not answer over TLS"
}

# The resolved _ipp._tcp services named NAME, as avahi-browse parses them:
# one line "address port txt...".
browse() {
  avahi-browse -rtpk "${2:-_ipp._tcp}" 2> /dev/null |
    awk -F';' -v name="$1" '$1 == "=" && $4 == name { printf "%s %s", $8, $9; for (i = 10; i <= NF; i++) printf " %s", $i; print "" }' |
    head -n 1
}

advertised() { [ -n "$(browse "$1" "${2:-_ipp._tcp}")" ]; }

withdrawn() { ! advertised "$1"; }

# The TXT record's strings, one a line, sorted.
txt_of() { browse "$1" | cut -d' ' -f3- | perl -ne 'while (/"([^"]*)"/g) { print "$1\n" }' | sort; }

# crawl BASE_URL PRINTER: every page of the web interface GET and each
# posted empty, the server alive after each and answering. (PAPPL hangs up
# on some empty posts without an answer, which is no fault here.)
crawl() {
  local base=$1 printer=$2 page code
  local pages=(/ /addprinter /config /network /security /logs /logfile /tls-install-crt /tls-new-crt
    /tls-new-csr /wifi /style.css /favicon.png /navicon.png /nowhere "/$printer" "/$printer/"
    "/$printer/cancelall" "/$printer/config" "/$printer/delete" "/$printer/jobs" "/$printer/media"
    "/$printer/printing" "/$printer/job-messages" "/$printer/supplies" "/$printer/icon-sm.png" "/$printer/icon-md.png"
    "/$printer/icon-lg.png" "/ipp/print/$printer" /ipp/system)
  local links
  links=$(curl -s -k --max-time 30 "$base/" "$base/$printer/" | grep -o 'href="/[^"]*"' | sed 's/^href="//; s/"$//' | sort -u)
  for page in "${pages[@]}" $links; do
    for method in GET POST; do
      if [ "$method" = GET ]; then
        code=$(curl -s -k --max-time 60 -o /dev/null -w '%{http_code}' "$base$page")
      else
        code=$(curl -s -k --max-time 60 -o /dev/null -w '%{http_code}' --data-raw '' "$base$page")
      fi
      kill -0 "$app_pid" 2> /dev/null || fail "the server died on $method $page ($code): $(tail -n 5 "$work/server.out")"
      curl -s -k -f --max-time 30 -o /dev/null "$base/" || fail "the server stopped answering after $method $page ($code)"
    done
  done
}

# cancel_job PRINTER JOB USER [LOGIN]: an IPP Cancel-Job from the LAN side
# over TLS, as USER, with LOGIN (user:password) when given; prints the HTTP
# status and the IPP status code.
cancel_job() {
  local printer=$1 job=$2 user=$3 login=${4:-}
  local uri="ipps://$server_address:$port/ipp/print/$printer"
  perl -e 'my ($uri, $job, $user) = @ARGV;
    sub value { my ($tag, $name, $value) = @_; return pack("C n/a* n/a*", $tag, $name, $value); }
    print pack("C C n N", 2, 0, 0x0008, 1), "\x01",
      value(0x47, "attributes-charset", "utf-8"), value(0x48, "attributes-natural-language", "en"),
      value(0x45, "printer-uri", $uri), value(0x21, "job-id", pack("N", $job)),
      value(0x42, "requesting-user-name", $user), "\x03";' "$uri" "$job" "$user" > "$work/cancel.ipp"
  lan_curl ${login:+-u "$login"} -H 'Content-Type: application/ipp' --data-binary "@$work/cancel.ipp" \
    -o "$work/cancel.out" -w '%{http_code}' "https://$server_address:$port/ipp/print/$printer"
  if [ -s "$work/cancel.out" ]; then perl -e 'local $/; my $r = <STDIN>; printf " %04x", unpack("x2 n", $r);' < "$work/cancel.out"; fi
  echo
}

# set_quality PRINTER QUALITY [LOGIN]: an IPP Set-Printer-Attributes of
# print-quality-default (3, 4 or 5) from the LAN side over TLS, with LOGIN
# when given; prints the HTTP status and the IPP status code.
set_quality() {
  local printer=$1 quality=$2 login=${3:-}
  local uri="ipps://$server_address:$port/ipp/print/$printer"
  perl -e 'my ($uri, $quality) = @ARGV;
    sub value { my ($tag, $name, $value) = @_; return pack("C n/a* n/a*", $tag, $name, $value); }
    print pack("C C n N", 2, 0, 0x0013, 1), "\x01",
      value(0x47, "attributes-charset", "utf-8"), value(0x48, "attributes-natural-language", "en"),
      value(0x45, "printer-uri", $uri), value(0x42, "requesting-user-name", "mallory"), "\x04",
      value(0x23, "print-quality-default", pack("N", $quality)), "\x03";' "$uri" "$quality" > "$work/set.ipp"
  lan_curl ${login:+-u "$login"} -H 'Content-Type: application/ipp' --data-binary "@$work/set.ipp" \
    -o "$work/set.out" -w '%{http_code}' "https://$server_address:$port/ipp/print/$printer"
  if [ -s "$work/set.out" ]; then perl -e 'local $/; my $r = <STDIN>; printf " %04x", unpack("x2 n", $r);' < "$work/set.out"; fi
  echo
}

# submit_as PRINTER USER [URI]: a text job from the LAN side as USER (to
# the printer's URI on the server's LAN address, or to URI); its id.
submit_as() {
  local test=$work/submit-$2.test uri=${3:-ipp://$server_address:$port/ipp/print/$1}
  {
    ipp_operation Print-Job
    cat << EOF
  ATTR uri printer-uri \$uri
  ATTR name requesting-user-name $2
  ATTR name job-name "note of $2"
  ATTR mimeMediaType document-format text/plain
  FILE \$filename
  STATUS successful-ok
}
EOF
  } > "$test"
  # (In a command substitution: the message goes to standard error.) Over
  # TLS by an HTTP upgrade, as phones do: once an authorization callback is
  # set, PAPPL answers a plain-HTTP request from the LAN with 426 Upgrade
  # Required before reading the document and closes, so the client may see
  # the reset instead of the answer and never upgrade.
  if ! ipptool -E -T 60 -tv -f "$work/files/note.txt" "$uri" "$test" > "$test.out" 2>&1; then
    echo "Print-Job to $uri failed: $(cat "$test.out")" >&2
    return 1
  fi
  grep -o 'job-id (integer) = [0-9]*' "$test.out" | head -n 1 | awk '{ print $NF }'
}

form_key() { grep -o 'name="session" value="[^"]*"' | head -n 1 | sed 's/.*value="//; s/"$//'; }

case "$case_name" in
  dnssd)
    start_avahi
    start_app "$2"
    first_tls
    added=$(date +%s%N)
    add_raw_printer office
    wait_until 30 advertised office || fail "avahi-browse does not see the added printer within 30 seconds"
    echo "avahi-browse found the printer $(( ($(date +%s%N) - added) / 1000000 )) ms after tarn-printer add began"
    ippfind -T 5 _ipp._tcp --name '^office$' -s > "$work/ippfind.out" 2>&1
    grep -qx office "$work/ippfind.out" || fail "ippfind does not find the added printer: $(cat "$work/ippfind.out")"
    txt_of office > "$work/txt-added"
    for key in rp=ipp/print/office 'ty=tarn PCL laser printer 300 dpi' URF= UUID= kind=document adminurl=; do
      grep -q "^$key" "$work/txt-added" || fail "the TXT record has no $key: $(cat "$work/txt-added")"
    done
    grep -q '^pdl=.*image/pwg-raster' "$work/txt-added" && grep -q '^pdl=.*image/urf' "$work/txt-added" ||
      fail "the TXT record's pdl lacks the raster formats: $(grep '^pdl=' "$work/txt-added")"
    for subtype in _ipps._tcp _print._sub._ipp._tcp _universal._sub._ipp._tcp; do
      wait_until 30 advertised office "$subtype" || fail "the printer is not advertised as $subtype"
    done
    # A job to the address and resource path found.
    read -r address service_port _ <<< "$(browse office)"
    rp=$(grep '^rp=' "$work/txt-added" | cut -d= -f2-)
    printf 'Printed to the printer found on DNS-SD.\n' > "$work/files/note.txt"
    submit_as office phone "ipp://$address:$service_port/$rp" > /dev/null || fail "the printer found does not take a job"
    wait_for_jobs office 60
    received office > "$work/received"
    grep -q 'Printed to the printer found on DNS-SD.' "$work/received" || fail "the job to the printer found did not arrive"
    # The same record after a restart, when PAPPL itself registers it.
    restart_app
    wait_until 30 advertised office || fail "the printer is not advertised after a restart"
    txt_of office > "$work/txt-restarted"
    diff "$work/txt-added" "$work/txt-restarted" > "$work/txt.diff" ||
      fail "the TXT record differs from the one after a restart: $(cat "$work/txt.diff")"
    add_raw_printer spare
    wait_until 30 advertised spare || fail "avahi-browse does not see a printer added after the restart"
    app delete -d spare || fail "tarn-printer delete failed"
    wait_until 30 withdrawn spare || fail "the deleted printer is still advertised after 30 seconds"
    ippfind -T 3 _ipp._tcp --name '^spare$' -s > "$work/ippfind.out" 2> /dev/null
    grep -qx spare "$work/ippfind.out" && fail "ippfind still finds the deleted printer"
    advertised office || fail "deleting spare withdrew office too"
    ;;

  admin)
    # The server runs as root here, as the service does (PAM reads the
    # shadow file), on a state directory and user accounts of the test's
    # own: tmpfs over /var/lib, and copies of passwd, group and shadow with
    # two users added, mounted over the host's in this namespace only.
    mount -t tmpfs -o mode=755 tmpfs /var/lib || fail "cannot mount a tmpfs over /var/lib"
    mkdir -p "$TARN_LAN_INSIDE/etc"
    for file in passwd group shadow; do cp "/etc/$file" "$TARN_LAN_INSIDE/etc/$file"; done
    hash=$(perl -e 'print crypt("s3cret-for-the-test", q($6$tarnsalt$))')
    printf 'tarnadmin:x:64301:65534::/nonexistent:/usr/sbin/nologin\ntarnuser:x:64302:65534::/nonexistent:/usr/sbin/nologin\n' >> "$TARN_LAN_INSIDE/etc/passwd"
    printf 'tarnadmin:%s:19000:0:99999:7:::\ntarnuser:%s:19000:0:99999:7:::\n' "$hash" "$hash" >> "$TARN_LAN_INSIDE/etc/shadow"
    if grep -q '^lpadmin:' "$TARN_LAN_INSIDE/etc/group"; then
      perl -i -pe 's/^(lpadmin:[^:]*:[^:]*:)(.*)$/$1 . ($2 eq "" ? "tarnadmin" : "$2,tarnadmin")/e' "$TARN_LAN_INSIDE/etc/group"
    else
      echo 'lpadmin:x:64303:tarnadmin' >> "$TARN_LAN_INSIDE/etc/group"
    fi
    for file in passwd group shadow; do
      mount --bind "$TARN_LAN_INSIDE/etc/$file" "/etc/$file" || fail "cannot mount the test's /etc/$file"
    done
    app_as_root=1
    start_app "$2"
    first_tls
    add_raw_printer office
    add_raw_printer spare
    printf 'Съешь же ещё этих мягких французских булок.\n' > "$work/files/note.txt"
    admin=tarnadmin:s3cret-for-the-test
    # Printing and status are open to the LAN.
    id=$(submit_as office alice) || fail "the LAN job was refused"
    wait_for_jobs office 60
    [ "$(job_state office "$id")" = completed ] || fail "the LAN job is $(job_state office "$id")"
    lan_curl -f -o /dev/null "http://$server_address:$port/office/" || fail "the printer's status page is closed to the LAN"
    # So is the job list with the jobs' messages, as the printer's page is,
    # over plain HTTP and TLS, without a login.
    for scheme in http https; do
      lan_curl -f -o "$work/page.html" "$scheme://$server_address:$port/office/job-messages" ||
        fail "the Job Messages page is closed to the LAN over $scheme"
      grep -qF "<tr><td>$id</td><td>note of alice</td><td>alice</td>" "$work/page.html" ||
        fail "the Job Messages page over $scheme does not list the LAN job: $(grep '<tr><td' "$work/page.html")"
    done
    # The host's own administration is as it was: no login on loopback.
    curl -s -f --max-time 30 -o "$work/page.html" "http://127.0.0.1:$port/spare/delete"
    grep -q 'name="session"' "$work/page.html" ||
      fail "the delete page asks loopback for a login"
    # From the LAN, the delete form: refused without the admin's login.
    code=$(lan_curl -o /dev/null -w '%{http_code}' "https://$server_address:$port/spare/delete")
    [ "$code" = 401 ] || fail "the delete page answers the LAN with $code, not 401"
    code=$(lan_curl -o /dev/null -w '%{http_code}' --data-raw 'session=guess' "https://$server_address:$port/spare/delete")
    [ "$code" = 401 ] || fail "a delete posted from the LAN gets $code, not 401"
    code=$(lan_curl -o /dev/null -w '%{http_code}' -u tarnadmin:wrong "https://$server_address:$port/spare/delete")
    [ "$code" = 401 ] || fail "a wrong password gets $code, not 401"
    code=$(lan_curl -o /dev/null -w '%{http_code}' -u tarnuser:s3cret-for-the-test "https://$server_address:$port/spare/delete")
    [ "$code" = 403 ] || fail "a user outside lpadmin gets $code, not 403"
    for page in /addprinter /config /spare/config /spare/media /spare/printing /spare/cancelall /spare/jobs; do
      code=$(lan_curl -o /dev/null -w '%{http_code}' "https://$server_address:$port$page")
      [ "$code" = 401 ] || fail "$page answers the LAN with $code, not 401"
    done
    plain=$(lan_curl -o /dev/null -w '%{http_code}' "http://$server_address:$port/spare/delete")
    [ "$plain" != 200 ] || fail "the delete page is served to the LAN without TLS"
    [ "$(app printers)" = "$(printf 'office\nspare')" ] || fail "a printer went: $(app printers)"
    # The settings form: refused without the login, saved with it.
    code=$(lan_curl -o /dev/null -w '%{http_code}' --data-raw 'session=guess&print-quality=high' "https://$server_address:$port/office/printing")
    [ "$code" = 401 ] || fail "settings posted from the LAN get $code, not 401"
    key=$(lan_curl -u "$admin" "https://$server_address:$port/office/printing" | form_key)
    [ -n "$key" ] || fail "the admin does not get the settings form"
    lan_curl -u "$admin" -o "$work/page.html" --data-raw "session=$key&print-quality=high" "https://$server_address:$port/office/printing"
    grep -q 'Changes saved.' "$work/page.html" || fail "the admin's settings are not saved"
    ipptool -tv "ipp://127.0.0.1:$port/ipp/print/office" get-printer-attributes.test > "$work/attributes.out"
    grep -q 'print-quality-default (enum) = high' "$work/attributes.out" || fail "the saved setting is not the printer's default"
    # The same default over IPP: refused without the login, set with it.
    response=$(set_quality office 3)
    [ "${response%% *}" = 401 ] || fail "Set-Printer-Attributes from the LAN answered $response, not 401"
    response=$(set_quality office 4 "$admin")
    [ "$response" = "200 0000" ] || fail "the admin's Set-Printer-Attributes answered $response"
    ipptool -tv "ipp://127.0.0.1:$port/ipp/print/office" get-printer-attributes.test > "$work/attributes.out"
    grep -q 'print-quality-default (enum) = normal' "$work/attributes.out" || fail "the admin's Set-Printer-Attributes did not set the default"
    # Cancel-Job: a user's own job is theirs to cancel; another's needs the admin.
    app pause -d office || fail "pause failed"
    held=$(submit_as office alice) || fail "alice's job was refused"
    response=$(cancel_job office "$held" mallory)
    [ "${response%% *}" = 401 ] || fail "Cancel-Job of alice's job by mallory answered $response, not 401"
    response=$(cancel_job office "$held" tarnuser tarnuser:s3cret-for-the-test)
    [ "${response%% *}" = 403 ] || fail "Cancel-Job by a user outside lpadmin answered $response, not 403"
    [ "$(job_state office "$held")" = pending ] || fail "alice's job is $(job_state office "$held") after refused cancels"
    response=$(cancel_job office "$held" tarnadmin "$admin")
    [ "$response" = "200 0000" ] || fail "the admin's Cancel-Job answered $response"
    [ "$(job_state office "$held")" = canceled ] || fail "alice's job is $(job_state office "$held") after the admin's cancel"
    own=$(submit_as office alice) || fail "alice's second job was refused"
    response=$(cancel_job office "$own" alice)
    [ "$response" = "200 0000" ] || fail "alice's Cancel-Job of her own job answered $response"
    app resume -d office || fail "resume failed"
    # The delete form with the admin's login deletes.
    key=$(lan_curl -u "$admin" "https://$server_address:$port/spare/delete" | form_key)
    [ -n "$key" ] || fail "the admin does not get the delete form"
    code=$(lan_curl -u "$admin" -o /dev/null -w '%{http_code}' --data-raw "session=$key" "https://$server_address:$port/spare/delete")
    [ "$(app printers)" = office ] || fail "the admin's delete (HTTP $code) left: $(app printers)"
    ;;

  pages)
    start_app "$2"
    first_tls
    add_raw_printer office
    # No system bus: PAPPL has no avahi client.
    crawl "http://127.0.0.1:$port" office
    crawl "https://$server_address:$port" office
    app devices > "$work/devices.out" 2>&1 || fail "devices failed without avahi: $(cat "$work/devices.out")"
    start_avahi
    restart_app
    crawl "http://127.0.0.1:$port" office
    crawl "https://$server_address:$port" office
    app devices > "$work/devices.out" 2>&1 || fail "devices failed with avahi: $(cat "$work/devices.out")"
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASSED: $case_name"

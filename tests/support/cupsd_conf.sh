# SPDX-License-Identifier: GPL-3.0-or-later
# The configuration of a test's own CUPS scheduler, sourced by the tests that
# start one:
#   write_cupsd_conf FILE LISTEN...   cupsd.conf: listening at each LISTEN (a
#                                     local socket or ADDRESS:PORT), with the
#                                     lines on standard input; no browsing, no
#                                     web interface, every job taken from anyone
#                                     without a password (the scheduler serves
#                                     only the test).
write_cupsd_conf() {
  local file=$1 listen
  shift
  {
    for listen in "$@"; do echo "Listen $listen"; done
    cat
    cat << 'CONF'
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  } > "$file"
}

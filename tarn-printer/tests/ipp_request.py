#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""One IPP request with any bytes in its strings, as a hostile client sends
it (ipptool's test files cannot carry a line feed in a value):

  ipp_request.py URL OPERATION [GROUP:TAG:NAME=VALUE...] [--file PATH]

OPERATION is print-job or set-printer-attributes; GROUP is operation,
job or printer; TAG is name, text, keyword, uri, mime or integer. VALUE
takes Python's escapes (\\n, \\r, \\x1b). The operation attributes
attributes-charset, attributes-natural-language and printer-uri come
first. Prints the status code and the job-id, if any: "successful-ok 3"."""

import struct
import sys
import urllib.request

OPERATIONS = {"print-job": 0x0002, "set-printer-attributes": 0x0013}
GROUPS = {"operation": 0x01, "job": 0x02, "printer": 0x04}
TAGS = {"integer": 0x21, "text": 0x41, "name": 0x42, "keyword": 0x44, "uri": 0x45, "charset": 0x47,
        "language": 0x48, "mime": 0x49}
STATUS = {0x0000: "successful-ok", 0x0001: "successful-ok-ignored-or-substituted-attributes",
          0x0400: "client-error-bad-request", 0x0401: "client-error-forbidden",
          0x040A: "client-error-document-format-not-supported",
          0x040B: "client-error-attributes-or-values-not-supported"}


def attribute(tag, name, value):
    data = struct.pack(">i", int(value)) if tag == TAGS["integer"] else value
    encoded = name.encode()
    return bytes([tag]) + struct.pack(">H", len(encoded)) + encoded + struct.pack(">H", len(data)) + data


def main():
    arguments = sys.argv[1:]
    document = b""
    if "--file" in arguments:
        at = arguments.index("--file")
        with open(arguments[at + 1], "rb") as source:
            document = source.read()
        del arguments[at:at + 2]
    if len(arguments) < 2 or arguments[1] not in OPERATIONS:
        print(__doc__, file=sys.stderr)
        return 2
    url, operation = arguments[0], OPERATIONS[arguments[1]]
    groups = {"operation": [attribute(TAGS["charset"], "attributes-charset", b"utf-8"),
                            attribute(TAGS["language"], "attributes-natural-language", b"en"),
                            attribute(TAGS["uri"], "printer-uri", url.replace("http://", "ipp://", 1).encode())]}
    for item in arguments[2:]:
        group, tag, rest = item.split(":", 2)
        name, value = rest.split("=", 1)
        # The argument's bytes, with the escapes made bytes too.
        value = value.encode("utf-8", "surrogateescape").decode("unicode_escape").encode("latin-1")
        groups.setdefault(group, []).append(attribute(TAGS[tag], name, value))
    body = struct.pack(">BBHI", 2, 0, operation, 1)
    for group in ("operation", "job", "printer"):
        if group in groups:
            body += bytes([GROUPS[group]]) + b"".join(groups[group])
    body += b"\x03" + document
    request = urllib.request.Request(url, data=body, headers={"Content-Type": "application/ipp"})
    # Straight to the server, whatever proxy the environment names.
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(request, timeout=20) as answer:
        reply = answer.read()
    status = struct.unpack(">H", reply[2:4])[0]
    job_id = ""
    at = reply.find(b"\x00\x06job-id\x00\x04")
    if at >= 0:
        job_id = str(struct.unpack(">i", reply[at + 12:at + 16])[0])
    print(STATUS.get(status, hex(status)), job_id)
    return 0


if __name__ == "__main__":
    sys.exit(main())

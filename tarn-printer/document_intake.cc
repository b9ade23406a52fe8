// SPDX-License-Identifier: GPL-3.0-or-later
#include "document_intake.h"

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document_type.h"

namespace tarn::printer {

namespace {

// As much of a document as PAPPL itself looks at to tell its format.
constexpr std::size_t peekLimit = 8192;

bool sameType(std::string_view one, std::string_view other) {
  return std::ranges::equal(one, other, [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

bool isRaster(std::string_view format) {
  return sameType(format, "image/pwg-raster") || sameType(format, "image/urf") ||
         sameType(format, spooledRasterFormat);
}

// The document's data waits on the connection.
bool documentFollows(http_t* http) {
  char first = 0;
  return httpGetState(http) == HTTP_STATE_POST_RECV && httpPeek(http, &first, 1) > 0;
}

// The format of a document sent as application/octet-stream, from the
// bytes at its start, which stay on the connection for PAPPL.
std::string typeFromData(http_t* http) {
  std::array<unsigned char, peekLimit> header{};
  const ssize_t length = httpPeek(http, reinterpret_cast<char*>(header.data()), header.size());
  if (length <= 0) {
    return "application/octet-stream";
  }
  return documentType(header.data(), static_cast<std::size_t>(length));
}

// Answers the request here. PAPPL goes on with it after the hook, into a
// response already sent: a Print-Job without its document it ends at once
// ("No file in request"), a Validate-Job it checks into the sent response,
// and a Send-Document without last-document it ends before it touches the
// job; the connection then waits for the client's next request.
void refuse(pappl_client_t* client, ipp_attribute_t* named, const std::string& message) {
  http_t* http = papplClientGetHTTP(client);
  // The client reads the answer once it has sent the whole document.
  if (httpGetState(http) == HTTP_STATE_POST_RECV) {
    std::array<char, 8192> discarded{};
    while (httpRead2(http, discarded.data(), discarded.size()) > 0) {
    }
  }
  ipp_t* response =
      papplClientRespondIPP(client, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, "%s", message.c_str());
  if (named != nullptr) {
    ipp_attribute_t* unsupported = ippCopyAttribute(response, named, 0);
    ippSetGroupTag(response, &unsupported, IPP_TAG_UNSUPPORTED_GROUP);
  }
  papplClientRespond(client, HTTP_STATUS_OK, nullptr, "application/ipp", 0, ippLength(response));
  ipp_t* request = papplClientGetRequest(client);
  ippDeleteAttribute(request, ippFindAttribute(request, "last-document", IPP_TAG_ZERO));
}

bool givenSpooledFormat(ipp_t* request) {
  ipp_attribute_t* detected = ippFindAttribute(request, "document-format-detected", IPP_TAG_ZERO);
  const char* value = ippGetString(detected, 0, nullptr);
  return value != nullptr && std::strcmp(value, spooledRasterFormat) == 0;
}

// document-format-supplied and -detected are the printer's to say, but PAPPL
// copies them from the request into the job, and takes the job's format from
// them: what a client sent of them goes (PAPPL adds its own after this).
// The spooled format, set when the request was looked at before, stays: a
// client that sends it itself has its document read as raster, and refused
// if it is none.
void forgetClientsFormats(ipp_t* request) {
  while (ipp_attribute_t* supplied = ippFindAttribute(request, "document-format-supplied", IPP_TAG_ZERO)) {
    ippDeleteAttribute(request, supplied);
  }
  for (ipp_attribute_t* detected = ippFindAttribute(request, "document-format-detected", IPP_TAG_ZERO);
       detected != nullptr;) {
    const char* value = ippGetString(detected, 0, nullptr);
    if (ippGetCount(detected) == 1 && ippGetValueTag(detected) == IPP_TAG_MIMETYPE && value != nullptr &&
        std::strcmp(value, spooledRasterFormat) == 0) {
      detected = ippFindNextAttribute(request, "document-format-detected", IPP_TAG_ZERO);
      continue;
    }
    ippDeleteAttribute(request, detected);
    detected = ippFindAttribute(request, "document-format-detected", IPP_TAG_ZERO);
  }
}

}  // namespace

TakenFormats takenFormats(pappl_printer_t* printer) {
  TakenFormats formats;
  ipp_t* attributes = papplPrinterGetDriverAttributes(printer);
  ipp_attribute_t* supported = ippFindAttribute(attributes, "document-format-supported", IPP_TAG_MIMETYPE);
  for (int i = 0; i < ippGetCount(supported); ++i) {
    const std::string format = ippGetString(supported, i, nullptr);
    formats.taken.push_back(format);
    if (format != "application/octet-stream" && format != spooledRasterFormat) {
      formats.list += (formats.list.empty() ? "" : ", ") + format;
    }
  }
  ippDelete(attributes);
  return formats;
}

bool takes(const TakenFormats& formats, std::string_view format) {
  return std::ranges::any_of(formats.taken,
                             [format](const std::string& taken) { return sameType(taken, format); });
}

void takeDocument(pappl_client_t* client) {
  ipp_t* request = papplClientGetRequest(client);
  pappl_printer_t* printer = papplClientGetPrinter(client);
  if (request == nullptr || printer == nullptr) {
    return;
  }
  const ipp_op_t operation = ippGetOperation(request);
  if (operation != IPP_OP_PRINT_JOB && operation != IPP_OP_SEND_DOCUMENT &&
      operation != IPP_OP_VALIDATE_JOB) {
    return;
  }
  // Answered already.
  if (ippGetStatusCode(papplClientGetResponse(client)) != IPP_STATUS_OK) {
    return;
  }
  forgetClientsFormats(request);
  ipp_attribute_t* named = ippFindAttribute(request, "document-format", IPP_TAG_ZERO);
  if (named != nullptr && (ippGetCount(named) != 1 || ippGetValueTag(named) != IPP_TAG_MIMETYPE ||
                           ippGetGroupTag(named) != IPP_TAG_OPERATION)) {
    return;
  }
  http_t* http = papplClientGetHTTP(client);
  const bool withDocument = operation != IPP_OP_VALIDATE_JOB && documentFollows(http);
  // A Send-Document that PAPPL answers itself: no document, or no job.
  if (operation == IPP_OP_SEND_DOCUMENT && (!withDocument || papplClientGetJob(client) == nullptr)) {
    return;
  }
  // PAPPL's default format is application/octet-stream: the printer tells.
  const char* namedFormat = ippGetString(named, 0, nullptr);
  std::string format = namedFormat != nullptr ? namedFormat : "application/octet-stream";
  // Compressed data is typed by PAPPL once it reads it uncompressed.
  const char* compression = ippGetString(ippFindAttribute(request, "compression", IPP_TAG_ZERO), 0, nullptr);
  const bool compressed = compression != nullptr && std::strcmp(compression, "none") != 0;
  const bool typed = withDocument && !compressed && sameType(format, "application/octet-stream");
  if (typed) {
    format = typeFromData(http);
  }
  const TakenFormats formats = takenFormats(printer);
  if (typed && format == "application/octet-stream") {
    refuse(client, named, "The printer cannot tell what kind of document this is; it takes " + formats.list);
    return;
  }
  if (!takes(formats, format)) {
    refuse(client, named, "The printer does not take " + format + " documents; it takes " + formats.list);
    return;
  }
  if (!withDocument || !isRaster(format)) {
    return;
  }
  // Raster found in data sent as application/octet-stream is named so, as
  // PAPPL would detect it (and then print it on the connection).
  if (typed) {
    if (named != nullptr) {
      ippSetString(request, &named, 0, format.c_str());
    } else {
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format.c_str());
    }
  }
  if (!givenSpooledFormat(request)) {
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_MIMETYPE, "document-format-detected", nullptr,
                 spooledRasterFormat);
  }
}

}  // namespace tarn::printer

// SPDX-License-Identifier: GPL-3.0-or-later
// A resolver for the end-to-end tests, loaded into tarn with LD_PRELOAD: the
// host name in TARN_TEST_HOST_NAME resolves to the numeric addresses in
// TARN_TEST_HOST_ADDRESSES (separated by commas), in that order, so that a
// test can give one printer name two loopback addresses without touching the
// machine's hosts file. Every other name goes to the C library's resolver.

#include <dlfcn.h>
#include <netdb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Resolver = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

Resolver realResolver() {
  static const auto real = reinterpret_cast<Resolver>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  return real;
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
  const char* name = std::getenv("TARN_TEST_HOST_NAME");
  const char* list = std::getenv("TARN_TEST_HOST_ADDRESSES");
  if (node == nullptr || name == nullptr || list == nullptr || std::strcmp(node, name) != 0) {
    return realResolver()(node, service, hints, result);
  }
  addrinfo numeric{};
  if (hints != nullptr) {
    numeric = *hints;
  }
  numeric.ai_flags |= AI_NUMERICHOST;
  // Each address is resolved on its own and the answers are chained, so that
  // the C library's freeaddrinfo releases the whole chain as its own.
  addrinfo* first = nullptr;
  addrinfo** link = &first;
  const std::string addresses(list);
  for (std::size_t start = 0; start <= addresses.size();) {
    std::size_t end = addresses.find(',', start);
    if (end == std::string::npos) {
      end = addresses.size();
    }
    const std::string address = addresses.substr(start, end - start);
    addrinfo* answer = nullptr;
    if (const int status = realResolver()(address.c_str(), service, &numeric, &answer); status != 0) {
      if (first != nullptr) {
        ::freeaddrinfo(first);
      }
      return status;
    }
    *link = answer;
    while (*link != nullptr) {
      link = &(*link)->ai_next;
    }
    start = end + 1;
  }
  *result = first;
  return first != nullptr ? 0 : EAI_NONAME;
}

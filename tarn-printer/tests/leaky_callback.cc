// SPDX-License-Identifier: GPL-3.0-or-later
// A callback that leaks, called by PAPPL or by libcups, the way PAPPL calls
// tarn-printer's: the sanitizer build must report the leak with the
// printer application's leak suppressions in force.
//
//   tarn_test_leaky_callback pappl   a device scheme's open callback, from papplDeviceOpen
//   tarn_test_leaky_callback cups    an array's compare callback, from cupsArrayAdd

#include <cups/array.h>
#include <pappl/pappl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t leakedBytes = 1000;

void* volatile kept = nullptr;

void leakFromCallback() {
  void* bytes = std::malloc(leakedBytes);
  std::memset(bytes, 1, leakedBytes);
  kept = bytes;
  kept = nullptr;  // the only pointer to them is gone: a leak
}

bool openLeaking(pappl_device_t* /*device*/, const char* /*uri*/, const char* /*name*/) {
  leakFromCallback();
  return false;
}

int compareLeaking(void* first, void* second, void* /*data*/) {
  leakFromCallback();
  return std::strcmp(static_cast<const char*>(first), static_cast<const char*>(second));
}

}  // namespace

int main(int argumentTotal, char** arguments) {
  if (argumentTotal != 2) {
    std::fprintf(stderr, "usage: tarn_test_leaky_callback pappl|cups\n");
    return 2;
  }
  if (std::strcmp(arguments[1], "pappl") == 0) {
    papplDeviceAddScheme("leaky", PAPPL_DEVTYPE_CUSTOM_LOCAL, nullptr, openLeaking, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
    pappl_device_t* device = papplDeviceOpen("leaky://printer", "job", nullptr, nullptr);
    if (device != nullptr) papplDeviceClose(device);
    return 0;
  }
  if (std::strcmp(arguments[1], "cups") == 0) {
    static char first[] = "first";
    static char second[] = "second";
    cups_array_t* array = cupsArrayNew(compareLeaking, nullptr);
    cupsArrayAdd(array, first);
    cupsArrayAdd(array, second);
    cupsArrayDelete(array);
    return 0;
  }
  std::fprintf(stderr, "usage: tarn_test_leaky_callback pappl|cups\n");
  return 2;
}

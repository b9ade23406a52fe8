// SPDX-License-Identifier: GPL-3.0-or-later
// Process-wide services of the POSIX platform layer: arguments, argument zero,
// signals, exit and standard output.

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_internal.h"

namespace tarn::platform {

namespace posix {

volatile std::sig_atomic_t breakFlag = 0;
bool breakBeingHandled = false;

int writeAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(descriptor, bytes, count);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return 0;
}

bool terminatedCopy(const char* text, std::size_t length, char* buffer, std::size_t size) {
  if (length >= size || std::memchr(text, '\0', length) != nullptr) {
    return false;
  }
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return true;
}

}  // namespace posix

namespace {

int argumentTotalSeen = 0;
char** argumentsSeen = nullptr;
std::array<std::size_t, 4096> nonEmptyArguments{};
std::size_t nonEmptyCount = 0;
std::array<char, PATH_MAX + 1> programPathBuffer{};
std::size_t programPathLength = 0;

extern "C" void onInterrupt(int /*signal*/) { posix::breakFlag = 1; }

}  // namespace

void start(int argumentTotal, char** arguments) {
  argumentTotalSeen = argumentTotal;
  argumentsSeen = arguments;
  nonEmptyCount = 0;
  for (int index = 1; index < argumentTotal && nonEmptyCount < nonEmptyArguments.size(); ++index) {
    if (arguments[index][0] != '\0') {
      nonEmptyArguments[nonEmptyCount++] = static_cast<std::size_t>(index);
    }
  }
  const ssize_t length = ::readlink("/proc/self/exe", programPathBuffer.data(), PATH_MAX);
  programPathLength = length > 0 ? static_cast<std::size_t>(length) : 0;

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
  // No SA_RESTART: a wait on the printer or a file wakes up when Ctrl-C comes.
  // SIGTERM, with which a print service cancels a job, is the same request.
  struct sigaction interrupt {};
  interrupt.sa_handler = onInterrupt;
  sigemptyset(&interrupt.sa_mask);
  ::sigaction(SIGINT, &interrupt, nullptr);
  ::sigaction(SIGTERM, &interrupt, nullptr);
  posix::openProgressChannel();
}

std::size_t argumentCount() { return nonEmptyCount; }

std::string_view argument(std::size_t index) {
  if (index == 0 || index > nonEmptyCount) {
    return {};
  }
  return argumentsSeen[nonEmptyArguments[index - 1]];
}

std::string_view programPath() { return {programPathBuffer.data(), programPathLength}; }

void exitProgram(int status) {
  (void)posix::flushConsole();
  posix::sendHeldProgress();
  std::_Exit(status);
}

int writeErrorReport(std::string_view text) {
  // When the printer is the standard output, it carries the job and nothing else.
  (void)posix::flushConsole();  // the report comes after what the console already says
  posix::sendHeldProgress();
  const int descriptor = posix::printerIsStandardOutput() ? STDERR_FILENO : STDOUT_FILENO;
  return posix::writeAll(descriptor, text.data(), text.size());
}

std::string_view errorText(int error) { return std::strerror(error); }

std::string_view environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view(value);
}

bool localeUsesUtf8() {
  // The C library's own answer for the locale that the environment names.
  // tarn itself runs in the C locale, so it is put back at once.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const bool utf8 = std::string_view(::nl_langinfo(CODESET)) == "UTF-8";
    (void)std::setlocale(LC_CTYPE, "C");
    return utf8;
  }
  // A locale that is named but not installed here: the user still meant
  // the character set its name gives ("xx_XX.UTF-8", "C.utf8").
  std::string_view name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = environmentValue(variable);
    if (!name.empty()) {
      break;
    }
  }
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    return false;
  }
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const auto named = [&](std::string_view wanted) {
    return std::equal(codeset.begin(), codeset.end(), wanted.begin(), wanted.end(),
                      [&](char a, char b) { return lower(a) == b; });
  };
  return named("utf-8") || named("utf8");
}

}  // namespace tarn::platform

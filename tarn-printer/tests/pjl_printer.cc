// SPDX-License-Identifier: GPL-3.0-or-later
// A network laser printer that answers PJL status queries, for the status
// tests: it listens on a loopback port, takes one connection at a time,
// records what each connection brings in DIR/job-NNN.bin (as .part until the
// sender closes), and answers every "@PJL INFO STATUS" with the status in
// DIR/status: three lines, the code, the display text and TRUE or FALSE for
// online (10001, "00 READY", TRUE when the file is missing).
//
//   tarn_test_pjl_printer DIR [--paper-out-after BYTES] [--slow]
//                         [--ustatus-every BYTES] [--never-read] [--hang-up-after BYTES]
//                         [--answer-after MILLISECONDS]
//
// With --paper-out-after, the printer runs out of paper once, in the first
// job that asked for unsolicited status ("@PJL USTATUS DEVICE=ON"): past
// BYTES bytes of it, it stops reading, sends a USTATUS block with code 41001
// on the job's connection and makes DIR/stalled; when DIR/resume appears
// (or after a minute) it sends one with 10001 and goes on reading.
//
// --slow reads at most 8 KB each 10 ms, as a printer busy printing does.
// --ustatus-every sends an unsolicited "10001 READY" block on a job's
// connection each time another BYTES of it have been read. --never-read
// reads nothing (a connection ends when its sender hangs up) until
// DIR/resume appears.
// --hang-up-after closes the first job's connection once BYTES of it have
// been read, as a printer switched off does. --answer-after waits that
// long before each answer to a status query, and makes DIR/asked meanwhile.
//
// The port goes to DIR/port. The printer ends on SIGTERM, or after ten minutes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
extern "C" void onStop(int /*signal*/) { stopRequested = 1; }

constexpr int lifetimeSeconds = 600;
constexpr int paperOutLimitSeconds = 60;

std::string statusBlock(std::string_view first, const std::string& code, const std::string& display,
                        const std::string& online) {
  return std::string(first) + "\r\nCODE=" + code + "\r\nDISPLAY=\"" + display + "\"\r\nONLINE=" + online +
         "\r\n\f";
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string statusAnswer(const std::string& directory) {
  std::string code = "10001";
  std::string display = "00 READY";
  std::string online = "TRUE";
  std::ifstream file(directory + "/status");
  if (file) {
    std::getline(file, code);
    std::getline(file, display);
    std::getline(file, online);
  }
  return statusBlock("@PJL INFO STATUS", code, display, online);
}

void writeAll(int socket, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (written <= 0) {
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace

int main(int argumentTotal, char** arguments) {
  if (argumentTotal < 2) {
    std::fprintf(
        stderr,
        "usage: tarn_test_pjl_printer DIR [--paper-out-after BYTES] [--slow] [--ustatus-every BYTES] "
        "[--never-read] [--hang-up-after BYTES] [--answer-after MILLISECONDS]\n");
    return 2;
  }
  const std::string directory = arguments[1];
  long paperOutAfter = -1;
  long ustatusEvery = -1;
  long hangUpAfter = -1;
  long answerAfter = 0;
  bool slow = false;
  bool neverRead = false;
  for (int i = 2; i < argumentTotal; ++i) {
    const std::string_view option = arguments[i];
    const bool valued = i + 1 < argumentTotal;
    if (option == "--paper-out-after" && valued) {
      paperOutAfter = std::atol(arguments[++i]);
    } else if (option == "--ustatus-every" && valued) {
      ustatusEvery = std::atol(arguments[++i]);
    } else if (option == "--hang-up-after" && valued) {
      hangUpAfter = std::atol(arguments[++i]);
    } else if (option == "--answer-after" && valued) {
      answerAfter = std::atol(arguments[++i]);
    } else if (option == "--slow") {
      slow = true;
    } else if (option == "--never-read") {
      neverRead = true;
    } else {
      std::fprintf(stderr, "tarn_test_pjl_printer: unknown option %s\n", arguments[i]);
      return 2;
    }
  }
  bool paperRanOut = false;
  bool hungUp = false;
  std::signal(SIGTERM, onStop);
  std::signal(SIGPIPE, SIG_IGN);
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(server, 8) != 0) {
    std::perror("listen");
    return 1;
  }
  socklen_t length = sizeof address;
  ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
  {
    std::ofstream port(directory + "/port.part");
    port << ntohs(address.sin_port) << "\n";
  }
  std::rename((directory + "/port.part").c_str(), (directory + "/port").c_str());

  const std::time_t end = std::time(nullptr) + lifetimeSeconds;
  int job = 0;
  while (stopRequested == 0 && std::time(nullptr) < end) {
    pollfd waiting{server, POLLIN, 0};
    if (::poll(&waiting, 1, 200) <= 0) {
      continue;
    }
    const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      continue;
    }
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), "%03d", ++job);
    const std::string name = directory + "/job-" + number.data();
    std::ofstream record(name + ".part", std::ios::binary);
    std::string window;  // the last bytes, where a query is looked for
    std::array<char, 65536> buffer{};
    long total = 0;
    long nextBlock = ustatusEvery;
    bool unsolicited = false;  // the job asked for USTATUS DEVICE
    bool takingBytes = !neverRead;
    // Resumed before the connection came (or while it waits), the printer
    // reads it, also when its sender has sent everything and shut down its
    // side.
    while (stopRequested == 0 && !takingBytes && !(takingBytes = exists(directory + "/resume"))) {
      pollfd watching{client, POLLRDHUP, 0};
      if (::poll(&watching, 1, 200) > 0 && (watching.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
        break;
      }
    }
    while (stopRequested == 0 && takingBytes) {
      if (unsolicited && !hungUp && hangUpAfter >= 0 && total >= hangUpAfter) {
        hungUp = true;
        break;
      }
      if (unsolicited && ustatusEvery > 0 && total >= nextBlock) {
        writeAll(client, statusBlock("@PJL USTATUS DEVICE", "10001", "00 READY", "TRUE"));
        nextBlock = total + ustatusEvery;
      }
      if (unsolicited && !paperRanOut && paperOutAfter >= 0 && total > paperOutAfter) {
        paperRanOut = true;
        writeAll(client, statusBlock("@PJL USTATUS DEVICE", "41001", "LOAD LETTER", "FALSE"));
        std::ofstream(directory + "/stalled").close();
        const std::time_t until = std::time(nullptr) + paperOutLimitSeconds;
        while (stopRequested == 0 && !exists(directory + "/resume") && std::time(nullptr) < until) {
          ::usleep(100 * 1000);
        }
        writeAll(client, statusBlock("@PJL USTATUS DEVICE", "10001", "00 READY", "TRUE"));
      }
      pollfd reading{client, POLLIN, 0};
      if (::poll(&reading, 1, 200) <= 0) {
        continue;
      }
      if (slow) {
        ::usleep(10 * 1000);
      }
      std::size_t wanted = slow ? 8192 : buffer.size();
      // Never past the hang-up's byte, also before the job's preamble is
      // seen: a job that came whole into the buffers is not read whole.
      if (!hungUp && hangUpAfter >= 0 && total < hangUpAfter) {
        wanted = std::min<std::size_t>(wanted, static_cast<std::size_t>(hangUpAfter - total));
      }
      const ssize_t count = ::recv(client, buffer.data(), wanted, 0);
      if (count <= 0) {
        break;
      }
      record.write(buffer.data(), count);
      total += count;
      window.append(buffer.data(), static_cast<std::size_t>(count));
      if (window.find("@PJL USTATUS DEVICE=ON") != std::string::npos) {
        unsolicited = true;
      }
      std::size_t found = 0;
      while ((found = window.find("@PJL INFO STATUS")) != std::string::npos) {
        if (answerAfter > 0) {
          std::ofstream(directory + "/asked").close();
          ::usleep(static_cast<useconds_t>(answerAfter) * 1000);
          std::remove((directory + "/asked").c_str());
        }
        writeAll(client, statusAnswer(directory));
        window.erase(0, found + 16);
      }
      if (window.size() > 64) {
        window.erase(0, window.size() - 64);
      }
    }
    record.close();
    ::close(client);
    std::rename((name + ".part").c_str(), (name + ".bin").c_str());
  }
  ::close(server);
  return 0;
}

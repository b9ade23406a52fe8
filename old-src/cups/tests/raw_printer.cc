// SPDX-License-Identifier: GPL-3.0-or-later
// A network printer's raw port for the queue tests: it listens on a loopback
// port, takes one connection at a time and records each job it receives in
// DIR/job-NNN.bin (written as .part, renamed when the sender closes).
//
//   tarn_test_raw_printer DIR [--stall-after BYTES] [--linger MS]
//   tarn_test_raw_printer --free-port
//
// The port goes to DIR/port. While DIR/stall exists, a job stops being read
// after BYTES bytes (DIR/stalled-NNN says so) until DIR/resume appears; the
// receive buffer is kept small so that the sender feels it. --linger holds
// each connection open that long after the job, as a slow printer does.
// The printer ends when DIR/stop appears, on SIGTERM, or after ten minutes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
extern "C" void onStop(int /*signal*/) { stopRequested = 1; }

constexpr int lifetimeSeconds = 600;
constexpr int stallLimitSeconds = 60;

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

void touch(const std::string& path) {
  if (FILE* file = std::fopen(path.c_str(), "w")) {
    std::fclose(file);
  }
}

int listenOnLoopback(int receiveBuffer) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server < 0) {
    std::perror("socket");
    std::exit(1);
  }
  if (receiveBuffer > 0) {
    ::setsockopt(server, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(server, 8) != 0) {
    std::perror("bind");
    std::exit(1);
  }
  return server;
}

int portOf(int server) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

std::string jobNumber(int job) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%03d", job);
  return text.data();
}

void waitForResume(const std::string& directory, const std::string& number) {
  touch(directory + "/stalled-" + number);
  const std::time_t until = std::time(nullptr) + stallLimitSeconds;
  while (!exists(directory + "/resume") && std::time(nullptr) < until && stopRequested == 0) {
    ::usleep(20 * 1000);
  }
}

void receiveJob(int connection, const std::string& directory, int job, long stallAfter,
                int lingerMilliseconds) {
  const std::string number = jobNumber(job);
  const std::string part = directory + "/job-" + number + ".part";
  FILE* file = std::fopen(part.c_str(), "wb");
  if (file == nullptr) {
    std::perror(part.c_str());
    std::exit(1);
  }
  const bool stalling = stallAfter >= 0 && exists(directory + "/stall");
  bool stalled = false;
  long total = 0;
  std::array<char, 4096> buffer{};
  for (;;) {
    std::size_t wanted = buffer.size();
    if (stalling && !stalled && total + static_cast<long>(wanted) > stallAfter) {
      wanted = static_cast<std::size_t>(stallAfter - total);
      if (wanted == 0) {
        stalled = true;
        waitForResume(directory, number);
        continue;
      }
    }
    const ssize_t count = ::read(connection, buffer.data(), wanted);
    if (count < 0 && errno == EINTR && stopRequested == 0) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    std::fwrite(buffer.data(), 1, static_cast<std::size_t>(count), file);
    total += count;
  }
  std::fclose(file);
  if (lingerMilliseconds > 0) {
    ::usleep(static_cast<useconds_t>(lingerMilliseconds) * 1000);
  }
  ::close(connection);
  std::rename(part.c_str(), (directory + "/job-" + number + ".bin").c_str());
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount == 2 && std::strcmp(arguments[1], "--free-port") == 0) {
    const int server = listenOnLoopback(0);
    std::printf("%d\n", portOf(server));
    return 0;
  }
  if (argumentCount < 2) {
    std::fprintf(stderr, "usage: tarn_test_raw_printer DIR [--stall-after BYTES] [--linger MS]\n");
    return 2;
  }
  const std::string directory = arguments[1];
  long stallAfter = -1;
  int lingerMilliseconds = 0;
  for (int i = 2; i + 1 < argumentCount; i += 2) {
    if (std::strcmp(arguments[i], "--stall-after") == 0) {
      stallAfter = std::atol(arguments[i + 1]);
    } else if (std::strcmp(arguments[i], "--linger") == 0) {
      lingerMilliseconds = std::atoi(arguments[i + 1]);
    }
  }
  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  const int server = listenOnLoopback(stallAfter >= 0 ? 4096 : 0);
  const std::string portFile = directory + "/port";
  if (FILE* file = std::fopen((portFile + ".new").c_str(), "w")) {
    std::fprintf(file, "%d\n", portOf(server));
    std::fclose(file);
    std::rename((portFile + ".new").c_str(), portFile.c_str());
  }
  const std::time_t until = std::time(nullptr) + lifetimeSeconds;
  int job = 0;
  while (stopRequested == 0 && !exists(directory + "/stop") && std::time(nullptr) < until) {
    pollfd watch{server, POLLIN, 0};
    if (::poll(&watch, 1, 100) <= 0) {
      continue;
    }
    const int connection = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      continue;
    }
    receiveJob(connection, directory, ++job, stallAfter, lingerMilliseconds);
  }
  return 0;
}

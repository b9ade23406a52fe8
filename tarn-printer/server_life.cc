// SPDX-License-Identifier: GPL-3.0-or-later
// The server's own start and end, where PAPPL 1.3 leaves gaps: jobs a crash
// left processing, and a stop that waits a minute for every queued job.

#include "server_life.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "printer_socket.h"
#include "state_file.h"
#include "state_recovery.h"

namespace tarn::printer {

namespace {

// A stop gives the job being printed this long to end its output.
constexpr int stopWaitTenths = 80;

std::atomic<bool> stopping{false};
std::atomic<int> jobsPrinting{0};
// Once every job has ended its output, PAPPL is given this long to end on its
// own (it does when no job is waiting) before the process ends here.
constexpr int papplEndTenths = 20;
int stopSignalPipe[2] = {-1, -1};
struct sigaction papplTermAction {};
struct sigaction papplIntAction {};

extern "C" void onStopSignal(int signal) {
  const int saved = errno;
  const struct sigaction& pappl = signal == SIGINT ? papplIntAction : papplTermAction;
  if (pappl.sa_handler != SIG_DFL && pappl.sa_handler != SIG_IGN && pappl.sa_handler != nullptr) {
    pappl.sa_handler(signal);
  }
  stopping.store(true);
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopSignalPipe[1], &byte, 1);
  errno = saved;
}

// Waits for the stop, gives the job being printed a few seconds to end its
// output, then saves the state and ends the process, should PAPPL still be
// waiting for its jobs.
void stopLoop(pappl_system_t* system, std::string statePath) {
  char byte = 0;
  while (::read(stopSignalPipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  papplLog(system, PAPPL_LOGLEVEL_INFO,
           "Stopping: the job being printed ends now and is printed again after the next start");
  for (int tenth = 0; tenth < stopWaitTenths && jobsPrinting.load() > 0; ++tenth) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (int tenth = 0; tenth < papplEndTenths; ++tenth) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!statePath.empty()) {
    saveStateFile(system, statePath);
  }
  papplLog(system, PAPPL_LOGLEVEL_INFO, "Stopped with jobs still queued; they print after the next start");
  ::_exit(0);
}

void notePending(pappl_job_t* job, void* found) {
  if (papplJobGetState(job) == IPP_JSTATE_PENDING && *static_cast<int*>(found) == 0) {
    *static_cast<int*>(found) = papplJobGetID(job);
  }
}

void startPrinterJobs(pappl_printer_t* printer, void* /*data*/) {
  int pending = 0;
  papplPrinterIterateActiveJobs(printer, notePending, &pending, 1, 0);
  // PAPPL 1.3 looks for a job to start only when one arrives or ends, so
  // jobs loaded from the state wait for a new one. Releasing a pending job
  // changes nothing of it (only a held job is released) but has the
  // printer look for its next job.
  if (pending != 0) {
    if (pappl_job_t* job = papplPrinterFindJob(printer, pending)) {
      papplJobRelease(job, nullptr);
    }
  }
}

// Clients. PAPPL 1.3 waits for the rest of a request for as long as the
// client keeps its connection open, one thread each: a client that stops
// in the middle of a request holds a thread for ever. So tarn-printer looks
// at the connections on the IPP port itself, every few seconds, on their
// descriptors: one on which nothing has moved either way for a minute is shut
// down, which ends PAPPL's wait for it (PAPPL then closes it as usual). A
// keep-alive connection between requests is PAPPL's to end (after 30
// seconds), long before. A connection that keeps a trickle going is ended
// when it has had no answer for ten minutes: a phone's job of 35 MB comes
// in a fraction of that.
// TARN_PRINTER_CLIENT_TIMEOUT (seconds, 5 to 3600) sets the minute otherwise.
constexpr int clientLookSeconds = 5;
constexpr unsigned clientIdleMilliseconds = 60 * 1000;
constexpr unsigned clientAnswerlessMilliseconds = 10 * 60 * 1000;

// True when the descriptor is a client's connection to the IPP port.
bool clientConnection(int descriptor, int port) {
  struct stat info {};
  int type = 0;
  socklen_t length = sizeof type;
  if (::fstat(descriptor, &info) != 0 || !S_ISSOCK(info.st_mode) ||
      ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM ||
      socketPort(descriptor, SocketEnd::local) != port) {
    return false;
  }
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  return ::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

unsigned clientIdleLimit() {
  const char* given = std::getenv("TARN_PRINTER_CLIENT_TIMEOUT");
  const long seconds = given != nullptr ? std::strtol(given, nullptr, 10) : 0;
  return seconds >= 5 && seconds <= 3600 ? static_cast<unsigned>(seconds) * 1000 : clientIdleMilliseconds;
}

void lookAtClients(int port, unsigned idleLimit) {
  DIR* descriptors = ::opendir("/proc/self/fd");
  if (descriptors == nullptr || port <= 0) {
    if (descriptors != nullptr) {
      ::closedir(descriptors);
    }
    return;
  }
  while (const dirent* entry = ::readdir(descriptors)) {
    const int descriptor = std::atoi(entry->d_name);
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || descriptor == ::dirfd(descriptors) ||
        !clientConnection(descriptor, port)) {
      continue;
    }
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
      continue;
    }
    const bool idle = info.tcpi_last_data_recv > idleLimit && info.tcpi_last_data_sent > idleLimit;
    const bool slow = info.tcpi_last_data_sent > clientAnswerlessMilliseconds;
    if (idle || slow) {
      ::shutdown(descriptor, SHUT_RDWR);
    }
  }
  ::closedir(descriptors);
}

// Touches nothing of PAPPL's, so that it may outlive the system.
void clientLoop(int port) {
  const unsigned idleLimit = clientIdleLimit();
  const auto pause = std::chrono::milliseconds(std::min<unsigned>(clientLookSeconds * 1000, idleLimit / 4));
  while (!serverStopping()) {
    lookAtClients(port, idleLimit);
    std::this_thread::sleep_for(pause);
  }
}

void installStopWatch(pappl_system_t* system, std::string statePath) {
  // PAPPL sets its own handlers when its system starts running. (Should it
  // never run, the program ends without it.)
  while (!papplSystemIsRunning(system)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  papplSystemIteratePrinters(system, startPrinterJobs, nullptr);
  std::thread(clientLoop, papplSystemGetHostPort(system)).detach();
  if (::pipe2(stopSignalPipe, O_CLOEXEC) != 0) {
    return;
  }
  struct sigaction ours {};
  ours.sa_handler = onStopSignal;
  sigemptyset(&ours.sa_mask);
  ::sigaction(SIGTERM, &ours, &papplTermAction);
  ::sigaction(SIGINT, &ours, &papplIntAction);
  stopLoop(system, std::move(statePath));
}

}  // namespace

std::string stateFilePath(const char* baseName) {
  const std::string base(baseName);
  if (const char* snap = std::getenv("SNAP_COMMON"); snap != nullptr) {
    return ::access(snap, X_OK) == 0 ? std::string(snap) + "/" + base + ".state" : std::string();
  }
  if (::getuid() == 0) {
    return "/var/lib/" + base + ".state";
  }
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr) {
    return ::access(config, X_OK) == 0 ? std::string(config) + "/" + base + ".state" : std::string();
  }
  if (const char* home = std::getenv("HOME"); home != nullptr) {
    return std::string(home) + "/.config/" + base + ".state";
  }
  const char* temporary = papplGetTempDir();
  return std::string(temporary != nullptr ? temporary : "/tmp") + "/" + base + std::to_string(::getuid()) +
         ".state";
}

bool recoverStateFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return true;  // no state yet
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string before = text.str();
  const std::string after = recoverInterruptedJobs(before);
  if (after == before) {
    return true;
  }
  const std::string part = path + ".recovering";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << after;
    if (!out.flush()) {
      ::unlink(part.c_str());
      return false;
    }
  }
  return std::rename(part.c_str(), path.c_str()) == 0;
}

void watchServerStop(pappl_system_t* system, const std::string& statePath) {
  static std::once_flag started;
  std::call_once(started, [&] { std::thread(installStopWatch, system, statePath).detach(); });
}

bool serverStopping() { return stopping.load(); }

PrintingJob::PrintingJob() { jobsPrinting.fetch_add(1); }

PrintingJob::~PrintingJob() {
  if (counted) {
    jobsPrinting.fetch_sub(1);
  }
}

void PrintingJob::parkWhenStopping() {
  if (!serverStopping()) {
    return;
  }
  counted = false;
  jobsPrinting.fetch_sub(1);
  for (;;) {
    ::pause();
  }
}

}  // namespace tarn::printer

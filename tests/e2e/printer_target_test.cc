// SPDX-License-Identifier: GPL-3.0-or-later
// The printer as a command, a network printer on loopback and a FIFO: every
// byte once and in order, or the run-time error report with the reason.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <thread>

#include "e2e/tarn_fixture.h"

namespace tarn::testing {
namespace {

using namespace std::chrono_literals;

// A run that would hang is killed after this long, and fails its test.
constexpr int hangBound = 60000;

// A large job: lines of code page 866 text, about the given size.
std::string bigText(std::size_t size) {
  std::string text;
  std::mt19937 random(1);
  while (text.size() < size) {
    for (int column = 0; column < 70; ++column) {
      text.push_back(static_cast<char>(0x80 + random() % 64));
    }
    text += "\r\n";
  }
  return text;
}

// A raw network printer on 127.0.0.1 that takes the whole job in one connection.
class LoopbackPrinter {
 public:
  struct Behaviour {
    std::chrono::milliseconds listenAfter{0};  // refuse connections until then
    std::chrono::milliseconds readAfter{0};    // accept, then take nothing until then
    std::size_t closeAfterBytes = SIZE_MAX;    // then reset the connection
    std::chrono::milliseconds resetAfter{0};   // after closeAfterBytes, wait this long before the reset
    std::size_t stopAfterBytes = SIZE_MAX;     // then take nothing more, for ever
    std::size_t pauseAfterBytes = SIZE_MAX;    // then take nothing for pauseFor, then read on
    std::chrono::milliseconds pauseFor{0};
    std::size_t slowPiece = 0;  // take this many bytes every slowEvery
    std::chrono::milliseconds slowEvery{1};
    bool keepOpen = false;  // after the end of the data, close only when released
    int port = 0;           // the port to listen on; 0: a free one
  };

  explicit LoopbackPrinter(Behaviour behaviour) : behaviour_(behaviour) {
    // Find a free port, then give it up until it is time to listen.
    listener_ = openListener(behaviour_.port);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (behaviour_.listenAfter.count() > 0) {
      ::close(listener_);
      listener_ = -1;
    }
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackPrinter() {
    thread_.join();
    if (listener_ >= 0) {
      ::close(listener_);
    }
  }
  [[nodiscard]] std::string address() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  // Lets a printer that stopped reading go.
  void release() { done_ = true; }
  // What the printer has received so far, while the job goes on.
  [[nodiscard]] std::size_t bytesSoFar() const { return receivedCount_; }
  // Waits for the job to end and returns what the printer received.
  std::string received() {
    thread_.join();
    thread_ = std::thread([] {});
    return received_;
  }

 private:
  static int openListener(int port) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const int small = 4096;  // a small window makes a stall show at once
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(descriptor, 1);
    return descriptor;
  }

  void serve() {
    if (listener_ < 0) {
      std::this_thread::sleep_for(behaviour_.listenAfter);
      listener_ = openListener(port_);
    }
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::this_thread::sleep_for(behaviour_.readAfter);
    char buffer[8192];
    for (;;) {
      const std::size_t want = std::min(sizeof buffer, behaviour_.closeAfterBytes - received_.size());
      if (want == 0) {
        std::this_thread::sleep_for(behaviour_.resetAfter);
        linger reset{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        break;
      }
      if (received_.size() >= behaviour_.stopAfterBytes) {
        // Hold the connection without reading until the other side goes away.
        while (::recv(connection, buffer, 1, MSG_PEEK) > 0) {
          std::this_thread::sleep_for(50ms);
          if (done_) {
            break;
          }
        }
        break;
      }
      if (received_.size() >= behaviour_.pauseAfterBytes) {
        std::this_thread::sleep_for(behaviour_.pauseFor);
        behaviour_.pauseAfterBytes = SIZE_MAX;
      }
      if (behaviour_.slowPiece > 0) {
        std::this_thread::sleep_for(behaviour_.slowEvery);
      }
      const std::size_t piece = behaviour_.slowPiece > 0 ? std::min(want, behaviour_.slowPiece) : want;
      const ssize_t got = ::recv(connection, buffer, piece, 0);
      if (got == 0 && behaviour_.keepOpen) {
        for (int wait = 0; wait < 6000 && !done_; ++wait) {
          std::this_thread::sleep_for(10ms);
        }
      }
      if (got <= 0) {
        break;
      }
      received_.append(buffer, static_cast<std::size_t>(got));
      receivedCount_ = received_.size();
    }
    ::close(connection);
  }

  Behaviour behaviour_;
  std::atomic<bool> done_{false};
  std::atomic<std::size_t> receivedCount_{0};
  int listener_ = -1;
  int port_ = 0;
  std::string received_;
  std::thread thread_;
};

// An address where a printer's port takes no connection: a listener whose
// one-place queue is filled by a connection of its own and never accepted,
// so that further connection attempts go unanswered (their SYN is dropped).
class SilentListener {
 public:
  SilentListener(const std::string& numericAddress, int port) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(numericAddress.c_str(), service.c_str(), &hints, &found) != 0) {
      return;
    }
    listener_ = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(listener_, found->ai_addr, found->ai_addrlen) == 0 && ::listen(listener_, 0) == 0) {
      sockaddr_storage bound{};
      socklen_t length = sizeof bound;
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
      port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
      filler_ = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
      listening_ = ::connect(filler_, reinterpret_cast<sockaddr*>(&bound), length) == 0;
    }
    ::freeaddrinfo(found);
  }
  ~SilentListener() {
    for (const int descriptor : {filler_, listener_}) {
      if (descriptor >= 0) {
        ::close(descriptor);
      }
    }
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  [[nodiscard]] bool listening() const { return listening_; }
  [[nodiscard]] int port() const { return port_; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
  bool listening_ = false;
};

// A tmpfs of a few pages, mounted for one test and unmounted on every way out
// of it. Only root may mount; mounted() is false otherwise.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& path, const std::string& size) : path_(path) {
    if (::geteuid() != 0 || ::mkdir(path.c_str(), 0700) != 0) {
      return;
    }
    const std::string options = "size=" + size + ",mode=0700";
    mounted_ =
        ::mount("tarn-test", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options.c_str()) == 0;
    error_ = mounted_ ? 0 : errno;
  }
  ~SmallFileSystem() {
    if (mounted_ && ::umount(path_.c_str()) != 0) {
      ::umount2(path_.c_str(), MNT_DETACH);
    }
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] int error() const { return error_; }

 private:
  std::string path_;
  bool mounted_ = false;
  int error_ = 0;
};

// The console of a job that ended well, up to its last page: what shows when
// the end of the job fails.
std::string beforeTheEnd(const std::string& console) {
  const std::string end = " The end.\n \n";
  EXPECT_TRUE(console.ends_with(end)) << console;
  return console.substr(0, console.size() - std::min(console.size(), end.size()));
}

class PrinterTargetTest : public TarnFixture {
 protected:
  // What a capture file receives for the same job: the reference stream.
  std::string referenceStream(const std::vector<std::string>& arguments) {
    const ProgramRun run = tarn(arguments);
    EXPECT_EQ(run.status, 0);
    return readWholeFile(capture);
  }
};

TEST_F(PrinterTargetTest, ACommandReceivesTheStreamOnItsStandardInput) {
  input("a.txt", bigText(300000));
  const std::string expected = referenceStream({"a.txt"});
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", "|cat > piped.pcl"}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readWholeFile(directory.file("piped.pcl")), expected);
}

TEST_F(PrinterTargetTest, AFailingCommandFailsTheJob) {
  input("a.txt", "x\r\n");
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", "|cat > /dev/null; exit 3"}}});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.standardOutput, "Runtime error 005 at 0002:0030.\n");
  EXPECT_TRUE(run.standardError.ends_with(
      " Printing page # 1\n Printer command failed: |cat > /dev/null; exit 3: exited with status 3\n"));
  EXPECT_EQ(run.standardError.find("The end."), std::string::npos);
}

TEST_F(PrinterTargetTest, ACommandThatStopsReadingIsABrokenPipe) {
  input("a.txt", bigText(2000000));
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", "|head -c 10 > /dev/null"}}});
  EXPECT_EQ(run.status, 32);
  EXPECT_EQ(run.standardOutput, "Runtime error 032 at 0002:0020.\n");
  EXPECT_TRUE(run.standardError.ends_with(
      " Printer command stopped reading: |head -c 10 > /dev/null: Broken pipe\n"));
}

TEST_F(PrinterTargetTest, ANetworkPrinterReceivesEveryByte) {
  input("a.txt", bigText(200000));
  const std::string expected = referenceStream({"a.txt"});
  LoopbackPrinter printer({});
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", printer.address()}}});
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(printer.received(), expected);
}

TEST_F(PrinterTargetTest, ABusyNetworkPrinterIsWaitedFor) {
  input("a.txt", bigText(100000));
  const std::string expected = referenceStream({"a.txt"});
  // Refuses connections for longer than the time-out, as while printing another job.
  LoopbackPrinter printer({.listenAfter = 4500ms});
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", printer.address()}}});
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(printer.received(), expected);
}

TEST_F(PrinterTargetTest, AStalledNetworkPrinterLosesNothingWhenItResumes) {
  input("a.txt", bigText(3000000));
  const std::string expected = referenceStream({"a.txt"});
  LoopbackPrinter printer({.readAfter = 4500ms});
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", printer.address()}}});
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(printer.received(), expected);
}

TEST_F(PrinterTargetTest, ASlowNetworkPrinterReceivesEveryByte) {
  input("a.txt", bigText(300000));
  const std::string expected = referenceStream({"a.txt"});
  LoopbackPrinter printer({.slowPiece = 1024});
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", printer.address()}}});
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(printer.received(), expected);
}

TEST_F(PrinterTargetTest, CtrlCEndsAWaitOnANetworkPrinterThatStoppedReading) {
  input("a.txt", bigText(3000000));
  LoopbackPrinter printer({.stopAfterBytes = 20000});
  const ProgramRun run = tarn(
      {"a.txt"}, {.environment = {{"TARN_PRINTER", printer.address()}}, .interruptAfterMilliseconds = 1500});
  printer.release();
  printer.received();
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(run.standardError.ends_with("^C\n")) << run.standardError;
  EXPECT_EQ(run.standardOutput, "");
}

// The end of a socket job: " The end." and status 0 only once the printer has
// read every byte; the printer side counts what it has at the moment tarn exits.
TEST_F(PrinterTargetTest, ANetworkPrinterHasEveryByteWhenTheJobEndsWell) {
  struct Case {
    const char* name;
    std::size_t textSize;
    LoopbackPrinter::Behaviour behaviour;
  };
  const Case cases[] = {
      // About 70 KB/s: most of the job is still in the send queue when tarn
      // hands over its last byte, and draining it takes well over ten seconds.
      {"a slow printer", 600000, {.slowPiece = 1024, .slowEvery = 15ms}},
      // Takes nothing for longer than the time-out while bytes are queued, then reads on.
      {"a printer that pauses", 200000, {.pauseAfterBytes = 50000, .pauseFor = 4500ms}},
      // Has acknowledged everything but does not close: it has the job.
      {"a printer that keeps the connection open", 200000, {.keepOpen = true}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    input("a.txt", bigText(row.textSize));
    const std::string expected = referenceStream({"a.txt"});
    LoopbackPrinter printer(row.behaviour);
    const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", printer.address()}},
                                            .killAfterMilliseconds = hangBound});
    const std::size_t atExit = printer.bytesSoFar();
    printer.release();
    EXPECT_EQ(run.status, 0) << run.standardError;
    EXPECT_TRUE(run.standardError.ends_with(" The end.\n \n")) << run.standardError;
    EXPECT_EQ(atExit, expected.size());
    EXPECT_EQ(printer.received(), expected);
  }
}

// A printer that stops reading with bytes still queued is a busy printer:
// tarn waits for it without limit, and the break request ends the wait.
TEST_F(PrinterTargetTest, ABreakEndsTheFinalWaitOnANetworkPrinterThatStoppedReading) {
  struct Case {
    const char* name;
    int signal;
    int afterMilliseconds;  // several time-out periods for the first row
  };
  const Case cases[] = {{"Ctrl-C", SIGINT, 11000}, {"SIGTERM from a print service", SIGTERM, 4000}};
  input("a.txt", bigText(200000));
  const std::string console = beforeTheEnd(tarn({"a.txt"}).standardError);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    LoopbackPrinter printer({.stopAfterBytes = 50000});
    const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", printer.address()}},
                                            .interruptAfterMilliseconds = row.afterMilliseconds,
                                            .interruptSignal = row.signal,
                                            .killAfterMilliseconds = hangBound});
    printer.release();
    EXPECT_LT(printer.received().size(), 60000u);
    EXPECT_EQ(run.status, 255);
    // Every page went out: the wait was the one at the end of the job.
    EXPECT_EQ(run.standardError, console + "^C\n");
    EXPECT_EQ(run.standardOutput, "");
  }
}

TEST_F(PrinterTargetTest, AResetWhileTheLastBytesAreAcknowledgedEndsWithTheReport) {
  input("a.txt", bigText(200000));
  const std::string console = beforeTheEnd(tarn({"a.txt"}).standardError);
  const std::string expected = readWholeFile(capture);
  // Reads all but the last bytes (more than its window holds), waits until
  // tarn has handed everything over, then resets the connection.
  LoopbackPrinter printer({.closeAfterBytes = expected.size() - 30000, .resetAfter = 1000ms});
  const ProgramRun run = tarn(
      {"a.txt"}, {.environment = {{"TARN_PRINTER", printer.address()}}, .killAfterMilliseconds = hangBound});
  printer.received();
  EXPECT_EQ(run.status, 104);
  EXPECT_EQ(run.standardOutput, "Runtime error 104 at 0002:0030.\n");
  EXPECT_EQ(run.standardError,
            console + " Connection lost to printer " + printer.address() + ": Connection reset by peer\n");
}

TEST_F(PrinterTargetTest, ACaptureFileOnAFileSystemThatFillsUpEndsWithTheReport) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "mounting a small file system needs root";
  }
  const SmallFileSystem small(directory.file("small"), "256k");
  if (!small.mounted() && small.error() == EPERM) {
    GTEST_SKIP() << "this root may not mount file systems";
  }
  ASSERT_TRUE(small.mounted()) << std::strerror(small.error());
  const std::string target = directory.file("small/printer.pcl");
  struct Case {
    const char* name;
    std::size_t textSize;
  };
  const Case cases[] = {
      {"full in the middle of the job", 1000000},
      // A little more than the file system holds: the last flush meets it.
      {"full at the last bytes", 200000},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    input("a.txt", bigText(row.textSize));
    const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", target}}});
    EXPECT_EQ(run.status, 28);
    EXPECT_EQ(run.standardOutput, "Runtime error 028 at 0002:0020.\n");
    EXPECT_TRUE(
        run.standardError.ends_with(" Cannot write to printer " + target + ": No space left on device\n"))
        << run.standardError;
  }
}

// A disk that loses writes, loaded into tarn (disk_flush_preload.cc).
RunOptions onLosingDisk(const char* losing, const std::string& log) {
  RunOptions options{.environment = {{"LD_PRELOAD", TARN_TEST_LOST_WRITE}, {"TARN_TEST_FLUSH_LOG", log}}};
  if (losing != nullptr) {
    options.environment["TARN_TEST_LOST_WRITE"] = losing;
  }
#ifdef TARN_SANITIZED_BUILD
  // The sanitizer runtime would insist on coming first among the libraries.
  options.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
#endif
  return options;
}

// A big job's capture file is flushed to the disk by a thread beside the
// printing, every few megabytes; the flush at the end still comes last, and
// the file holds exactly the job.
TEST_F(PrinterTargetTest, ABigCaptureFileGoesToTheDiskWhileTheJobGoesOn) {
  input("a.txt", bigText(9000000));
  // The same job on a pipe, which nothing flushes.
  const std::string expected = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", "-"}}}).standardOutput;
  const std::string log = directory.file("flushes.log");
  const ProgramRun run = tarn({"a.txt"}, onLosingDisk(nullptr, log));
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_TRUE(run.standardError.ends_with(" The end.\n \n")) << run.standardError;
  EXPECT_EQ(readWholeFile(capture), expected);
  const std::string flushes = readWholeFile(log);
  EXPECT_NE(flushes.find("fdatasync beside\n"), std::string::npos) << flushes;
  EXPECT_TRUE(flushes.ends_with("fsync main\n")) << flushes;
  EXPECT_EQ(flushes.find("fdatasync main"), std::string::npos) << flushes;
}

// The system reports a lost write once, to the first flush that asks: one
// that a flush beside the printing met still ends the job, as one that the
// last flush meets does.
TEST_F(PrinterTargetTest, AWriteTheDiskLostEndsTheJobWithTheReport) {
  struct Case {
    const char* losing;
    std::size_t textSize;
  };
  const Case cases[] = {
      {"fdatasync", 9000000},
      {"fsync", 300000},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.losing);
    input("a.txt", bigText(row.textSize));
    std::filesystem::remove(capture);
    const ProgramRun run = tarn({"a.txt"}, onLosingDisk(row.losing, directory.file("flushes.log")));
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.standardOutput.substr(0, 18), "Runtime error 005 ") << run.standardOutput;
    EXPECT_TRUE(run.standardError.ends_with(" Cannot write to printer " + capture + ": Input/output error\n"))
        << run.standardError;
    EXPECT_EQ(run.standardError.find("The end."), std::string::npos);
  }
}

// TARN_PRINTER=-: the job on the standard output, the console and any report
// on standard error.
TEST_F(PrinterTargetTest, TheStandardOutputAsPrinterCarriesExactlyTheJob) {
  input("a.txt", bigText(300000));
  const ProgramRun reference = tarn({"a.txt"});
  const std::string expected = readWholeFile(capture);
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", "-"}}});
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, expected);
  EXPECT_EQ(run.standardError, reference.standardError);
}

TEST_F(PrinterTargetTest, TheStandardOutputAsPrinterGetsNoReport) {
  input("a.txt", bigText(1000000));
  const std::string expected = referenceStream({"a.txt"});
  struct Case {
    const char* name;
    RunOptions output;
    int status;
    std::string ending;  // the end of standard error
  };
  const std::string words = " Cannot write to printer - (standard output): ";
  const Case cases[] = {
      {"a reader that goes away",
       {.standardOutputLimit = 20000},
       32,
       words + "Broken pipe\nRuntime error 032 at 0002:0020.\n"},
      {"a reader gone from the start",
       {.standardOutputLimit = 0},
       32,
       words + "Broken pipe\nRuntime error 032 at 0002:0020.\n"},
      {"a full device",
       {.standardOutputFile = "/dev/full"},
       28,
       words + "No space left on device\nRuntime error 028 at 0002:0020.\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    RunOptions options = row.output;
    options.environment["TARN_PRINTER"] = "-";
    options.killAfterMilliseconds = hangBound;
    const ProgramRun run = tarn({"a.txt"}, options);
    EXPECT_EQ(run.status, row.status);
    EXPECT_TRUE(run.standardError.ends_with(row.ending)) << run.standardError;
    // What the reader got is the start of the job, and nothing else.
    EXPECT_EQ(run.standardOutput, expected.substr(0, run.standardOutput.size()));
  }

  // A failure that is not the printer's: the report is on standard error, and
  // the job bytes taken before it still reach the standard output.
  const ProgramRun run = tarn({"/proc/self/mem"}, {.environment = {{"TARN_PRINTER", "-"}}});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.standardOutput, portraitSetup('A'));
  EXPECT_TRUE(run.standardError.ends_with(
      " Cannot read input file /proc/self/mem: Input/output error\nRuntime error 005 at 0003:0020.\n"))
      << run.standardError;
}

TEST_F(PrinterTargetTest, AFifoWhoseReaderGoesAwayIsABrokenPipe) {
  input("a.txt", bigText(3000000));
  const std::string fifo = directory.file("printer.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread reader([&] {
    const int descriptor = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[10000];
    (void)::read(descriptor, buffer, sizeof buffer);
    ::close(descriptor);
  });
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", fifo}}});
  reader.join();
  EXPECT_EQ(run.status, 32);
  EXPECT_EQ(run.standardOutput, "Runtime error 032 at 0002:0020.\n");
  EXPECT_TRUE(run.standardError.ends_with(" Cannot write to printer " + fifo + ": Broken pipe\n"))
      << run.standardError;
}

TEST_F(PrinterTargetTest, AFifoWhoseReaderPausesLosesNothing) {
  input("a.txt", bigText(1000000));
  const std::string expected = referenceStream({"a.txt"});
  const std::string fifo = directory.file("printer.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int descriptor = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[65536];
    bool paused = false;
    for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
      if (!paused && received.size() > 100000) {
        std::this_thread::sleep_for(4s);  // longer than the printer time-out
        paused = true;
      }
    }
    ::close(descriptor);
  });
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", fifo}}});
  reader.join();
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(received, expected);
}

TEST_F(PrinterTargetTest, ALostConnectionEndsWithTheReport) {
  input("a.txt", bigText(3000000));
  LoopbackPrinter printer({.closeAfterBytes = 5000});
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", printer.address()}}});
  printer.received();
  EXPECT_TRUE(run.status == 104 || run.status == 32) << run.status;
  EXPECT_TRUE(run.standardOutput.starts_with("Runtime error ")) << run.standardOutput;
  EXPECT_NE(run.standardError.find(" Connection lost to printer " + printer.address() + ": "),
            std::string::npos)
      << run.standardError;
  EXPECT_EQ(run.standardError.find("The end."), std::string::npos);
}

TEST_F(PrinterTargetTest, CtrlCEndsAWaitForAPrinterThatNeverAnswers) {
  input("a.txt", "x\r\n");
  const std::string fifo = directory.file("printer.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Nobody reads the FIFO: the printer is busy for ever.
  const ProgramRun run =
      tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", fifo}}, .interruptAfterMilliseconds = 700});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.standardError, bannerText + "^C\n");
  EXPECT_EQ(run.standardOutput, "");
}

// A host with two addresses, of which the first takes no job: the printer
// name resolves (through the tests' own resolver, loaded into tarn) to the
// first address, then to 127.0.0.1, where the printer listens on the same port.
TEST_F(PrinterTargetTest, EveryAddressOfAHostIsTriedInTurn) {
  enum class First { silent, refusing };
  struct Case {
    const char* name;
    const char* firstAddress;
    First first;
    std::chrono::milliseconds printerListensAfter;
  };
  const Case cases[] = {
      {"a first address that takes no connection", "127.0.0.2", First::silent, 0ms},
      {"a first address that refuses", "127.0.0.2", First::refusing, 0ms},
      {"an IPv6 address that takes no connection, before the IPv4 one", "::1", First::silent, 0ms},
      // Neither takes the job in the first round (a time-out at the first
      // address, a refusal at the second); the rounds go on until one does.
      {"no address takes the job at first", "127.0.0.2", First::silent, 4500ms},
  };
  input("a.txt", bigText(100000));
  const std::string expected = referenceStream({"a.txt"});
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::optional<SilentListener> silent;
    silent.emplace(row.firstAddress, 0);
    if (!silent->listening()) {
      std::cout << "[   NOTE   ] no listener on " << row.firstAddress << ": \"" << row.name << "\" not run\n";
      continue;
    }
    const int port = silent->port();
    if (row.first == First::refusing) {
      silent.reset();  // the port of a listener that is gone refuses
    }
    LoopbackPrinter printer({.listenAfter = row.printerListensAfter, .port = port});
    RunOptions options{
        .environment = {{"TARN_PRINTER", "socket://printer.test:" + std::to_string(port)},
                        {"TARN_TEST_HOST_NAME", "printer.test"},
                        {"TARN_TEST_HOST_ADDRESSES", std::string(row.firstAddress) + ",127.0.0.1"},
                        {"LD_PRELOAD", TARN_TEST_RESOLVER}},
        .killAfterMilliseconds = hangBound};
#ifdef TARN_SANITIZED_BUILD
    // The sanitizer runtime would insist on coming first among the libraries.
    options.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
#endif
    const ProgramRun run = tarn({"a.txt"}, options);
    EXPECT_EQ(run.status, 0) << run.standardError;
    EXPECT_TRUE(run.standardError.ends_with(" The end.\n \n")) << run.standardError;
    EXPECT_EQ(printer.received(), expected);
  }
}

// A port outside 1..65535, an empty one or one with other characters would
// reach some other port (99999 wraps around to 34463) or wait for ever: it is
// refused at the first printer byte, before any connection is tried.
TEST_F(PrinterTargetTest, APortThatIsNoPortIsRefused) {
  struct Case {
    std::string printer;
    std::string reason;
  };
  const Case cases[] = {
      {"socket://127.0.0.1:99999", "the port \"99999\" is not a number from 1 to 65535"},
      {"socket://127.0.0.1:65536", "the port \"65536\" is not a number from 1 to 65535"},
      {"socket://127.0.0.1:0", "the port \"0\" is not a number from 1 to 65535"},
      {"socket://127.0.0.1:", "the port \"\" is not a number from 1 to 65535"},
      {"socket://[::1]:", "the port \"\" is not a number from 1 to 65535"},
      {"socket://127.0.0.1:91x0", "the port \"91x0\" is not a number from 1 to 65535"},
      {"socket://127.0.0.1:+9100", "the port \"+9100\" is not a number from 1 to 65535"},
      {"socket://localhost:ipp", "the port \"ipp\" is not a number from 1 to 65535"},
      {"socket://127.0.0.1:12345678901234567890",
       "the port \"123456789012...\" is not a number from 1 to 65535"},
      {"socket://[::1]9100", "the address is not HOST or HOST:PORT"},
  };
  input("a.txt", "x\r\n");
  for (const Case& row : cases) {
    SCOPED_TRACE(row.printer);
    const ProgramRun run =
        tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", row.printer}}, .killAfterMilliseconds = hangBound});
    EXPECT_EQ(run.status, 22);
    EXPECT_EQ(run.standardOutput, "Runtime error 022 at 0002:0010.\n");
    EXPECT_EQ(run.standardError,
              bannerText + " Cannot use printer " + row.printer + ": " + row.reason + "\n");
  }
  // The edges that are ports: nothing listens there, so tarn waits for a
  // busy printer until the break.
  for (const char* printer : {"socket://127.0.0.1:1", "socket://127.0.0.1:65535"}) {
    SCOPED_TRACE(printer);
    const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", printer}},
                                            .interruptAfterMilliseconds = 700,
                                            .killAfterMilliseconds = hangBound});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.standardError, bannerText + "^C\n");
  }
}

// A break with a printer command: the command's process group gets SIGTERM
// before tarn exits, whichever signal the break came from, so that the
// command does not take the cut stream for a whole job. The command takes a
// little of the stream, then pauses; had it read on to the end of its input,
// it would have said so in whole.txt.
TEST_F(PrinterTargetTest, ABreakEndsAPrinterCommandWithSigterm) {
  struct Case {
    const char* name;
    int signal;
  };
  const Case cases[] = {{"Ctrl-C", SIGINT}, {"SIGTERM from a print service", SIGTERM}};
  input("a.txt", bigText(2000000));
  const std::string expected = referenceStream({"a.txt"});
  const std::string command =
      "|exec 2> /dev/null; trap 'echo TERM > signal.txt; exit 143' TERM; head -c 4096 > got.pcl; sleep 20; "
      "cat > rest.pcl; "
      "echo whole > whole.txt";
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const char* name : {"signal.txt", "got.pcl", "rest.pcl", "whole.txt"}) {
      std::filesystem::remove(directory.file(name));
    }
    const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", command}},
                                            .interruptAfterMilliseconds = 3000,
                                            .interruptSignal = row.signal,
                                            .killAfterMilliseconds = hangBound});
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(run.standardError.ends_with("^C\n")) << run.standardError;
    EXPECT_EQ(run.standardOutput, "");
    // tarn has waited for the command's end: what it did is all there.
    EXPECT_EQ(readWholeFile(directory.file("signal.txt")), "TERM\n");
    EXPECT_EQ(readWholeFile(directory.file("got.pcl")), expected.substr(0, 4096));
    EXPECT_FALSE(pathExists(directory.file("whole.txt")));
  }
}

// A capture file that is one of the inputs, by any name: refused before the
// printer is opened, the input left as it was. TARN_PRINTER=- whose standard
// output is the input file is the same case.
TEST_F(PrinterTargetTest, AnInputFileIsNeverThePrinter) {
  const std::string text = "Notes\r\n";
  struct Case {
    const char* name;
    std::string printer;
    std::vector<std::string> arguments;
    std::string shownName;
    std::string standardOutputFile;
  };
  const Case cases[] = {
      {"the same name", "notes.txt", {"notes.txt"}, "notes.txt", ""},
      {"another spelling of its path", directory.file("notes.txt"), {"./notes.txt"}, "./notes.txt", ""},
      {"a symbolic link to it", "link.txt", {"notes.txt"}, "notes.txt", ""},
      {"the input through a symbolic link", "notes.txt", {"link.txt"}, "link.txt", ""},
      {"a hard link to it", "hard.txt", {"notes.txt"}, "notes.txt", ""},
      {"the second of two inputs", "notes.txt", {"other.txt", "notes.txt"}, "notes.txt", ""},
      {"the standard output sent to it", "-", {"notes.txt"}, "notes.txt", directory.file("notes.txt")},
  };
  input("other.txt", "Other\r\n");
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const char* name : {"link.txt", "hard.txt"}) {
      std::filesystem::remove(directory.file(name));
    }
    input("notes.txt", text);
    std::filesystem::create_symlink("notes.txt", directory.file("link.txt"));
    std::filesystem::create_hard_link(directory.file("notes.txt"), directory.file("hard.txt"));
    const ProgramRun run = tarn(row.arguments, {.environment = {{"TARN_PRINTER", row.printer}},
                                                .standardOutputFile = row.standardOutputFile});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardError, bannerText + "Input file " + row.shownName +
                                     " is the printer in TARN_PRINTER\n   Job terminated. \n\n");
    EXPECT_EQ(readWholeFile(directory.file("notes.txt")), text);
  }
  // A copy of the input is another file: it is printed over.
  writeWholeFile(directory.file("copy.txt"), text);
  const ProgramRun run = tarn({"notes.txt"}, {.environment = {{"TARN_PRINTER", "copy.txt"}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.standardError.ends_with(" The end.\n \n")) << run.standardError;
  EXPECT_EQ(readWholeFile(directory.file("copy.txt")), referenceStream({"notes.txt"}));
}

}  // namespace
}  // namespace tarn::testing

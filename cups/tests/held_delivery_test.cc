// SPDX-License-Identifier: GPL-3.0-or-later
// The held stream's delivery: sent straight from the file or read and
// written, a job gives the printer the same bytes, also when it is cancelled
// part-way (the stream then ends at the next point outside a command and its
// data, with the printer reset).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "filter_output.h"
#include "pjl_wrapper.h"

namespace tarn::cups {
namespace {

// A printer that takes everything; it asks for the cancel once it holds
// `cancelAt` bytes, and takes bytes from a file only when `fromFile`.
struct CancellingSink : JobSink {
  bool cancelRequested() override { return printer.size() >= cancelAt; }
  void tell(MessageKind /*kind*/, std::string_view /*text*/) override {}
  std::size_t write(const char* bytes, std::size_t count, int& /*error*/) override {
    printer.append(bytes, count);
    return count;
  }
  std::size_t writeFromFile(int file, off_t offset, std::size_t count, int& error) override {
    if (!fromFile) {
      return JobSink::writeFromFile(file, offset, count, error);
    }
    // A little less than asked, as the system may send.
    std::string piece(std::max<std::size_t>(count / 2, 1), '\0');
    const ssize_t got = ::pread(file, piece.data(), piece.size(), offset);
    if (got <= 0) {
      error = EIO;
      return 0;
    }
    printer.append(piece.data(), static_cast<std::size_t>(got));
    return static_cast<std::size_t>(got);
  }
  bool fromFile = false;
  std::size_t cancelAt = SIZE_MAX;
  std::string printer;
};

// A stream like tarn's, of about `size` bytes: the font download (a header
// and characters with binary data, ESC bytes in it), then pages of text with
// commands between them, raster rows among them.
std::string heldStream(std::size_t size) {
  std::string stream = "\x1b&l0O\x1b*c0F\x1b*c5D\x1b)s26W" + std::string(26, '\x1b');
  for (int c = 33; c < 120; ++c) {
    stream += "\x1b*c" + std::to_string(c) + "E\x1b(s40W" + std::string(40, static_cast<char>(c ^ 0x1b));
  }
  stream += "\x1b*c5F";
  for (int page = 0; stream.size() < size; ++page) {
    stream += "\x1b&a0R\x0ePriwet\x0f text page " + std::to_string(page) + "\r\n";
    stream += "\x1b*b300W" + std::string(300, '\x1b') + "\f";
  }
  return stream;
}

FilterJob jobOf(int copies) {
  FilterJob job;
  job.jobName = "notes";
  job.copies = copies;
  return job;
}

std::string deliver(const std::string& held, bool fromFile, std::size_t cancelAt, int copies) {
  const std::string directory = ::testing::TempDir();
  const int holding = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  EXPECT_GE(holding, 0);
  EXPECT_EQ(::write(holding, held.data(), held.size()), static_cast<ssize_t>(held.size()));
  CancellingSink sink;
  sink.fromFile = fromFile;
  sink.cancelAt = cancelAt;
  (void)sendHeldJob(jobOf(copies), holding, sink);
  return sink.printer;
}

bool endsAtCutPoint(std::string_view stream) {
  PclPosition position;
  for (char c : stream) {
    pclescape::step(position, static_cast<std::uint8_t>(c));
  }
  return atCutPoint(position);
}

TEST(HeldDelivery, StraightFromTheFileOrReadAndWrittenTheSameBytes) {
  const std::string held = heldStream(400000);
  for (const int copies : {1, 2}) {
    const FilterJob job = jobOf(copies);
    const std::string start = pjlJobStart(job);
    const std::string end = pjlJobEnd(job);
    const std::string cancelEnd = cancelledJobEnd(job);
    const std::string whole = deliver(held, false, SIZE_MAX, copies);
    ASSERT_TRUE(whole.starts_with(start) && whole.ends_with(end));
    EXPECT_EQ(deliver(held, true, SIZE_MAX, copies), whole);
    const std::string body = whole.substr(start.size(), whole.size() - start.size() - end.size());
    // Cancels at many places: in the download, in text, in a row's data, in
    // the second copy.
    for (std::size_t cancelAt = 0; cancelAt < start.size() + body.size(); cancelAt += 7919) {
      for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(std::to_string(copies) + " copies, cancel after " + std::to_string(cancelAt) +
                     (fromFile ? ", from the file" : ", read and written"));
        const std::string sent = deliver(held, fromFile, cancelAt, copies);
        if (sent == whole) {
          // Asked for after the last block had gone: the job was whole.
          EXPECT_GT(cancelAt + 65536, start.size() + body.size());
          continue;
        }
        ASSERT_TRUE(sent.starts_with(start) && sent.ends_with(cancelEnd));
        const std::string part = sent.substr(start.size(), sent.size() - start.size() - cancelEnd.size());
        EXPECT_TRUE(body.starts_with(part));
        EXPECT_TRUE(endsAtCutPoint(part));
        EXPECT_GE(start.size() + part.size(), cancelAt);
        if (HasFailure()) {
          return;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarn::cups

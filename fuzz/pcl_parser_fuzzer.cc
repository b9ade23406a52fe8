// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes tarn-view's PCL parser on any byte stream. Every event must point
// into the stream: text at its own byte, a command at its ESC, binary data
// within the stream and behind the command, in stream order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "escape_parser.h"
#include "fuzz_check.h"

namespace tarn::fuzzing {
namespace {

// Compares parser events with the stream they came from and aborts through check at the first
// mismatch. The fuzz entry gives the same span to this object and to parseStream, so positions and
// data pointers can be tested against it directly. Text and command events share last_, the latest
// position accepted, which may repeat but not go back.
class CheckedEvents final : public view::StreamEvents {
 public:
  explicit CheckedEvents(std::span<const std::uint8_t> stream) : stream_(stream) {}

  void onText(std::uint8_t byte, std::size_t position) override {
    check(position < stream_.size() && stream_[position] == byte, "a text byte is the stream's byte");
    advanceTo(position);
  }

  void onTwoCharacterCommand(char command, std::size_t position) override {
    // The bound comes first, so an ESC reported as the last byte fails here before the byte after
    // it is read.
    check(position + 1 < stream_.size() && stream_[position] == 27 &&
              stream_[position + 1] == static_cast<std::uint8_t>(command),
          "a two-character command is ESC and its character");
    advanceTo(position);
  }

  void onCommand(const view::ParsedCommand& command) override {
    check(command.position < stream_.size() && stream_[command.position] == 27,
          "a command begins at its ESC");
    check(command.position >= last_, "commands come in stream order");
    last_ = command.position;
    // Addresses are compared, so the data must be a view into the stream, not a copy. With ESC at
    // 3 in a 10-byte stream, it may start at 4 and must end by 10.
    if (!command.data.empty()) {
      const std::uint8_t* begin = stream_.data();
      const std::uint8_t* end = begin + stream_.size();
      check(
          command.data.data() > begin + command.position && command.data.data() + command.data.size() <= end,
          "binary data lies in the stream behind its command");
    }
  }

  void onMalformed(std::string_view problem, std::size_t position) override {
    check(!problem.empty(), "a malformed sequence is described");
    // A position equal to the size passes, which allows a report at the end of the stream; last_
    // is neither tested nor moved.
    check(position <= stream_.size(), "a malformed sequence lies in the stream");
  }

 private:
  void advanceTo(std::size_t position) {
    check(position >= last_, "events come in stream order");
    last_ = position;
  }

  std::span<const std::uint8_t> stream_;
  std::size_t last_ = 0;
};

}  // namespace
}  // namespace tarn::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> stream(data, size);
  tarn::fuzzing::CheckedEvents events(stream);
  tarn::view::parseStream(stream, events);
  return 0;
}

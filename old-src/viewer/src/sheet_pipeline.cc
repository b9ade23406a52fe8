// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet_pipeline.h"

namespace tarn::view {

SheetPipeline::SheetPipeline(int workers, Encode encode, Deliver deliver)
    : encode_(std::move(encode)), deliver_(std::move(deliver)) {
  const std::size_t threads = workers > 1 ? static_cast<std::size_t>(workers) : 0;
  // Every worker busy, one sheet done and waiting to be written, one being
  // handed over: more in flight would only cost memory.
  slots_.resize(threads > 0 ? threads + 2 : 1);
  states_.assign(slots_.size(), SlotState::free);
  for (std::size_t index = 0; index < threads; ++index) workers_.emplace_back([this] { work(); });
}

SheetPipeline::~SheetPipeline() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workArrived_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void SheetPipeline::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    workArrived_.wait(lock, [this] { return stopping_ || waitingToEncode_ > 0; });
    if (waitingToEncode_ == 0) return;
    // Slots are queued in ring order, so the next one to encode is the one
    // after the last taken.
    const std::size_t slot = nextToEncode_;
    nextToEncode_ = (nextToEncode_ + 1) % slots_.size();
    --waitingToEncode_;
    lock.unlock();
    encode_(slots_[slot]);
    lock.lock();
    states_[slot] = SlotState::done;
    workDone_.notify_all();
  }
}

bool SheetPipeline::deliverOldest(bool wait) {
  if (inFlight_ == 0) return false;
  const std::size_t slot = nextToDeliver_;
  {
    std::unique_lock lock(mutex_);
    if (wait) {
      workDone_.wait(lock, [&] { return states_[slot] == SlotState::done; });
    } else if (states_[slot] != SlotState::done) {
      return false;
    }
  }
  // A done slot belongs to this thread until it is marked free again.
  if (!failed_ && !deliver_(slots_[slot])) failed_ = true;
  {
    const std::lock_guard lock(mutex_);
    states_[slot] = SlotState::free;
  }
  nextToDeliver_ = (nextToDeliver_ + 1) % slots_.size();
  --inFlight_;
  return true;
}

bool SheetPipeline::submit(int sheetNumber, const RasterPage& page, const PageGeometry& geometry,
                           std::vector<std::string> reportLines, std::span<const GlyphPlacement> glyphs,
                           std::span<const PdfGlyph> text) {
  if (failed_) return false;
  // The sheet's work, copied into a slot of its own.
  const auto fill = [&](SheetWork& work) {
    work.sheetNumber = sheetNumber;
    work.page = page;
    work.glyphs.assign(glyphs.begin(), glyphs.end());
    work.text.assign(text.begin(), text.end());
    work.geometry = geometry;
    work.reportLines = std::move(reportLines);
    work.problem.clear();
  };
  if (workers_.empty()) {
    SheetWork& work = slots_[0];
    fill(work);
    encode_(work);
    if (!deliver_(work)) failed_ = true;
    return !failed_;
  }
  while (deliverOldest(false)) {
  }
  if (inFlight_ == slots_.size()) deliverOldest(true);
  if (failed_) return false;
  fill(slots_[nextToQueue_]);
  {
    const std::lock_guard lock(mutex_);
    states_[nextToQueue_] = SlotState::queued;
    ++waitingToEncode_;
  }
  workArrived_.notify_one();
  nextToQueue_ = (nextToQueue_ + 1) % slots_.size();
  ++inFlight_;
  return true;
}

void SheetPipeline::drain() {
  while (deliverOldest(true)) {
  }
}

bool SheetPipeline::finish() {
  drain();
  return !failed_;
}

}  // namespace tarn::view

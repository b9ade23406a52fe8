// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "glyph.h"
#include "page_geometry.h"
#include "pdf_writer.h"
#include "raster_page.h"

namespace tarn::view {

// One sheet on its way out: what the printer drew and what it has still to
// draw, what it said about it, and what the output made of it.
struct SheetWork {
  int sheetNumber = 0;
  RasterPage page{0, 0, 300};
  std::vector<GlyphPlacement> glyphs;  // to be drawn on the page before it is encoded
  std::vector<PdfGlyph> text;          // set as text on its page of a PDF
  PageGeometry geometry{Paper::letter, Orientation::portrait};
  std::vector<std::string> reportLines;
  std::vector<std::uint8_t> encoded;  // a PNG file's bytes for this sheet
  PdfSheet pdf;                       // or its page of a PDF
  std::string problem;                // set by encoding when it failed
};

// Encodes sheets on worker threads and hands each back, in sheet order, on
// the thread that submitted them. At most two sheets more than there are
// workers are in flight, so memory stays bounded however long the job is. With one
// worker everything runs on the calling thread, one sheet at a time.
class SheetPipeline {
 public:
  using Encode = std::function<void(SheetWork&)>;   // on a worker; must not touch shared state
  using Deliver = std::function<bool(SheetWork&)>;  // on the submitting thread; false stops the job

  SheetPipeline(int workers, Encode encode, Deliver deliver);
  ~SheetPipeline();
  SheetPipeline(const SheetPipeline&) = delete;
  SheetPipeline& operator=(const SheetPipeline&) = delete;

  // Copies the sheet in and starts encoding it; delivers every sheet before
  // it that is done. Returns false once a delivery has failed.
  bool submit(int sheetNumber, const RasterPage& page, const PageGeometry& geometry,
              std::vector<std::string> reportLines, std::span<const GlyphPlacement> glyphs,
              std::span<const PdfGlyph> text = {});
  // Waits for and delivers every sheet in flight; the pipeline stays open.
  void drain();
  // Waits for and delivers every sheet still in flight. Returns false when
  // any delivery failed.
  bool finish();

 private:
  enum class SlotState { free, queued, done };
  void work();
  // Delivers the oldest sheet, waiting for it when `wait`; returns false when
  // there was none to deliver.
  bool deliverOldest(bool wait);

  Encode encode_;
  Deliver deliver_;
  std::vector<SheetWork> slots_;
  std::vector<SlotState> states_;
  std::size_t nextToQueue_ = 0;    // slot the next submitted sheet goes to
  std::size_t nextToDeliver_ = 0;  // slot of the oldest sheet in flight
  std::size_t nextToEncode_ = 0;   // slot the next idle worker takes
  std::size_t inFlight_ = 0;
  std::size_t waitingToEncode_ = 0;
  bool failed_ = false;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable workArrived_;
  std::condition_variable workDone_;
  std::vector<std::thread> workers_;
};

}  // namespace tarn::view

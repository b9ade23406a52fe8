// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <string_view>

#include "pjl_status.h"

namespace tarn::printer {

// The one way a job's bytes go to the printer, for text and raster alike.
// On a network printer the job's connection is written to on its own
// descriptor, without waiting: PAPPL 1.3 writes a socket with a plain
// blocking write that no cancel reaches, and its flush drops write errors.
// While a write waits, what the printer says (unsolicited PJL status) is
// read and shown, and a cancel or the server's stop is heard within a
// quarter of a second. The first bytes of a job go after the status
// preamble; a job that sends nothing sends no preamble either. Any other
// device (USB, a file) is written through PAPPL.
class JobOutput {
 public:
  JobOutput(const JobOutput&) = delete;
  JobOutput& operator=(const JobOutput&) = delete;
  JobOutput(pappl_job_t* job, pappl_device_t* device);

  // Sends the bytes, the preamble first when they are the job's first.
  // False once the printer cannot take them; then failure() says why. A
  // cancelled job's bytes still go while the printer takes them, so that the
  // reset that ends it arrives; a printer that takes nothing for a few
  // seconds after the cancel is given up.
  bool send(std::string_view bytes);

  // Reads what the printer has said meanwhile, without waiting.
  void takeStatus();

  // After the job's last byte: waits until the printer has taken every byte
  // (nothing left in the connection's send queue), then closes the sending
  // side and reads what the printer sends to its end, so that the connection
  // ends in order and never with a reset. A printer that takes nothing keeps
  // the job here, cancellable. True when the printer took the job whole.
  bool finish();

  [[nodiscard]] bool sentAny() const { return started; }
  [[nodiscard]] bool failed() const { return !failureText.empty(); }
  [[nodiscard]] const std::string& failure() const { return failureText; }

 private:
  bool sendNow(std::string_view bytes);
  bool waitWritable();
  bool giveUpOnCancel();
  void fail(std::string text);
  void readAvailable();
  bool connectionFailed();

  pappl_job_t* job;
  pappl_device_t* device;
  int socket = -1;         // the network printer's connection, or -1
  bool started = false;    // the preamble has gone
  bool ended = false;      // the connection was closed in order
  int cancelWaits = -1;    // quarter seconds left for a cancelled job's last bytes
  bool peerEnded = false;  // the printer has closed its sending side
  int readError = 0;       // the connection failed under a read (a reset)
  StatusReader reader;
  std::string failureText;
};

}  // namespace tarn::printer

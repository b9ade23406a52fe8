// SPDX-License-Identifier: GPL-3.0-or-later
#include "job/job_driver.h"
#include "platform/platform.h"

// Hands the arguments to the platform layer before the job starts.
int main(int argumentTotal, char** arguments) {
  tarn::platform::start(argumentTotal, arguments);
  tarn::runJob();
}

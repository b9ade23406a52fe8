// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarn {

// The whole job: start-up, then one logical page after another until the
// text reader ends the job. Never returns.
[[noreturn]] void runJob();

}  // namespace tarn

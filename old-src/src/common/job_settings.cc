// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/job_settings.h"

namespace tarn {

JobSettings jobSettings;

}  // namespace tarn

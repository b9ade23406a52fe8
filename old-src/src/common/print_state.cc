// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/print_state.h"

namespace tarn {

PrintState printState;

}  // namespace tarn

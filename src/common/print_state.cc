#include "common/print_state.h"

namespace tarn {

PrintState printState;

}  // namespace tarn

#include "common/job_settings.h"

namespace tarn {

JobSettings jobSettings;

}  // namespace tarn

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

#include <array>

namespace tarn::printer {

// The drivers: a PCL laser printer at 300 or at 600 dots per inch.
inline constexpr int driverCount = 2;
extern std::array<pappl_pr_driver_t, driverCount> drivers;

// Fills PAPPL's driver record and the printer's own attributes for a driver
// of the list; false for any other name.
bool fillDriver(pappl_system_t* system, const char* driverName, const char* deviceUri, const char* deviceId,
                pappl_pr_driver_data_t* data, ipp_t** attributes, void* context);

// The driver for a device found on USB or the network: tarn_300 for a
// printer that speaks PCL, none otherwise.
const char* pickDriver(const char* deviceInfo, const char* deviceUri, const char* deviceId, void* context);

}  // namespace tarn::printer

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pappl/pappl.h>

namespace tarn::printer {

// Prints a PNG or JPEG picture job from its spooled document, in the job's
// own thread: decoded a row at a time (JPEG scaled down while decoding), so
// that memory stays small whatever the picture's size, fitted to the
// printable area and dithered. A damaged picture ends the job at the first
// fault, with the reason as the job's message. A MIME filter of PAPPL's.
bool printPicture(pappl_job_t* job, pappl_device_t* device, void* data);

// Makes printPicture the printer's way of printing PNG and JPEG, in place of
// PAPPL's own decoders. PAPPL takes filters only before the system runs:
// this is called when the system is made.
void addPictureFilters(pappl_system_t* system);

}  // namespace tarn::printer

// SPDX-License-Identifier: GPL-3.0-or-later
#include "filter_run.h"

// Hands the command line to runFilter, whose result becomes the exit status.
int main(int argumentTotal, char** arguments) { return tarn::cups::runFilter(argumentTotal, arguments); }

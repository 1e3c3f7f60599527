// The progress meter: a red and white bar with a percentage, painted straight onto a work
// dialog inside its frame control (101). One process-wide meter; the two work stages use it in
// turn.
#pragma once
#include <windows.h>
#include <cstdint>
#include "ui/meter_pure.h"

// Lays the bar over control 101, creates the pens, brushes and font, centres the dialog and
// sets ContinueFlag to 1.
void MeterSetUp(HWND dialog);
// Paints done of total by the rule; LastDrawnPercent carries over from one stage to the next.
// Without a meter set up (work that runs without its dialog) it does nothing.
void MeterUpdate(int32_t done, int32_t total, MeterRule rule);
// Restores the device context's objects, deletes the meter's own and releases the context;
// nothing without a meter set up.
void MeterTearDown();

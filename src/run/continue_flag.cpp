/*
 * Holds the stop flag shared by the copy loop, decoder and stages.
 */
#include "run/continue_flag.h"

// Starts at 0, so work stops until MeterSetUp sets it to 1.
int32_t ContinueFlag = 0;

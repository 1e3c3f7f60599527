// The progress meter's arithmetic, free of GDI so that it is tested natively.
#pragma once
#include <cstdint>

enum class MeterRule { Always, WhenChanged, WhenChangedUpTo100 };

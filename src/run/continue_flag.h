// ContinueFlag: 1 while the running work may go on, 0 once it must stop. Set to 1 by MeterSetUp;
// cleared by a work dialog's WM_DESTROY, a "Yes" to the exit question, and the stages' failure
// paths. Tested by the copy loop, the decoder (the unpack stage hands it the flag's address),
// its source and sink, and the unpack stage.
#pragma once
#include <cstdint>

extern int32_t ContinueFlag;

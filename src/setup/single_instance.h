// One installer of the product at a time. A second setup.exe started while the first runs (a
// second double click while a slow floppy still loads the first) must not install over it.
#pragma once

// True when no other installer of this product runs; the claim lasts until the process ends.
// False when one does: the window its user is at (a dialog, a message box, else the backdrop)
// is brought to the front, and this process should end.
[[nodiscard]] bool ClaimSingleInstance();

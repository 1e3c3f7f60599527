// The Start-menu shortcut to the installed product (Win32, COM).
#pragma once

// Saves a shortcut to DestinationDir\MainProgramFile in the user's programs folder under
// GroupName + ".LNK" (GroupName keeps the suffix). Nothing is reported: a shortcut that cannot
// be made is skipped.
void CreateProgramShortcut();

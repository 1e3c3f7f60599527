/*
 * Defines the setup sequence's shared state, each variable starting empty, null, zero or false, so
 * that a run begins with nothing shown, read or written until the sequence and its stages fill it
 * in.
 */
#include "run/state.h"

std::string SourceDir;
// Filled by GetWindowsDirectoryA at start-up, which is given these 256 bytes as its limit.
char WindowsDir[256];
int32_t ScreenWidth = 0;
int32_t ScreenHeight = 0;
HWND BackdropWindow = nullptr;
HBITMAP LogoBitmap = nullptr;
uint8_t* InputBuffer = nullptr;
uint8_t* OutputBuffer = nullptr;
LzhBlockSource DecoderSource = nullptr;
LzhBlockSink DecoderSink = nullptr;
int32_t StageResult = 0;
uint8_t InstallAborted = 0;
std::string DestinationDir;
std::string GivenDestination;
bool StagingFileWritten = false;
bool ContainerWritten = false;
bool DestinationDirCreated = false;
std::vector<std::string> CreatedFolders;
InstallNeeds Needs;
bool SetupDamaged = false;
bool StageFailed = false;
bool Silent = false;
bool VerySilent = false;
bool BoxesSuppressed = false;
std::string StageFailure;

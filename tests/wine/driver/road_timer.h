// The road bench's user: takes setup.exe through its whole road without pausing and notes
// when each dialog appears and goes, for bench/road-bench.sh.
#pragma once
#include <string>

// Starts driveDir\setup.exe, types destDir, accepts every dialog at once, "inserts" disk N of
// disksDir at its prompt, and answers No to the final question. Prints one line per stage,
// "stage <name> <appeared> <gone>", and "final_question <appeared>", in seconds since the
// start. Gives 0 when the road ran to the final question and setup.exe ended.
int TimeRoad(const std::string& driveDir, const std::string& disksDir,
             const std::string& destDir);

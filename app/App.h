// The program around the game: log outputs, the data directory, the preference store, the
// engine and the run loop. Returns the process's exit code.
#pragma once

#include "app/Options.h"

// 0 on a clean exit; 1 when start-up fails or a play never ends, 2 for a bad touch script or a
// bad --setting (the reason is printed as one line on stderr, and in the log file once that is
// open). Nothing is made on disk before the script and the settings have been checked.
int RunApp(const Options& options);

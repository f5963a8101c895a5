// The program around the game: log outputs, the data directory, the preference store, the
// engine and the run loop. Returns the process's exit code.
#pragma once

#include "app/Options.h"

// 0 on a clean exit; 1 when start-up fails or a play never ends, 2 for a bad touch script (the
// reason is printed as one line on stderr).
int RunApp(const Options& options);

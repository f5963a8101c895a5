// The sawfling executable: parse the command line, then run.
#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    Result<Options> parsed = ParseOptions(argc, argv);
    if (!parsed) return parsed.GetError().code;
    return RunApp(*parsed);
}

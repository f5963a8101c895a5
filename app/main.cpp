// The sawfling executable: parse the command line, then run.
#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    ParseResult parsed = ParseOptions(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    return RunApp(*parsed.options);
}

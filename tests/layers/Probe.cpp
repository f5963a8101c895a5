// One include, compiled with a layer's flags to show what that layer can see.
#include SAWFLING_PROBE_HEADER

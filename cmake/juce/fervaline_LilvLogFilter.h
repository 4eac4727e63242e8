#pragma once

// Put in front of the unit that compiles the LV2 libraries (lilv, serd, sord): they print their
// warnings with fprintf (stderr, ...), so there stderr names a stream that filters them into the
// program's log instead of the user's terminal.
#include <stdio.h>

FILE* fervalineLilvLogStream();

#undef stderr
#define stderr (fervalineLilvLogStream())

#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/*
    Decoding pictures that may be damaged (dropped files, pictures kept in Edits) without the
    toolkit's PNG loader: with the system's libpng its error handler returns into libpng, which
    then jumps through a dead frame, so one damaged file ends the program. libpng's simplified
    reader catches its own errors and only reports failure. Any thread.
*/
namespace SafeImageDecoding
{
    /** Whether the bytes start with the PNG signature. */
    bool isPngData (const void* data, size_t size);

    /** The PNG's picture; a null image for anything that is not a PNG, does not decode, or
        claims more than maxSide pixels a side. */
    juce::Image decodePng (const void* data, size_t size, int maxSide);
}

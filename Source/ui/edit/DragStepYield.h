#pragma once

#include <thread>

//==============================================================================
/**
    Ends one step of a mouse drag in the edit window (zoom, scroll, cursor, marks, zoom bars,
    time displays, track rows, lanes, video): gives up the rest of the message thread's time
    slice, so that the audio and playback threads keep up while the user drags quickly.

    The toolkit's Thread::sleep (0) may return without yielding, so the standard yield is used.
    Every drag step calls this one helper. Message thread.
*/
inline void yieldAfterDragStep()
{
    std::this_thread::yield();
}

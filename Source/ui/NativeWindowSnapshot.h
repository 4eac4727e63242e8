#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Captures a native window's pixels into the image (left empty for a window that is not on
    screen). With trimFrame, the 26-pixel title bar and the 1-pixel border are cut off.

    The toolkit hands X11 snapshots back in logical pixels, so the frame is trimmed at the
    image's own scale (image width over the window's logical width); the display scale is used
    only for a handle that belongs to no window of ours. Message thread. */
void snapshotNativeWindow (bool trimFrame, juce::Image& image, void* nativeWindowHandle, float displayScale);

/** The picture less a title bar of 26 and a border of 1 logical pixels, at that scale. */
juce::Image trimWindowFrame (const juce::Image&, float scale);

#pragma once

#include <juce_graphics/juce_graphics.h>

/** True when every pixel of the image is fully opaque: a drawing kept to be copied in place of
    its layers must hide whatever lies beneath it. */
bool isOpaqueEverywhere (const juce::Image& image);

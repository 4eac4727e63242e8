#pragma once

#include <fervaline_engine/plugins/fervaline_SamplerFilter.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** Adds a file to the sampler as a new sound over the whole file: the file becomes (or finds) an
    item of the project that owns the sampler's Edit, the user being asked whether to copy it into
    the project first. Reports its own failures (a bubble at the component for the sampler's own
    refusal); true when the sound was added. Message thread. */
bool importFileIntoSampler (fervaline_engine::SamplerFilter&, const juce::File&, juce::Component* askingComponent);

/** Whether the file can be read as audio (it has a hash and a sample rate above 0). */
bool isReadableAudioFile (const juce::File&);

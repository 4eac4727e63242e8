#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_test
{

/** A clip element for an Edit's text; each gets an id of its own. */
inline juce::String clip (const juce::String& name, double start, double length, const juce::String& type = "wave",
                          const juce::String& attributes = {})
{
    static int nextId = 0x500;
    return "<CLIP type=\"" + type + "\" name=\"" + name + "\" start=\"" + juce::String (start) + "\" length=\""
             + juce::String (length) + "\" mediaId=\"1234/" + juce::String::toHexString (nextId++) + "\" " + attributes + "/>";
}

/** A track element holding the clips; its id is its name's. */
inline juce::String track (const juce::String& name, const juce::String& clips)
{
    return "<TRACK name=\"" + name + "\" mediaId=\"1234/" + name + "\">" + clips + "</TRACK>";
}

} // namespace fervaline_test

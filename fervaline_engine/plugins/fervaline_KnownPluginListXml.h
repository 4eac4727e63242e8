#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_engine
{

/** Fills the known list from a "KNOWNPLUGINS" element with the toolkit's result
    (juce::KnownPluginList::recreateFromXml: the same entries in the same order, a duplicate kept
    once at its first place with the last one's details, the blacklisted ids) in a time that
    grows with the list, where the toolkit checks each entry against all before it (20,000
    entries took 25 s). One change message at the end. Message thread, before scans run. */
void recreateKnownPluginListFromXml (juce::KnownPluginList&, const juce::XmlElement&);

} // namespace fervaline_engine

#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The messages between the main process and a plug-in scanning child: one XML element each,
    written on one line without a header ("SCAN" asks, "FOUND" answers with the same "id").
    Tags compare ignoring case.
*/
struct PluginScanMessages
{
    static constexpr const char* scanTag = "SCAN";
    static constexpr const char* foundTag = "FOUND";

    /** The child's first message, once it is connected: the toolkit's launch reports success
        before the child has even started, so only this says that it runs. */
    static constexpr const char* readyTag = "READY";

    /** Far above any real reply (a shell module listing hundreds of plug-ins stays well below);
        a bigger message comes from a broken child. */
    static constexpr size_t maxMessageSize = 4 * 1024 * 1024;

    static juce::MemoryBlock createScanMessage (const juce::XmlElement&);

    /** The element in a message; null for one that is no XML or too big. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock&);
};

} // namespace fervaline_engine

#pragma once

#include "FilterDragSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/**
    The drag of a plug-in type from a library list: a drop makes a new plug-in of the type
    whose library key it holds (an external plug-in's identifier text from the known list, or a
    built-in type name).

    Message thread only.
*/
class NewPluginDragSource  : public FilterDragSource
{
public:
    explicit NewPluginDragSource (const juce::String& libraryKey);

    /** A new plug-in in the Edit's cache; null for kind 1 (text plug-ins only) and without
        allowCopy (kind 2 still makes instruments). A key that names nothing known asks the
        cache for a plug-in of that type. With the tempo-remap option for plug-in automation on,
        the plug-in's automation follows tempo changes. */
    fervaline_engine::AudioFilter::Ptr getFilter (fervaline_engine::Edit&, int kind, bool allowCopy) override;
    bool isCopying() override                               { return true; }

    const juce::String identifier;
};

/** A drag description holding a new NewPluginDragSource for the key. */
juce::var createNewPluginDragDescription (const juce::String& libraryKey);

/** The plug-in a drop of the description's library key makes (kind 0, allowCopy true); null
    when nothing makes it. The insert-by-name macro uses it. */
fervaline_engine::AudioFilter::Ptr createPluginFromDescription (fervaline_engine::Edit&, const juce::PluginDescription&);

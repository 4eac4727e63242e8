#pragma once

#include "FilterDragSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

class FilterType;

//==============================================================================
/**
    The drag of a type from the plug-in selector: a copy of the chooser's type (description,
    type string, whether it is a known plug-in), which a drop makes into a new plug-in exactly as
    choosing it would. Rack presets and new racks are made through the type "rack".

    Message thread only.
*/
class FilterTypeDragSource  : public FilterDragSource
{
public:
    explicit FilterTypeDragSource (const FilterType&);

    /** A new plug-in of the type (whatever kind the place takes); null without allowCopy. */
    fervaline_engine::AudioFilter::Ptr getFilter (fervaline_engine::Edit&, int kind, bool allowCopy) override;
    bool isCopying() override                               { return true; }

    const juce::PluginDescription description;
    const juce::String type;
    const bool fromPluginList;
};

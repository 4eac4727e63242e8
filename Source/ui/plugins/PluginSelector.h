#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    The plug-in selector the edit window shows over its track stack.

    The least the edit window needs: made for an Edit and shown as a component. Its lists,
    searching and drags are the plug-in interface's own work. Message thread only.
*/
class PluginSelector  : public juce::Component
{
public:
    explicit PluginSelector (fervaline_engine::Edit&);
    ~PluginSelector() override;

    void paint (juce::Graphics&) override;

private:
    fervaline_engine::Edit& edit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSelector)
};

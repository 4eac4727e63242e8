#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class AudioClipBase; }

//==============================================================================
/**
    The button on an audio strip whose clip uses the Melodyne stretch mode: it opens the ARA
    plug-in's editor for the clip. Without an ARA player (this platform has none) a click does
    nothing.

    Owned by its AudioStripBase while the mode is on and the strip is large enough. Message
    thread only.
*/
class MelodyneButton  : public juce::Button
{
public:
    explicit MelodyneButton (fervaline_engine::AudioClipBase&);
    ~MelodyneButton() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void clicked() override;

private:
    fervaline_engine::AudioClipBase& clip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MelodyneButton)
};

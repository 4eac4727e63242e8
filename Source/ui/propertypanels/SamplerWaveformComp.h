#pragma once

#include "ui/StandardButton.h"

#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>
#include <fervaline_engine/plugins/fervaline_SamplerFilter.h>
#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The selected sound's excerpt in the sampler editor: its ends are dragged to take in more or
    less of the file, the moment under the press staying under the mouse. A sound whose file is
    missing shows "(File missing)" and a button to point it at another file.

    Owned by SamplerComponent; message thread only.
*/
class SamplerWaveformComp  : public juce::Component,
                             public juce::TooltipClient,
                             private juce::Button::Listener
{
public:
    explicit SamplerWaveformComp (fervaline_engine::SamplerFilter*);
    ~SamplerWaveformComp() override;

    /** Shows that sound (-1 for none), with a thumbnail when its file is readable. */
    void setSound (int index);
    int getSound() const noexcept                           { return soundIndex; }
    bool hasThumbnail() const noexcept                      { return thumbnail != nullptr; }
    juce::Button& getFindFileButton() noexcept              { return findFileButton; }

    /** The excerpt a drag from x0 to x (component pixels) asks for, from the excerpt at the
        press; never a start below 0 nor a length that is not a positive finite number (the
        excerpt at the press is kept instead). */
    struct Excerpt { double start, length; };
    static Excerpt getDraggedExcerpt (bool leftEnd, int width, int x0, int x, double start0, double length0);

    /** Points the sound at the file, as a new project item; false (with a bubble) when the file
        can't become one. */
    bool relinkToFile (const juce::File&);

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    fervaline_engine::SafeSelectable<fervaline_engine::SamplerFilter> sampler;
    std::unique_ptr<fervaline_engine::SmartThumbnail> thumbnail;
    int soundIndex = -1;
    bool draggingLeft = false, draggingRight = false;
    double startAtPress = 0.0, lengthAtPress = 0.0;
    StandardButton findFileButton;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerWaveformComp)
};

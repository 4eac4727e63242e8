#pragma once

#include "AudioStripBase.h"

//==============================================================================
/**
    One of the two 8 x 8 handles of a selected audio strip: at the end of the fade-in or at the
    start of the fade-out. Dragging it changes that fade of every selected audio clip by the same
    time, as one undo step (each step undoes the one before and starts from the fades at the
    press); a right-click offers the fade's behaviour (volume fade or speed ramp). The
    transport's graph rebuilds wait while the mouse is down.

    Owned by its AudioStripBase while the clip is selected. Message thread only.
*/
class AudioStripBase::FadeDragger  : public juce::Component,
                                     public juce::TooltipClient
{
public:
    FadeDragger (AudioStripBase&, bool isFadeIn);
    ~FadeDragger() override;

    bool isFadeInHandle() const noexcept                { return isFadeIn; }
    bool isHoldingTransport() const noexcept            { return transportHold != nullptr; }

    /** The menu of fade behaviours: 1 a volume fade, 2 a speed ramp, for every selected audio
        clip whose behaviour differs. */
    void showFadeMenu();

    /** The handle's frame and diagonal (rising for a fade-in, falling for a fade-out). */
    static juce::Path createHandleShape (int width, int height, bool isFadeIn);

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Array<fervaline_engine::AudioClipBase*> getSelectedAudioClips() const;
    double getFade (const fervaline_engine::AudioClipBase&) const;

    AudioStripBase& strip;
    fervaline_engine::AudioClipBase& clip;
    int mouseDownX = 0;
    const bool isFadeIn;
    bool anyChanged = false;
    std::unique_ptr<fervaline_engine::TransportControl::ScopedRebuildHold> transportHold;
    juce::Array<double> fadesAtMouseDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadeDragger)
};

#pragma once

#include "PreviewManager.h"

namespace fervaline_engine
{
    class AudioClipBase;
    class Edit;
    class TransportControl;
}

//==============================================================================
/**
    The audition of an audio clip while the mouse drags along its strip: a preview Edit holding
    a copy of the clip plays from the time under the mouse (up to 10 ms past the clip's end),
    and an arrow over the track area marks the play position. After the release the preview
    plays on, the arrow following it on a 41 ms timer, until the arrow leaves the strip, the
    strip hides or the edit cursor moves; the manager then deletes it.

    Made and owned by the PreviewManager (at most one). Message thread only.
*/
class PreviewManager::StripPreview  : private juce::Timer,
                                      private juce::Value::Listener
{
public:
    explicit StripPreview (juce::Component& strip);
    ~StripPreview() override;

    class ArrowComponent;

    /** How far past the clip's end a drag still previews. */
    static constexpr double endMargin = 0.01;
    static constexpr int timerIntervalMs = 41;

    void startPreviewAt (double editTime);
    void endDrag();

    /** Moves the arrow to the play position (the timer's tick; public for tests). */
    void timerCallback() override;

    juce::Component& getStrip() const noexcept                          { return strip; }
    fervaline_engine::Edit* getPreviewEdit() const noexcept             { return previewEdit.get(); }
    fervaline_engine::TransportControl* getTransport() const noexcept   { return transport; }
    ArrowComponent* getArrow() const noexcept                           { return arrow.get(); }
    bool isFollowingPlayback() const noexcept                           { return isTimerRunning(); }

private:
    //==============================================================================
    void valueChanged (juce::Value&) override;

    juce::Component& strip;
    fervaline_engine::AudioClipBase* clip = nullptr;
    std::unique_ptr<fervaline_engine::Edit> previewEdit;
    fervaline_engine::TransportControl* transport = nullptr;
    juce::Value cursorPosition;
    juce::var cursorAtDrag;     // where the cursor stood at the last drag step
    std::unique_ptr<ArrowComponent> arrow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripPreview)
};

//==============================================================================
/**
    Two white triangles, pointing at each other from the top and bottom of the track area,
    that mark the strip preview's play position. Added to the top-level component of the
    track area by its strip preview, which owns it.
*/
class PreviewManager::StripPreview::ArrowComponent  : public juce::Component
{
public:
    ArrowComponent();

    static constexpr int arrowHeight = 12, arrowHalfWidth = 8;

    /** The line to mark, in the parent's coordinates; the bounds cover it and the triangles. */
    void setArrowArea (juce::Rectangle<float>);
    juce::Rectangle<float> getArrowArea() const noexcept    { return arrowArea; }

    void paint (juce::Graphics&) override;

private:
    juce::Rectangle<float> arrowArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowComponent)
};

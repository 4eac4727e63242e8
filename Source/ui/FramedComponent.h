#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A container that draws the look-and-feel's inset frame over its bounds and keeps one content
    component inside it, borderSize pixels in from every side. The content stays owned by the
    caller; once it is deleted the frame lays out nothing.

    Message thread only.
*/
class FramedComponent  : public juce::Component
{
public:
    FramedComponent() = default;

    /** Adds the content as a visible child and lays it out. frameStyle is the look-and-feel's
        style flag of the frame. */
    void setContentComponent (juce::Component* content, int borderSize = 2, bool frameStyle = false);

    juce::Component* getContentComponent() const noexcept      { return content.getComponent(); }
    int getBorderSize() const noexcept                          { return borderSize; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Component::SafePointer<juce::Component> content;
    int borderSize = 2;
    bool frameStyle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FramedComponent)
};

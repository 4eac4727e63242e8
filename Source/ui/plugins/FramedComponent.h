#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Shows one content component inside a border, with a frame drawn around it. The content is
    not owned (the frame keeps a safe pointer to it) and is made a visible child.

    Message thread only.
*/
class FramedComponent  : public juce::Component
{
public:
    FramedComponent();
    ~FramedComponent() override;

    /** Shows the content inset by the border on every side; the style picks the stronger frame. */
    void setContentComponent (juce::Component* content, int borderSize, bool frameStyle);

    juce::Component* getContentComponent() const noexcept      { return content.getComponent(); }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    juce::Component::SafePointer<juce::Component> content;
    int borderSize = 2;
    bool frameStyle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FramedComponent)
};

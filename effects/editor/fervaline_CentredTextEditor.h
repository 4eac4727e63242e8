#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

//==============================================================================
/**
    The suite's one-line text entry, which lays its whole text out as one fitted line (the value
    read-outs open one to take a typed value). So far only what the plug-in look-and-feels draw
    for it: its look-and-feel interface and the read-only flag; the editing itself comes with the
    suite's editor kit. Message thread only.
*/
class CentredTextEditor  : public juce::Component
{
public:
    explicit CentredTextEditor (const juce::String& componentName = {})  : juce::Component (componentName) {}

    void setReadOnly (bool shouldBeReadOnly)        { readOnly = shouldBeReadOnly; repaint(); }
    bool isReadOnly() const noexcept                { return readOnly; }

    //==============================================================================
    /** What a look-and-feel draws for the editor. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        virtual void fillTextEditorBackground (juce::Graphics&, int width, int height, CentredTextEditor&) = 0;
        virtual void drawTextEditorOutline (juce::Graphics&, int width, int height, CentredTextEditor&) = 0;
        virtual juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) = 0;
    };

private:
    bool readOnly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CentredTextEditor)
};

} // namespace fervaline

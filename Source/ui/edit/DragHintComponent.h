#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The tip at the foot of the automation menu that the "A" button can also be dragged; shown
    until the first such drag. Choosing it closes the menu like an item whose result is ignored.

    Owned by its menu. Message thread only.
*/
class DragHintComponent  : public juce::PopupMenu::CustomComponent
{
public:
    DragHintComponent();
    ~DragHintComponent() override;

    static juce::String getHintText();

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragHintComponent)
};

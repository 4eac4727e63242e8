#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The list of what the application's clipboard holds, one row per item (a clip set counts its
    clips). It follows the clipboard's changes. So far a plain list; the row menu, drops of
    project items and dragging clip sets onto tracks join it with the side panels.

    Owned by the panel or holder that shows it. Message thread only.
*/
class ClipboardContentsComponent  : public juce::ListBox,
                                    private juce::ListBoxModel,
                                    private juce::ChangeListener
{
public:
    ClipboardContentsComponent();
    ~ClipboardContentsComponent() override;

    /** The heading of a view of the clipboard: "Clipboard (n Items)", "Clipboard (1 Item)". */
    static juce::String getHeading (int numItems);

    /** @internal */
    juce::String getTooltip() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipboardContentsComponent)
};

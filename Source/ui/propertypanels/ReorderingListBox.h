#pragma once

#include "../StandardButton.h"

//==============================================================================
/**
    A list of words whose order the user changes with "Move Up" and "Move Down"; the rows read
    "1. first", "2. second" and so on. Every change of the order is told to the change listeners.

    Message thread only.
*/
class ReorderingListBox  : public juce::Component,
                           public juce::ChangeBroadcaster,
                           public juce::ListBoxModel,
                           private juce::Button::Listener
{
public:
    ReorderingListBox();
    ~ReorderingListBox() override;

    const juce::StringArray& getItems() const noexcept      { return items; }

    /** Shows these items; tells nobody. */
    void setItems (const juce::StringArray&);

    juce::ListBox& getListBox() noexcept                    { return list; }
    StandardButton& getMoveUpButton() noexcept              { return upButton; }
    StandardButton& getMoveDownButton() noexcept            { return downButton; }

    //==============================================================================
    /** @internal */
    void resized() override;
    /** @internal */
    int getNumRows() override                               { return items.size(); }
    /** @internal */
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

private:
    juce::StringArray items;
    juce::ListBox list { "Items", this };
    StandardButton upButton, downButton;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReorderingListBox)
};

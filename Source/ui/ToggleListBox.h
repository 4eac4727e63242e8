#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** What a list of rows that can be ticked shows and does. */
struct ToggleListBoxModel
{
    virtual ~ToggleListBoxModel() = default;

    virtual int getNumRows() = 0;
    virtual juce::String getRowText (int row) = 0;
    virtual void toggleRow (int row) = 0;
    virtual bool isRowTicked (int row) = 0;

    /** Called after a row was toggled. */
    virtual void rowToggled (int /*row*/) {}
};

//==============================================================================
/**
    A list whose rows each show a tick box and a text from its model; a click on a row toggles
    it. While the model has no rows it shows the empty-list text.

    The model is not owned and must outlive the list. Message thread only.
*/
class ToggleListBox  : public juce::ListBox,
                       private juce::ListBoxModel
{
public:
    ToggleListBox (ToggleListBoxModel&, const juce::String& emptyListText);
    ~ToggleListBox() override;

    /** The model's rows changed. */
    void refresh();

    void paint (juce::Graphics&) override;

private:
    ToggleListBoxModel& toggleModel;
    const juce::String emptyText;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleListBox)
};

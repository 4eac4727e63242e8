#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A list of rows that can be ticked, such as the tracks a render includes. A row is ticked or
    unticked by a click on its tick box (left of the row height + 5); clicks further right only
    select it. The model keeps extraWidth pixels free at the right of each row for its own
    drawing (paintItemExtra).

    Shown by a ToggleListBoxComponent, which does not own it. Message thread only.
*/
class ToggleListBoxModel
{
public:
    virtual ~ToggleListBoxModel() = default;

    virtual int getNumRows() = 0;

    /** Empty for a row that is not there. */
    virtual juce::String getItemName (int row) = 0;
    virtual void toggleItem (int row) = 0;
    virtual bool isItemTicked (int row) = 0;

    /** Draws in the free strip at the right of a row; nothing by default. */
    virtual void paintItemExtra (int /*row*/, juce::Graphics&, int /*width*/, int /*height*/, bool /*rowIsSelected*/) {}

    int extraWidth = 0;

    class ToggleListBoxComponent;
};

//==============================================================================
/** The list box of a ToggleListBoxModel: a tick box and the name on each row, and a message
    in place of rows when there are none. */
class ToggleListBoxModel::ToggleListBoxComponent  : public juce::ListBox,
                                                    private juce::ListBoxModel
{
public:
    ToggleListBoxComponent (ToggleListBoxModel&, const juce::String& emptyMessage);
    ~ToggleListBoxComponent() override;

    /** The x at and left of which a click on a row toggles it. */
    int getTickBoxRight() const noexcept                { return getRowHeight() + 5; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    int getNumRows() override;
    /** @internal */
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    /** @internal */
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

private:
    ToggleListBoxModel& model;
    juce::String emptyMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleListBoxComponent)
};

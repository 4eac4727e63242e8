#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class StandardButton;

//==============================================================================
/**
    The order of the Mackie units on the user's desk, as the setting "xtIndices" keeps it: unit
    0 is the MCU, 1 to 3 its extenders, left to right. The list always holds all four; the
    first xtCount + 1 are the units in use.
*/
struct MCUOrder
{
    /** Step by step: the stored numbers (a token that is no number reads 0), those above the
        count taken out from the last, then every missing unit appended. */
    static juce::Array<int> read (const juce::String& xtIndices, int xtCount);

    /** "%d %d %d %d" of the first four (0 where one is missing). */
    static juce::String toSetting (const juce::Array<int>&);

    /** The name a row shows for a unit. */
    static juce::String getUnitName (int unit);
};

//==============================================================================
/**
    The content of the "Unit Order" dialog: a hint, the units in use as rows that the user drags
    into the order of the desk, and OK (stores the order, hands the units their places and
    refreshes them) and Cancel. Reads the settings afresh when made. Message thread.
*/
class MCUOrderContentComp  : public juce::Component,
                             public juce::DragAndDropContainer,
                             private juce::ListBoxModel
{
public:
    MCUOrderContentComp();
    ~MCUOrderContentComp() override;

    static const char* getHintText()        { return "Drag the main unit and its extenders into the order they stand on your desk"; }

    const juce::Array<int>& getOrder() const noexcept   { return order; }

    /** What a drop of one row onto another does. */
    void moveRow (int from, int to);

    juce::ListBox& getList() noexcept       { return list; }
    StandardButton& getOkButton() noexcept  { return *okButton; }
    StandardButton& getCancelButton() noexcept  { return *cancelButton; }

    /** Opens the dialog modally over the component (or centred on the main display). */
    static void runModal (juce::Component* parent);

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    class Row;

    juce::Array<int> order;
    juce::ListBox list { "lb", this };
    std::unique_ptr<StandardButton> okButton, cancelButton;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void closeWith (int result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MCUOrderContentComp)
};

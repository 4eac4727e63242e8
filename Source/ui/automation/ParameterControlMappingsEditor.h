#pragma once

#include <fervaline_engine/model/automation/fervaline_ParameterControlMappings.h>
#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The content of the "MIDI Controller Mappings" dialog: a list box "Mappings" with one row per
    mapping of the table and an empty row at the end for a new one. Each row shows the
    controller text in its left half and the parameter text in its right half.

    A click on a row or on the background, a change of the selected rows, the return key and
    the delete key first end any learning (keeping what was learnt); then a click in the left
    half (the middle included) starts learning the row's controller, a click in the right half
    shows the parameter menu, and the delete key removes the row. The list follows the table's
    change messages.

    Owned by its dialog; message thread. The table must outlive it.
*/
class ParameterControlMappingsEditor  : public juce::Component,
                                        private juce::ListBoxModel,
                                        private juce::ChangeListener
{
public:
    explicit ParameterControlMappingsEditor (fervaline_engine::ParameterControlMappings&);
    ~ParameterControlMappingsEditor() override;

    static constexpr int defaultWidth = 700, defaultHeight = 600;

    juce::ListBox& getListBox() noexcept        { return list; }

    /** What a click at x (in row coordinates) on a row does; -1 for the background. */
    void rowClicked (int row, int x);

    /** What the delete key does on a row. */
    void deleteKeyPressed (int row) override;

    /** Paints a row as the list does. */
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;

    void resized() override;

private:
    //==============================================================================
    int getNumRows() override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void stopLearning();

    fervaline_engine::ParameterControlMappings& mappings;
    juce::ListBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterControlMappingsEditor)
};

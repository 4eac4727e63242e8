#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class CustomControlSurface; }

//==============================================================================
/**
    The content of the "Custom control surface mappings" dialog: a list box "Mappings" with one
    row per mapping of the surface and an empty row at the end for a new one; the MIDI message
    in the left half, the action in the right half.

    Any click, a change of the selected row, the return key and the delete key first write what
    was learnt (and stop learning); then a click in the left half (the middle included) learns
    the row's controller from the surface's input, a click in the right half shows the action
    menu, and the delete key removes the row. The list follows the surface's change messages.

    Made by the dialog's caller, which keeps it for as long as the dialog runs; message thread.
    The surface must outlive it.
*/
class CustomControlSurfaceMappingsEditor  : public juce::Component,
                                            private juce::ListBoxModel,
                                            private juce::ChangeListener
{
public:
    explicit CustomControlSurfaceMappingsEditor (fervaline_engine::CustomControlSurface&);
    ~CustomControlSurfaceMappingsEditor() override;

    static constexpr int defaultWidth = 700, defaultHeight = 600;

    juce::ListBox& getListBox() noexcept        { return list; }

    /** What a click at x (in row coordinates) on a row does. */
    void rowClicked (int row, int x);

    /** What the delete key does on a row. */
    void deleteKeyPressed (int row) override;
    void returnKeyPressed (int lastRowSelected) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;

    void resized() override;

private:
    //==============================================================================
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void applyLearnt();

    fervaline_engine::CustomControlSurface& surface;
    juce::ListBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomControlSurfaceMappingsEditor)
};

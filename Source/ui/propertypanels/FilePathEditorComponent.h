#pragma once

#include "../StandardButton.h"

//==============================================================================
/**
    An editable list of folders: add (through a folder chooser), remove, move up and down, and a
    double click to choose a row's folder again. Every change of the list is told to the change
    listeners.

    Message thread only.
*/
class FilePathEditorComponent  : public juce::Component,
                                 public juce::ChangeBroadcaster,
                                 public juce::ListBoxModel,
                                 private juce::Button::Listener
{
public:
    FilePathEditorComponent();
    ~FilePathEditorComponent() override;

    const juce::StringArray& getPaths() const noexcept      { return paths; }

    /** Shows these folders; tells nobody. */
    void setPaths (const juce::StringArray&);

    juce::ListBox& getListBox() noexcept                    { return list; }
    StandardButton& getRemoveButton() noexcept              { return removeButton; }
    StandardButton& getAddButton() noexcept                 { return addButton; }
    StandardButton& getMoveUpButton() noexcept              { return upButton; }
    StandardButton& getMoveDownButton() noexcept            { return downButton; }

    //==============================================================================
    /** @internal */
    void resized() override;
    /** @internal */
    int getNumRows() override                               { return paths.size(); }
    /** @internal */
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    /** @internal */
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

private:
    juce::StringArray paths;
    juce::ListBox list { "Paths", this };
    StandardButton removeButton, addButton, upButton, downButton;

    void buttonClicked (juce::Button*) override;
    void addFolder();
    void changed();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePathEditorComponent)
};

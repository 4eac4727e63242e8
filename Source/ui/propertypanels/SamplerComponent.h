#pragma once

#include "CircularKnob.h"
#include "PropertyComp.h"
#include "SamplerKeyMarkers.h"
#include "SamplerWaveformComp.h"

#include "ui/FramedComponent.h"
#include "ui/StandardButton.h"

//==============================================================================
/** The sampler editor's gain knob, -24 to +24 dB, shown as "+0.0 dB". */
class VolKnob  : public CircularKnob
{
public:
    VolKnob();
    juce::String getTextForValue (float) override;
};

/** The sampler editor's pan knob, -1 to +1, shown with one decimal. */
class PanKnob  : public CircularKnob
{
public:
    PanKnob();
    juce::String getTextForValue (float) override;
};

//==============================================================================
/**
    The whole editor of one sampler, a single large row of its panel: the list of sounds with
    Add, Remove and Rename, the keyboard with the selected sound's key range and root note, its
    waveform, its gain and pan knobs and "Ignore release". Files dropped from the desktop become
    new sounds.

    Keeps no copy of the sounds: every refresh, selection change and paint reads the sampler,
    whose state it listens to. Made by SamplerFilterSelectableClass; message thread only.
*/
class SamplerComponent  : public PropertyComp,
                          public juce::ListBoxModel,
                          public juce::FileDragAndDropTarget,
                          private juce::Button::Listener,
                          private juce::ChangeListener,
                          private juce::ValueTree::Listener
{
public:
    explicit SamplerComponent (const fervaline_engine::SelectableList&);
    ~SamplerComponent() override;

    /** Reloads the rows and updates the editor from the selected row. */
    void refresh() override;

    /** The selected row, or -1. */
    int getSelectedSound() const;
    void selectSound (int index);

    /** Trims the name and gives it to the selected sound (an empty name stays empty). */
    void renameSelectedSound (const juce::String& newName);

    /** Imports the files from the last to the first, stopping at the first failure; each
        success selects the last row. */
    void importFiles (const juce::StringArray& paths);

    //==============================================================================
    /** The list of sounds; files dragged from the program's browsers drop on it. */
    class SampleListBox  : public juce::ListBox,
                           public juce::DragAndDropTarget
    {
    public:
        explicit SampleListBox (SamplerComponent&);

        bool isDragOver() const noexcept                    { return dragOver; }

        bool isInterestedInDragSource (const SourceDetails&) override;
        void itemDragEnter (const SourceDetails&) override;
        void itemDragExit (const SourceDetails&) override;
        void itemDropped (const SourceDetails&) override;
        void paintOverChildren (juce::Graphics&) override;
        void lookAndFeelChanged() override;

    private:
        SamplerComponent& owner;
        bool dragOver = false;

        void setDragOver (bool);
        void useListLookAndFeel();
    };

    /** Imports the readable audio files among them, in order (a drop from the browsers). */
    void importBrowserFiles (const juce::Array<juce::File>&);

    SampleListBox& getListBox() noexcept                    { return listBox; }
    SamplerKeyboardComp& getKeyboard() noexcept             { return keyboard; }
    RangeSelectionComp& getRangeMarker() noexcept           { return rangeMarker; }
    RootNoteComp& getRootMarker() noexcept                  { return rootMarker; }
    SamplerWaveformComp& getWaveform() noexcept             { return waveform; }
    juce::Button& getAddButton() noexcept                   { return addButton; }
    juce::Button& getRemoveButton() noexcept                { return removeButton; }
    juce::Button& getRenameButton() noexcept                { return renameButton; }
    juce::Button& getIgnoreReleaseButton() noexcept         { return ignoreReleaseButton; }
    VolKnob& getVolKnob() noexcept                          { return volKnob; }
    PanKnob& getPanKnob() noexcept                          { return panKnob; }

    /** The file path as the editor shows it: leading folders replaced by "..." until it is
        narrower than the width in the font. */
    static juce::String shortenPath (juce::String path, const juce::Font&, int width);

    /** The text beside the list: the selected sound's file, key range and root note; the help
        text without a selection; nothing for a sound whose file can't be read. */
    juce::String getInfoText() const;

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int, int) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    //==============================================================================
    SampleListBox listBox;
    fervaline_engine::SafeSelectable<fervaline_engine::SamplerFilter> sampler;
    FramedComponent frame;
    SamplerKeyboardComp keyboard;
    RangeSelectionComp rangeMarker;
    RootNoteComp rootMarker;
    StandardButton addButton, removeButton, renameButton;
    VolKnob volKnob;
    PanKnob panKnob;
    SamplerWaveformComp waveform;
    juce::ToggleButton ignoreReleaseButton;
    juce::ValueTree watchedState;

    juce::Font getInfoFont() const;
    void updateFromSelection();
    void chooseFilesToAdd();
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override    { triggerAsyncUpdate(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override                { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override         { triggerAsyncUpdate(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerComponent)
};

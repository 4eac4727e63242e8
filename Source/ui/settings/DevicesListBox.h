#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class InputDevice; class OutputDevice; }

//==============================================================================
/**
    A titled list of the engine's output devices followed by its input devices, one row
    component each: the row shows whether its device is enabled (click to switch), which output
    is the default (click "Set as default") and selects its device in the selection of the
    settings page it sits on. audioDevices says whether it lists wave or MIDI devices.

    The page fills outputNames and inputNames and calls updateContent. The list follows the
    device manager's changes while it lives. Message thread only.
*/
class DevicesListBox  : public juce::Component,
                        public juce::TooltipClient,
                        public juce::ListBoxModel,
                        private juce::ChangeListener
{
public:
    DevicesListBox (const juce::String& componentName, const juce::String& tooltipText, bool audioDevices);
    ~DevicesListBox() override;

    juce::StringArray outputNames, inputNames;

    /** Rebuilds the rows from the name lists. */
    void updateContent()                                        { listBox.updateContent(); }

    juce::ListBox& getListBox() noexcept                        { return listBox; }
    bool isAudioList() const noexcept                           { return audioDevices; }

    /** The message to the settings page that every list selection should go. */
    static constexpr const char* deselectAllRowsMessage = "deselectAllRows";

    /** Hands "deselectAllRows" to the nearest settings page above, when it listens for it. */
    void sendDeselectAllRows();

    class DevicesListRow;

    //==============================================================================
    int getNumRows() override;
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void backgroundClicked (const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::String getTooltip() override                          { return tooltipText; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    juce::ListBox listBox;
    juce::String tooltipText;
    bool audioDevices;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevicesListBox)
};

//==============================================================================
/**
    One row of a DevicesListBox: the enable area at the left (x below 66), the device name, its
    kind, and at the right (from 70 % of the width) the default-output area. The device is
    looked up by name at each use, so a row whose device went away draws it disabled and
    ignores clicks.
*/
class DevicesListBox::DevicesListRow  : public juce::Component,
                                        public juce::TooltipClient
{
public:
    explicit DevicesListRow (DevicesListBox& owner);

    void update (int rowIndex, bool isSelected, const juce::String& name, bool isOutput,
                 bool audioDevices, bool lastOutputRow);

    fervaline_engine::OutputDevice* findOutputDevice() const;
    fervaline_engine::InputDevice* findInputDevice() const;

    /** The tick or cross area and the whole enable column's width. */
    static constexpr int enableAreaWidth = 66;

    /** "Output", "Input" or "Virtual input". */
    juce::String getKindText() const;

    /** What the default area shows: which default an enabled output is, "(Set as default)"
        for the other enabled outputs, nothing for inputs and disabled outputs. */
    juce::String getDefaultText() const;

    /** Whether the row's device exists and is enabled. */
    bool isDeviceEnabled() const;

    const juce::String& getDeviceName() const noexcept          { return deviceName; }
    bool isOutputRow() const noexcept                           { return isOutput; }
    int getRowIndex() const noexcept                            { return rowIndex; }

    //==============================================================================
    juce::String getTooltip() override;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void mouseMove (const juce::MouseEvent&) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent&) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;

private:
    DevicesListBox& owner;
    int rowIndex = 0;
    bool isSelected = false;
    juce::String deviceName;
    bool isOutput = false, audioDevices = true, lastOutputRow = false;
    bool overEnableButton = false, enablePressed = false, overDefaultButton = false, defaultPressed = false;

    void updateHoverFlags (juce::Point<int>);
    void toggleEnabled();
    void makeDefault();
    void selectOwnRow();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevicesListRow)
};

#pragma once

#include "MidiToolStatus.h"
#include "../StandardButton.h"

namespace fervaline_engine
{
    class AudioTrack;
    class MidiList;
    class SelectionManager;
}

class MidiPopoutKeyboard;

//==============================================================================
/**
    The strip of buttons beside a track's MIDI pop-out keyboard: the user's view of the
    MidiToolStatus. It switches the velocity and controller panels, picks the controller type,
    the tool, and the colour, velocity and length of new notes (the selected notes of the row's
    selection manager follow), and switches step entry and guide notes. It listens to the status
    and always shows its state.

    Made by the pop-out the first time the mouse enters one of the track's MIDI strips and
    deleted when the pop-out hides; a child of the pop-out's parent. Message thread only.
*/
class MidiStripToolbar  : public juce::Component,
                          private juce::Button::Listener,
                          private MidiToolStatus::Listener,
                          private juce::ActionListener
{
public:
    MidiStripToolbar (MidiPopoutKeyboard* owner, fervaline_engine::SelectionManager*);
    ~MidiStripToolbar() override;

    static constexpr int defaultWidth = 640, defaultHeight = 22;

    //==============================================================================
    /** A button that selects one of the MidiToolStatus tools. */
    class ToolButton  : public StandardButton
    {
    public:
        ToolButton (int toolIndex, const juce::String& name, const juce::Path& icon,
                    const juce::String& tooltip, float iconScale);

        const int toolIndex;
    };

    //==============================================================================
    /** The five note colours side by side; a release broadcasts the component's name. */
    class ColourPickerComp  : public juce::Component,
                              public juce::ActionBroadcaster,
                              public juce::TooltipClient
    {
    public:
        ColourPickerComp();

        static constexpr int numColours = 5;

        int getSelectedIndex() const noexcept           { return selectedIndex; }
        void setSelectedIndex (int);

        /** The swatches from the right, each the rest's width over the swatches left. */
        juce::Rectangle<int> getSwatchBounds (int index) const;

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        juce::String getTooltip() override;

    private:
        juce::uint8 selectedIndex = 0, indexAtPress = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourPickerComp)
    };

    //==============================================================================
    /** A note length for people: "1 tick", "1/4 beat", "3 beats", "1.5 beats", "100 ticks". Whole
        beats and whole fractions of a beat read as such; other lengths as beats when three
        decimals hold them exactly, else in ticks. 0 gives the empty text. */
    static juce::String getNoteLengthText (int ticks);

    /** The menus as the buttons show them, and what their results do (without the modal loop). */
    juce::PopupMenu createNoteLengthMenu() const;
    juce::PopupMenu createVelocityMenu() const;
    juce::PopupMenu createControllerTypeMenu() const;
    void applyNoteLengthMenuResult (int result);
    void applyVelocityMenuResult (int result);
    void applyControllerTypeMenuResult (int result);

    /** The ids of the menus' "Other..." items. */
    static constexpr int otherLengthItem = 999999, otherVelocityItem = 1000;

    /** The texts typed into the "Other..." windows, read as the windows read them. */
    static int parseLengthText (const juce::String&);
    static int parseVelocityText (const juce::String&);

    //==============================================================================
    StandardButton& getVelocityPanelButton() noexcept       { return *velocityPanelButton; }
    StandardButton& getControllerPanelButton() noexcept     { return *controllerPanelButton; }
    StandardButton& getControllerTypeButton() noexcept      { return *controllerTypeButton; }
    ToolButton& getToolButton (int tool) noexcept;
    ColourPickerComp& getColourPicker() noexcept            { return *colourPicker; }
    StandardButton& getVelocityButton() noexcept            { return *velocityButton; }
    StandardButton& getLengthButton() noexcept              { return *lengthButton; }
    StandardButton& getStepButton() noexcept                { return *stepButton; }
    StandardButton& getGuideNotesButton() noexcept          { return *guideNotesButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    //==============================================================================
    MidiPopoutKeyboard* owner;
    fervaline_engine::SelectionManager* selectionManager;
    const float toolIconScale = 0.6f;

    std::unique_ptr<StandardButton> velocityPanelButton, controllerPanelButton, controllerTypeButton;
    std::unique_ptr<ToolButton> selectButton, pencilButton, eraserButton, lineButton;
    std::unique_ptr<ColourPickerComp> colourPicker;
    std::unique_ptr<StandardButton> velocityButton, lengthButton, stepButton, guideNotesButton;

    void updateButtonStates();
    std::unique_ptr<ToolButton> addToolButton (int toolIndex, const juce::String& name, const juce::Path& icon,
                                               const juce::String& tooltip);

    void showNoteLengthMenu();
    void showVelocityMenu();
    void showControllerTypeMenu();

    fervaline_engine::AudioTrack* getTrack() const;
    fervaline_engine::MidiList* getListOfSelectedClip() const;

    void buttonClicked (juce::Button*) override;
    void toolChanged (MidiToolStatus&, int) override                { updateButtonStates(); }
    void toolPropertyChanged (MidiToolStatus&) override             { updateButtonStates(); }
    void actionListenerCallback (const juce::String& message) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiStripToolbar)
};

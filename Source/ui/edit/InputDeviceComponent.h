#pragma once

#include <fervaline_engine/playback/devices/fervaline_InputDevice.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace fervaline_engine
{
    class AudioTrack;
    class Edit;
    class InputDeviceInstance;
    class MenuModel;
    class SelectionManager;
}

class HorizontalLevelMeterComp;
class TrackComponent;

//==============================================================================
/**
    One input slot of an audio track's header: a tag-shaped block naming the input device
    that the slot holds, with the slot's record-arm button and a level meter. The first click
    on an input selects its device, a second click (or any right click) opens the input menu;
    a drag of 5 pixels moves the input onto another track's block. Blocks also take inputs
    presets dropped on them.

    The input is found, not stored: the first input instance of the Edit's playback context
    whose device sits in this track's slot. A track's own output is never offered back to its
    own input, nor to a track whose output it already hears (that would be a loop).

    Owned by its TrackComponent. Message thread only.
*/
class InputDeviceComponent  : public juce::Component,
                              public juce::TooltipClient,
                              public juce::DragAndDropTarget,
                              private juce::ChangeListener,
                              private juce::Button::Listener
{
public:
    InputDeviceComponent (fervaline_engine::Edit&, fervaline_engine::SelectionManager&, TrackComponent&, int slotIndex);
    ~InputDeviceComponent() override;

    class RecButton;

    /** Refreshes name, meter, arm button and selected state from the block's input. */
    void update();

    fervaline_engine::InputDeviceInstance* getInputInstance() const;
    fervaline_engine::AudioTrack* getTrack() const;
    int getSlotIndex() const noexcept                       { return slotIndex; }

    RecButton& getRecordButton() const noexcept             { return *recordButton; }
    HorizontalLevelMeterComp* getLevelMeter() const noexcept { return levelMeter.get(); }
    const juce::String& getDisplayText() const noexcept     { return displayText; }
    bool isShownSelected() const noexcept                   { return isSelected; }
    bool isShowingDragOver() const noexcept                 { return dragOver; }

    /** Whether a "move input" drag began since the last press. */
    bool hasStartedDrag() const noexcept                    { return dragStarted; }

    /** Opens the input menu (not while a drag runs); its answer goes to handleMenuResult. */
    void showInputMenu();

    /** Carries out a choice of the input menu (0 does nothing). */
    void handleMenuResult (int itemID);

    /** The menu showInputMenu would show now. */
    fervaline_engine::MenuModel createInputMenu();

    /** False, after telling the user, when the instance's device is this track's own output,
        or the output of a track that this track already feeds (the input would hear itself). */
    bool canAssignInput (fervaline_engine::InputDeviceInstance&);

    /** Whether an input may go to a track: never its own output, nor the output of a track
        that the target already feeds. */
    static bool wouldFeedItself (const fervaline_engine::InputDevice&, const fervaline_engine::AudioTrack& target);

    /** The block's text: the name, or its digits alone when the arm button's left edge is at
        x 19 or less (a narrow block), unless the name has none. */
    static juce::String getDisplayTextFor (const juce::String& name, int recordButtonX);

    static constexpr int dragThreshold = 5;

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override      {}
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    //==============================================================================
    fervaline_engine::Edit& edit;
    fervaline_engine::SelectionManager& selectionManager;
    TrackComponent& trackComponent;
    const int slotIndex;
    std::unique_ptr<RecButton> recordButton;
    std::unique_ptr<HorizontalLevelMeterComp> levelMeter;
    juce::Path outline, outlineStroke, textArea, textAreaStroke, meterBackground;
    juce::String displayText;

    // The device text laid out for the last paint: laying it out again on every paint was most
    // of what a header's input block cost.
    juce::GlyphArrangement textGlyphs;
    juce::String textGlyphsText;
    juce::Rectangle<int> textGlyphsArea;
    float textGlyphsFontHeight = 0.0f;
    bool isSelected = false, dragStarted = false, dragOver = false, suppressMenu = false;

    // The devices the menu listed when it was built, so that an answer that comes after a
    // device went picks nothing rather than whichever device moved into its place.
    juce::Array<juce::WeakReference<fervaline_engine::InputDevice>> menuDevices;
    juce::WeakReference<fervaline_engine::InputDevice> meteredDevice;

    juce::Array<fervaline_engine::InputDeviceInstance*> getMachineInputs() const;
    bool isDeviceSelected() const;
    void makeMeter (fervaline_engine::InputDevice&);
    void chooseInput (fervaline_engine::InputDeviceInstance*);
    void chooseTrackOutput (int trackIndex, bool midi);
    void assignAllInputsToConsecutiveTracks();
    void inputsChanged();
    void dropInputsPreset (const juce::ValueTree& inputs);

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputDeviceComponent)
};

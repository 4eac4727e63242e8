#pragma once

#include "PreviewComponent.h"
#include "WarningComponent.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_engine { class AudioTrack; class Edit; class InputDeviceInstance; }

class PreviewVolComp;
class StandardButton;

//==============================================================================
/**
    The search page's preview of a preset or plug-in: its description and its chain of
    plug-ins, with two modes kept in the settings file. Live preview runs the preset's plug-ins
    in a hidden one-track Edit fed by up to four MIDI inputs, so that the user can play through
    it; apply puts the preset on the selected track of the edit window when a result is clicked
    (or Return pressed), as one undo step that leaves the track's name, height and ids alone.

    Owned by the preview strip. Message thread only; the hidden Edit plays on the audio thread.
*/
class PreviewComponent::PresetPreview  : public juce::Component,
                                         private juce::Button::Listener
{
public:
    explicit PresetPreview (int slotIndex);
    ~PresetPreview() override;

    class PresetThumbnail;

    static inline const fervaline_engine::EngineSetting livePreviewSetting { "livePresetPreview", false },
                                                        applySetting { "applyPreset", false },
                                                        inputsSetting { "presetPreviewInputs", juce::String() },
                                                        outputSetting { "previewOutput", juce::String() };

    /** Shows the item (the same tree again changes nothing); with the hidden Edit there, it is
        rebuilt with the item's plug-ins. */
    void setItem (const juce::ValueTree&);
    const juce::ValueTree& getItem() const noexcept             { return item; }

    /** Puts the shown preset on the selected track when apply is on: a click on a result, or
        Return, not a selection made with the arrow keys. */
    void applyIfAsked();

    /** Puts the shown preset on the first audio track selected in the enclosing edit window; false
        when there is no such track or nothing to apply. */
    bool applyToSelectedTrack();

    //==============================================================================
    /** The item's "description"; for a plug-in without one its name and maker; else "No Description". */
    static juce::String getDescription (const juce::ValueTree& item);

    /** What live preview and apply take of the item: its TRACK, the item itself when it holds
        plug-ins, a plug-in or a lone rack wrapped in a TRACK; an invalid tree for items that hold
        no plug-ins (clips, devices, plug-ins of the library). */
    static juce::ValueTree getPreviewContent (const juce::ValueTree& item);

    /** The warning for the inputs: too many chosen, none monitored, or both (a blank line
        between); empty when neither. */
    static juce::String getInputsWarning (bool moreThanFour, bool noneMonitored);

    //==============================================================================
    /** The hidden Edit of the live preview, or null. */
    fervaline_engine::Edit* getPreviewEdit() const noexcept      { return previewEdit.get(); }

    /** The preview Edit's MIDI inputs, in the menu's order. */
    juce::Array<fervaline_engine::InputDeviceInstance*> getMidiInputs() const;

    juce::PopupMenu createInputsMenu();
    void handleInputsMenuResult (int item);
    juce::PopupMenu createOutputsMenu();
    void handleOutputsMenuResult (int item);

    juce::Button& getPreviewButton() const noexcept;
    juce::Button& getApplyButton() const noexcept;
    juce::Button& getInputsButton() const noexcept;
    juce::Button& getOutputsButton() const noexcept;
    const juce::TextEditor& getDescriptionEditor() const noexcept   { return description; }
    PresetThumbnail& getThumbnail() const noexcept                  { return *thumbnail; }
    const WarningComponent& getWarning() const noexcept             { return warning; }
    PreviewVolComp& getVolumeControl() const noexcept               { return *volume; }

    /** @internal */
    void resized() override;

private:
    juce::ValueTree item;
    std::unique_ptr<StandardButton> previewButton, applyButton, inputsButton, outputsButton;
    juce::TextEditor description;
    std::unique_ptr<PresetThumbnail> thumbnail;
    std::unique_ptr<PreviewVolComp> volume;
    WarningComponent warning;
    std::unique_ptr<fervaline_engine::Edit> previewEdit;
    juce::StringArray outputNames;

    void updateLivePreview (bool rebuild);
    void createPreviewEdit();
    void freePreviewEdit();
    void applyInputs();
    void applyOutput();
    fervaline_engine::AudioTrack* getPreviewTrack() const;
    juce::ValueTree createPresetTree (fervaline_engine::Edit& registerIn, fervaline_engine::Edit* alsoIn) const;
    void showState();

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPreview)
};

/*
 * Shows one preset or plug-in at a time and can run its plug-ins in a hidden Edit or put them on a
 * selected track. setItem stores the item, getPreviewContent reduces it to a tree of plug-ins, and
 * createPresetTree makes that insertable for both routes. The modes, inputs and output live in the
 * settings and are read afresh when needed. The hidden Edit is made on demand, by live preview or
 * by either menu, so code that uses its track has to allow for null. Menu ids are positions in a
 * device list, so each handler must follow its own create method.
 */
#include "PresetPreview.h"
#include "PresetThumbnail.h"

#include "projects/PresetLibrary.h"
#include "projects/TrackPresets.h"
#include "ui/PredefinedGraphics.h"
#include "ui/PreviewVolComp.h"
#include "ui/PreviewVolume.h"
#include "ui/StandardButton.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/TrackComponentHolder.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/playback/devices/fervaline_InputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_ValueTreeHelpers.h>

using namespace fervaline_engine;

namespace
{
    // Inputs take the indices 0 to 3, which match the four inputDevice names in
    // safeTrackProperties. The text in getInputsWarning also says four, so a change here needs
    // both of those changed.
    constexpr int maxPreviewInputs = 4;

    /** The track properties a preset may give the track it is applied to: never its name, its
        height or any id, which make the track the one it is. */
    const juce::Identifier safeTrackProperties[] = { IDs::colour, IDs::expanded, IDs::imageIdOrData, IDs::maxInputs,
                                                     "inputDevice", "inputDevice1", "inputDevice2", "inputDevice3" };

    bool setting (const EngineSetting& key)                     { return GlobalFunctions::getSettingValue (key); }
    void flip (const EngineSetting& key)                        { GlobalFunctions::setSettingValue (key, ! setting (key)); }

    /** Hosted plug-ins open their modules only when asked: an inserted chain must play at once. */
    void initialisePlugins (AudioTrack& track)
    {
        for (auto* filter : track.getPluginList().getFilters())
            filter->initialiseFully();
    }

    std::unique_ptr<juce::Drawable> iconOf (const juce::Path& shape)
    {
        auto icon = std::make_unique<juce::DrawablePath>();
        icon->setPath (shape);
        icon->setFill (juce::Colours::white.withAlpha (0.8f));
        return icon;
    }
}

// Builds the controls only. Even with live preview switched on, no hidden Edit exists until an
// item is set or a menu or button asks for one.
PreviewComponent::PresetPreview::PresetPreview (int slotIndex)
{
    previewButton = std::make_unique<StandardButton> (TRANS ("Preview"), StandardButton::plainButton, TRANS ("Enables live preview for selected presets"));
    applyButton = std::make_unique<StandardButton> (TRANS ("Apply"), StandardButton::plainButton, TRANS ("Applies the selected preset to the selected track"));
    inputsButton = std::make_unique<StandardButton> (TRANS ("Inputs") + "<p>", StandardButton::plainButton, TRANS ("Sets the inputs to use for previewing the preset"));
    outputsButton = std::make_unique<StandardButton> (TRANS ("Outputs") + "<p>", StandardButton::plainButton, TRANS ("Sets the output to use for previewing the preset"));

    for (auto* b : { previewButton.get(), applyButton.get(), inputsButton.get(), outputsButton.get() })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    description.setReadOnly (true);
    description.setMultiLine (true, true);
    description.setCaretVisible (false);
    description.setFont (12.0f);
    addAndMakeVisible (description);

    thumbnail = std::make_unique<PresetThumbnail>();
    addAndMakeVisible (*thumbnail);
    volume = std::make_unique<PreviewVolComp> (slotIndex);
    addAndMakeVisible (*volume);
    // Added after the buttons, so that it is drawn over the inputs button, and hidden until
    // applyInputs has something to warn about.
    addChildComponent (warning);

    // Comes last because it sets the toggle states of buttons that must exist by now.
    showState();
}

PreviewComponent::PresetPreview::~PresetPreview()
{
    // Goes through the helper so that the playback context is released before the Edit is deleted.
    freePreviewEdit();
}

juce::Button& PreviewComponent::PresetPreview::getPreviewButton() const noexcept   { return *previewButton; }
juce::Button& PreviewComponent::PresetPreview::getApplyButton() const noexcept     { return *applyButton; }
juce::Button& PreviewComponent::PresetPreview::getInputsButton() const noexcept    { return *inputsButton; }
juce::Button& PreviewComponent::PresetPreview::getOutputsButton() const noexcept   { return *outputsButton; }

//==============================================================================
juce::String PreviewComponent::PresetPreview::getDescription (const juce::ValueTree& item)
{
    auto text = item["description"].toString();

    if (text.isEmpty() && item.hasType (IDs::PLUGIN))
    {
        juce::StringArray parts;

        // Empty parts are skipped, so no stray comma appears: a name "A" and a manufacturer "B"
        // give "A, B", a name alone gives "A".
        for (auto* property : { "name", "manufacturer" })
            if (auto part = item[property].toString(); part.isNotEmpty())
                parts.add (part);

        text = parts.joinIntoString (", ");
    }

    return text.isNotEmpty() ? text : TRANS ("No Description");
}

juce::ValueTree PreviewComponent::PresetPreview::getPreviewContent (const juce::ValueTree& item)
{
    // An item without children gives an invalid tree here, which matches no type, so the item's
    // own type then decides.
    const auto first = item.getChild (0);
    const bool previewable = first.hasType (IDs::TRACK) || first.hasType (IDs::FILTER) || first.hasType (IDs::RACKFILTER)
                              || item.hasType (IDs::FILTER) || item.hasType (IDs::RACKFILTER);

    if (! previewable)
        return {};

    auto content = item;

    // A preset holding a TRACK is reduced to that TRACK, and one holding a single rack to that
    // rack. A preset of several plug-ins stays whole, since taking its first child would lose the
    // others.
    if (first.hasType (IDs::TRACK) || (first.hasType (IDs::RACKFILTER) && item.getNumChildren() == 1))
        content = first;

    if (content.hasType (IDs::RACKFILTER))
        return TrackPresets::wrapRackInTrack (content);

    // A plug-in alone goes into a track of its own.
    if (content.hasType (IDs::FILTER))
    {
        juce::ValueTree track (IDs::TRACK);
        // A tree can have only one parent, so a copy goes into the new track and the item stays
        // where it is.
        track.appendChild (content.createCopy(), nullptr);
        return track;
    }

    return content;
}

juce::String PreviewComponent::PresetPreview::getInputsWarning (bool moreThanFour, bool noneMonitored)
{
    juce::StringArray texts;

    if (moreThanFour)
        texts.add (TRANS ("You can only preview using four inputs at a time, only the first four in this list will be active"));

    if (noneMonitored)
        texts.add (TRANS ("No selected inputs have input monitoring enabled so there will be no audible output"));

    return texts.joinIntoString ("\r\n\r\n");
}

//==============================================================================
void PreviewComponent::PresetPreview::setItem (const juce::ValueTree& newItem)
{
    // Trees compare by identity, not content: an equal copy counts as a new item, while the same
    // tree with changed properties does not.
    if (newItem == item)
        return;

    item = newItem;
    // Must follow the assignment, because the plug-ins are built from the stored item.
    updateLivePreview (true);
    description.setText (item.isValid() ? getDescription (item) : juce::String(), false);
    thumbnail->setItem (item);
}

// Makes the shown item ready to insert and registers its rack types in registerIn, and passes on
// alsoIn, which may be null. An invalid result means there is nothing to insert, and callers test
// for it.
juce::ValueTree PreviewComponent::PresetPreview::createPresetTree (Edit& registerIn, Edit* alsoIn) const
{
    const auto content = getPreviewContent (item);

    if (! content.isValid())
        return {};

    auto preset = PresetLibrary::createPresetTree (content, TrackPresets::rackIDsUsedBy (registerIn));

    if (! preset.isValid())
        return {};

    // Has to run while the rack plug-ins still hold their graphs, because the loop below removes
    // them from the preset.
    TrackPresets::registerRackTypes (preset, registerIn, alsoIn);

    // The rack's graph travels through the rack types just registered, not inside the plug-in.
    for (auto child : preset)
        if (child["type"].toString() == "rack" && child.getNumChildren() > 0)
            child.removeChild (0, nullptr);

    return preset;
}

AudioTrack* PreviewComponent::PresetPreview::getPreviewTrack() const
{
    return previewEdit != nullptr ? previewEdit->getFirstAudioTrack() : nullptr;
}

// With rebuild and live preview both on, the hidden Edit is replaced, so nothing of the previous
// item lingers. Otherwise an existing Edit is kept and just receives the item's plug-ins; without
// one, only the buttons are refreshed.
void PreviewComponent::PresetPreview::updateLivePreview (bool rebuild)
{
    if (setting (livePreviewSetting) && rebuild)
    {
        freePreviewEdit();
        createPreviewEdit();
    }

    // Tests for the Edit rather than the setting, since a menu can create one while live preview
    // is off.
    if (auto* track = getPreviewTrack())
    {
        if (auto preset = createPresetTree (*previewEdit, nullptr); preset.isValid())
        {
            track->getPluginList().insertFiltersFromTree (preset, true, true);
            initialisePlugins (*track);
            previewEdit->requestGraphRebuild();
        }
    }

    showState();
}

// Does nothing when the Edit exists, so the menus can call it without disturbing a running
// preview.
void PreviewComponent::PresetPreview::createPreviewEdit()
{
    if (previewEdit != nullptr)
        return;

    previewEdit = Edit::createSingleTrackEdit();
    insertPreviewVolumeFilter (*previewEdit, 0);
    previewEdit->prepareFiltersToPlay();
    previewEdit->endToEnd = true;
    previewEdit->getTransport().makeContextIfNeeded();

    // These two look up the Edit's track and put the saved choices on it, so they can't run before
    // the Edit is made.
    applyInputs();
    applyOutput();
}

void PreviewComponent::PresetPreview::freePreviewEdit()
{
    if (previewEdit == nullptr)
        return;

    // The playback context goes first, while the Edit it plays is still alive.
    previewEdit->getTransport().freePlaybackContext();
    previewEdit = nullptr;
}

//==============================================================================
juce::Array<InputDeviceInstance*> PreviewComponent::PresetPreview::getMidiInputs() const
{
    // The order matters to callers: menu id n stands for index n - 1, and applyInputs takes the
    // first matches.
    juce::Array<InputDeviceInstance*> inputs;

    if (previewEdit != nullptr)
        for (auto* instance : previewEdit->getAllInputDevices())
            if (instance->getInputDevice().isMidi())
                inputs.add (instance);

    return inputs;
}

// Brings the hidden track's inputs in line with the saved aliases, then updates the warning.
// Called both for a new Edit and after a menu choice, so it starts by clearing what was assigned
// before.
void PreviewComponent::PresetPreview::applyInputs()
{
    auto* track = getPreviewTrack();

    if (track == nullptr)
        return;

    // The setting is one string with bars between the aliases, such as "A|B". Dropping empty
    // strings keeps an unset value from counting as an input.
    auto aliases = juce::StringArray::fromTokens (GlobalFunctions::getSettingValue (inputsSetting).toString(), "|", {});
    aliases.removeEmptyStrings();
    // No saved alias still gives the track one input, and six give it four.
    track->setMaxNumOfInputs (juce::jlimit (1, maxPreviewInputs, aliases.size()));
    track->clearInputDevices();

    int assigned = 0;
    bool tooMany = false, anyMonitored = false;

    for (auto* instance : getMidiInputs())
    {
        if (! aliases.contains (instance->getInputDevice().getAlias()))
            continue;

        // Reached only by a fifth device that is present and chosen. Saved aliases with no
        // matching device never get here, so they don't cause the warning.
        if (assigned == maxPreviewInputs)
        {
            tooMany = true;
            break;
        }

        // Matching devices get the indices 0, 1, 2 and 3 in turn, without gaps for the ones
        // skipped above.
        instance->setTargetTrack (track, assigned++);
        anyMonitored = anyMonitored || instance->getInputDevice().isEndToEndEnabled();

        if (! instance->isRecordingEnabled())
            instance->setRecordingEnabled (true, ! instance->isRecording());
    }

    previewEdit->requestGraphRebuild();

    // With nothing assigned the monitoring warning is held back, as there is no input it could
    // refer to.
    const auto text = getInputsWarning (tooMany, assigned > 0 && ! anyMonitored);
    warning.setWarningText (text);
    warning.setVisible (text.isNotEmpty());
}

void PreviewComponent::PresetPreview::applyOutput()
{
    const auto name = GlobalFunctions::getSettingValue (outputSetting).toString();

    // With no saved name the track keeps the output it was created with.
    if (auto* track = getPreviewTrack(); track != nullptr && name.isNotEmpty())
        track->getOutput().setOutputByName (name);
}

juce::PopupMenu PreviewComponent::PresetPreview::createInputsMenu()
{
    // The devices are listed from the hidden Edit, so one is needed even when live preview is off;
    // handleInputsMenuResult frees it again in that case.
    createPreviewEdit();
    juce::PopupMenu menu;
    // Ids start at 1 because a menu closed without a choice returns 0.
    int id = 1;

    for (auto* instance : getMidiInputs())
    {
        // The tick shows a real assignment, not the saved alias, so a chosen device beyond the
        // fourth appears unticked.
        const bool feeds = instance->findTargetTrack() != nullptr;
        menu.addItem (id++, instance->getInputDevice().getAlias(), true, feeds,
                      iconOf (PredefinedGraphics::getInstance().fileListMidiShape));
    }

    return menu;
}

// Must also be called with 0, for a dismissed menu, because the clean-up at the end still has to
// happen.
void PreviewComponent::PresetPreview::handleInputsMenuResult (int chosen)
{
    if (chosen > 0)
    {
        juce::StringArray aliases;
        const auto inputs = getMidiInputs();

        // Flips the chosen device and keeps the others. With A and C assigned out of A, B and C,
        // choosing 2 saves "A|B|C", and choosing 1 saves "C".
        for (int i = 0; i < inputs.size(); ++i)
            if ((inputs[i]->findTargetTrack() != nullptr) != (i + 1 == chosen))
                aliases.add (inputs[i]->getInputDevice().getAlias());

        GlobalFunctions::setSettingValue (inputsSetting, aliases.joinIntoString ("|"));
        applyInputs();
    }

    // Without live preview the Edit the menu needed goes again.
    if (! setting (livePreviewSetting))
        freePreviewEdit();

    // If the Edit was just freed, this only refreshes the buttons.
    updateLivePreview (false);
}

juce::PopupMenu PreviewComponent::PresetPreview::createOutputsMenu()
{
    createPreviewEdit();
    juce::PopupMenu menu;
    // Filled again for each menu and kept as a member, because handleOutputsMenuResult turns the
    // chosen id back into a name with it.
    outputNames.clear();

    if (auto* track = getPreviewTrack())
    {
        juce::StringArray shownNames;
        juce::BigInteger audioBits, midiBits;
        TrackOutput::getPossibleOutputs ({ track }, outputNames, shownNames, audioBits, midiBits);
        const auto& graphics = PredefinedGraphics::getInstance();

        for (int i = 0; i < outputNames.size(); ++i)
            menu.addItem (i + 1, shownNames[i], true, track->getOutput().outputsToDevice (outputNames[i], true),
                          iconOf (midiBits[i] ? graphics.fileListMidiShape : graphics.fileListAudioShape));
    }

    return menu;
}

void PreviewComponent::PresetPreview::handleOutputsMenuResult (int chosen)
{
    // The range test accepts 0, so a dismissed menu needs its own check. With three outputs, 1 to
    // 3 pass and 3 picks index 2.
    if (! juce::isPositiveAndNotGreaterThan (chosen, outputNames.size()) || chosen == 0)
        return;

    GlobalFunctions::setSettingValue (outputSetting, outputNames[chosen - 1]);
    applyOutput();
}

//==============================================================================
void PreviewComponent::PresetPreview::applyIfAsked()
{
    if (setting (applySetting))
        applyToSelectedTrack();
}

bool PreviewComponent::PresetPreview::applyToSelectedTrack()
{
    // The window is found from this component's place on screen, so outside an edit window there
    // is no track to apply to.
    auto* window = StripWindow::findFor (this);
    auto* track = window != nullptr ? window->getSelectionManager().getFirstItemOfType<AudioTrack>() : nullptr;

    if (track == nullptr)
        return false;

    auto& edit = track->edit;
    // Registers the racks in the track's own Edit and hands over the hidden one as well, which may
    // be null.
    const auto preset = createPresetTree (edit, previewEdit.get());

    if (! preset.isValid())
        return false;

    // Starts a named undo step only once there is a preset to apply, so a failed attempt leaves no
    // empty one behind.
    edit.getUndoManager().beginNewTransaction (TRANS ("Apply Preset"));

    // A preset that is only a list of plug-ins has no track settings to give. Properties the
    // preset lacks keep the track's present values.
    if (isTrackStateTree (preset))
        for (auto& property : safeTrackProperties)
            if (preset.hasProperty (property))
                track->state.setProperty (property, preset[property], &edit.getUndoManager());

    auto& plugins = track->getPluginList();
    plugins.insertFiltersFromTree (preset, true, false);
    initialisePlugins (*track);

    // Checked after the insertion, so that a volume or level meter filter brought by the preset is
    // not doubled.
    if (plugins.getVolumeAndPanFilter() == nullptr)
        plugins.insertFilter (VolumeAndPanFilter::createState(), -1);

    if (plugins.getLevelMeterFilter() == nullptr)
        plugins.insertFilter (LevelMeterFilter::createState(), -1);

    // Closes the step, so the user's next change is not undone together with the preset.
    edit.getUndoManager().beginNewTransaction();

    // The window can't be null here, since the track came from its selection. A track without a
    // row gets its message on the track stack instead.
    auto* row = window->getTrackStack().findTrackComponentFor (track);
    ApplicationServices::get().showBubbleMessageAt (TRANS ("Preset applied"),
                                                    row != nullptr ? static_cast<juce::Component*> (row) : &window->getTrackStack(), {}, 2);
    return true;
}

//==============================================================================
void PreviewComponent::PresetPreview::showState()
{
    // Both buttons follow the settings rather than their own clicks, so this has to be called
    // after each flip.
    for (auto [button, key] : { std::pair<StandardButton*, const EngineSetting*> { previewButton.get(), &livePreviewSetting },
                                { applyButton.get(), &applySetting } })
    {
        const bool on = setting (*key);
        // Sent without notification, because this only mirrors a setting and must not look like a
        // click.
        button->setToggleState (on, juce::dontSendNotification);
        button->setHighlighted (on);
    }
}

void PreviewComponent::PresetPreview::buttonClicked (juce::Button* b)
{
    if (b == previewButton.get())
    {
        flip (livePreviewSetting);
        showState();

        // Switching on builds the Edit from the current item; switching off releases it with its
        // playback context.
        if (setting (livePreviewSetting))
            updateLivePreview (true);
        else
            freePreviewEdit();
    }
    else if (b == applyButton.get())
    {
        flip (applySetting);
        showState();
        updateLivePreview (true);

        // Switched on, it puts the shown preset on the track at once.
        applyIfAsked();
    }
    else if (b == inputsButton.get() || b == outputsButton.get())
    {
        const bool inputs = b == inputsButton.get();
        auto menu = inputs ? createInputsMenu() : createOutputsMenu();
        // The choice is used as soon as the call returns. The menu and its handler must be of the
        // same kind, because the ids of inputs and outputs index different lists.
        const int chosen = ApplicationServices::get().showMenu (menu);

        if (inputs)
            handleInputsMenuResult (chosen);
        else
            handleOutputsMenuResult (chosen);
    }
}

void PreviewComponent::PresetPreview::resized()
{
    auto area = getLocalBounds();
    // Strips are cut off one after another, so the order decides the layout: the volume control
    // takes the full height, and the button row only the width left beside it.
    volume->setBounds (area.removeFromRight (21));

    auto row = area.removeFromBottom (18);
    // At a total width of 421, 400 remain beside the volume control and each button gets 100. A
    // remainder of up to three pixels stays empty at the right.
    const int quarter = row.getWidth() / 4;
    previewButton->setBounds (row.removeFromLeft (quarter));
    applyButton->setBounds (row.removeFromLeft (quarter));
    outputsButton->setBounds (row.removeFromLeft (quarter));
    inputsButton->setBounds (row.removeFromLeft (quarter));
    warning.setBounds (inputsButton->getX(), inputsButton->getY(), 16, 16);

    // Only the description moves up by three pixels; the area left for the thumbnail is not
    // shifted.
    description.setBounds (area.removeFromLeft (area.getWidth() / 2).translated (0, -3));
    thumbnail->setBounds (area);
}

/*
 * Shows and changes the input of one track slot, looking the input instance up afresh on each call
 * instead of keeping it. A press selects the device or opens the menu, which is built at once but
 * shown asynchronously; the chosen number then goes to handleMenuResult, which hands it to
 * chooseInput, chooseTrackOutput or another handler. Those set the targets first and then call
 * inputsChanged, which writes the Edit's state, asks for a new graph and calls update. In update,
 * meter and layout are remade only when the name or device differs from what is shown. Preset
 * drops take a path of their own, because changing the number of slots can delete the block in
 * mid-call.
 */
#include "InputDeviceComponent.h"
#include "InputDeviceRecButton.h"
#include "StripWindow.h"
#include "TrackComponent.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/macros/BuiltInCommandTable.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/edit/sidebar/PresetDrags.h"
#include "ui/meters/HorizontalLevelMeterComp.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/playback/devices/fervaline_VirtualMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

#include <map>

using namespace fervaline_engine;

namespace
{
    // The numbers form ranges that handleMenuResult tells apart by comparison. Machine devices
    // count up from 1, and the three bases are added to a number that starts at 1, so the first
    // audio track is 5000 and the first MIDI track 6000.
    enum MenuIDs
    {
        noInputID = 1000,
        assignAllID = 1001,
        armAllID = 1002,
        recordID = 1003,
        numInputsBase = 4000,
        audioTrackBase = 4999,
        midiTrackBase = 5999
    };

    const char* const moveInputDescription = "move input";

    /** The audio track that offers the device as its own input, or null for a machine's device. */
    AudioTrack* findTrackOffering (const Edit& edit, const InputDevice& device)
    {
        // The early exit spares machine devices the walk through the tracks. For the rest, the
        // device's address decides, so equal names cannot confuse two tracks.
        if (! device.isTrackDevice())
            return nullptr;

        for (auto* t : collectAudioTracks (edit))
            if (&t->getWaveInputDevice() == &device || &t->getMidiInputDevice() == &device)
                return t;

        return nullptr;
    }
}

//==============================================================================
InputDeviceComponent::InputDeviceComponent (Edit& e, SelectionManager& sm, TrackComponent& tc, int slot)
    : edit (e), selectionManager (sm), trackComponent (tc), slotIndex (slot)
{
    // The button starts hidden, since addChildComponent does not show it; update() makes it
    // visible once the slot holds an input.
    recordButton = std::make_unique<RecButton> (*this);
    addChildComponent (*recordButton);
    recordButton->addListener (this);

    update();
    selectionManager.addChangeListener (this);
    changeListenerCallback (nullptr);
    // paint() draws a glow while the mouse is over the block, so entering and leaving have to
    // cause a repaint.
    setRepaintsOnMouseActivity (true);
}

InputDeviceComponent::~InputDeviceComponent()
{
    // Stops selection callbacks before the children go, as changeListenerCallback reaches both of
    // them through update().
    selectionManager.removeChangeListener (this);
    levelMeter = nullptr;
    recordButton = nullptr;
}

AudioTrack* InputDeviceComponent::getTrack() const
{
    // Null when the row belongs to a track that is not an audio track; callers have to allow for
    // it.
    return dynamic_cast<AudioTrack*> (&trackComponent.getTrack());
}

InputDeviceInstance* InputDeviceComponent::getInputInstance() const
{
    auto* track = getTrack();

    if (track == nullptr)
        return nullptr;

    // Both tests are needed: the instance must target this track, and its device must be the one
    // in this slot, as a track can hold several inputs. Don't keep the result across a change of
    // devices, since instances are replaced when the playback context is rebuilt.
    for (auto* instance : edit.getAllInputDevices())
        if (instance->findTargetTrack() == track && track->getInputDevice (slotIndex) == &instance->getInputDevice())
            return instance;

    return nullptr;
}

juce::Array<InputDeviceInstance*> InputDeviceComponent::getMachineInputs() const
{
    juce::Array<InputDeviceInstance*> result;

    for (auto* instance : edit.getAllInputDevices())
        if (! instance->getInputDevice().isTrackDevice())
            result.add (instance);

    return result;
}

bool InputDeviceComponent::isDeviceSelected() const
{
    auto* instance = getInputInstance();
    return instance != nullptr && selectionManager.isSelected (&instance->getInputDevice());
}

juce::String InputDeviceComponent::getDisplayTextFor (const juce::String& name, int recordButtonX)
{
    // With resized() giving the button at least 14 pixels, a block 33 wide puts it at x 19 and
    // "Input 12" becomes "12"; at 34 wide it is at x 20 and the whole name stays. All digits are
    // joined, so "In 3 + 4" gives "34".
    if (recordButtonX <= 19)
    {
        auto digits = name.retainCharacters ("0123456789");

        if (digits.isNotEmpty())
            return digits;
    }

    return name;
}

//==============================================================================
void InputDeviceComponent::makeMeter (InputDevice& device)
{
    bool stereo = false;

    // Two bars need both channels to be assigned; a negative index on either side leaves a single
    // bar, as does a device that is not a wave input.
    if (auto* wave = dynamic_cast<WaveInputDevice*> (&device))
        stereo = wave->getLeftChannel() >= 0 && wave->getRightChannel() >= 0;

    levelMeter = std::make_unique<HorizontalLevelMeterComp> (device.getLevelMeasurer(), TRANS ("Current input level"), stereo, false);
    meteredDevice = &device;
    // Clicks on the meter must reach the block, or pressing there would neither select the device
    // nor open the menu.
    levelMeter->setInterceptsMouseClicks (false, false);
    // Added hidden and without bounds: the caller has to run resized() afterwards, which places
    // the meter and decides whether there is room to show it.
    addChildComponent (*levelMeter);
    lookAndFeelChanged();
}

void InputDeviceComponent::update()
{
    // Kept for the comparison at the end, so that a changed selection repaints even when name and
    // device stayed the same.
    const bool wasSelected = isSelected;

    if (auto* instance = getInputInstance())
    {
        auto& device = instance->getInputDevice();
        auto text = device.getAlias();

        if (device.getDeviceType() == InputDevice::trackWaveDevice)
            text << " (A)";
        else if (device.getDeviceType() == InputDevice::trackMidiDevice)
            text << " (M)";

        // The name alone is not enough: another device may carry the same one, and the meter would
        // go on showing the old device's level. The weak reference turns null when its device is
        // deleted, which also counts as a difference.
        if (text != getName() || levelMeter == nullptr || meteredDevice.get() != &device)
        {
            setName (text);
            repaint();
            makeMeter (device);
            // Needed even though the size is unchanged, because it places the new meter and
            // derives displayText from the name just set.
            resized();
        }

        recordButton->setVisible (true);
        // A notification would arrive in buttonClicked and flip the very arm state that is being
        // shown here.
        recordButton->setToggleState (instance->isRecordingEnabled(), juce::dontSendNotification);
        isSelected = selectionManager.isSelected (&device);
    }
    else
    {
        recordButton->setVisible (false);
        levelMeter = nullptr;

        if (getName().isNotEmpty())
        {
            // The empty name is what makes resized() clear displayText, so it has to be set before
            // that call.
            setName ({});
            repaint();
            resized();
        }

        isSelected = false;
    }

    if (isSelected != wasSelected)
        repaint();
}

void InputDeviceComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto now = isDeviceSelected();

    // The selection is compared here first; update() then finds the flag already current and
    // repaints only for other differences.
    if (now != isSelected)
    {
        isSelected = now;
        repaint();
    }

    update();
}

void InputDeviceComponent::lookAndFeelChanged()
{
    // The meter has its own text colour, which paint() reads back for the meter's background, so
    // both follow a change of scheme together.
    if (levelMeter != nullptr)
        levelMeter->setColour (juce::Label::textColourId, textColour.contrasting (1.0f).withAlpha (1.0f));
}

//==============================================================================
void InputDeviceComponent::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    // A tag pointing right: the upper and lower edges end at 87% of the width and slant to a tip
    // at half height. A block 100 wide turns at x 87 and has its tip at 98.5, so the button is
    // told an arrow depth of 11.5.
    outline.clear();
    outline.startNewSubPath (1.5f, 1.5f);
    outline.lineTo (0.87f * w, 1.5f);
    outline.lineTo (w - 1.5f, 0.5f * h);
    outline.lineTo (0.87f * w, h - 1.5f);
    outline.lineTo (1.5f, h - 1.5f);
    outline.closeSubPath();
    outlineStroke.clear();
    juce::PathStrokeType (1.0f).createStrokedPath (outlineStroke, outline);

    recordButton->setArrowDepth ((w - 1.5f) - 0.87f * w);

    // The order matters: removeFromRight cuts the button's strip off first, so that text and meter
    // share only what is left of it.
    auto area = getLocalBounds();
    recordButton->setBounds (area.removeFromRight (juce::jmax (14, juce::roundToInt (0.3 * getWidth()))));
    area.reduce (2, 2);

    meterBackground.clear();
    textArea.clear();
    textAreaStroke.clear();

    if (levelMeter != nullptr)
    {
        levelMeter->setVisible (area.getWidth() > 10);

        // Higher blocks give their upper half to the text. At height 22 the area is 18 high, 9 go
        // to the text, and the meter ends up at y 13 with 5 pixels of height. At height 19 the
        // area is 15, is not divided, and the meter starts at y 4.
        if (area.getHeight() > 15)
            area.removeFromTop (area.getHeight() / 2);

        meterBackground.addRoundedRectangle (area.toFloat().reduced (1.0f), 2.0f);
        levelMeter->setBounds (area.reduced (2));

        // The frame runs from top right round the left side to bottom right and is left open
        // towards the arm button, so its stroke draws no line between the two.
        auto left = getLocalBounds().reduced (1).withRight (recordButton->getX() - 1).toFloat();
        juce::Path open;
        open.startNewSubPath (left.getTopRight());
        open.lineTo (left.getTopLeft());
        open.lineTo (left.getBottomLeft());
        open.lineTo (left.getBottomRight());

        textArea = FervalineLookAndFeel::renderLowDetail ? open : open.createPathWithRoundedCorners (2.0f);
        juce::PathStrokeType (1.0f).createStrokedPath (textAreaStroke, textArea);
    }

    // Comes last because the choice between name and digits depends on where the button was just
    // placed.
    displayText = getDisplayTextFor (getName(), recordButton->getX());
}

void InputDeviceComponent::paint (juce::Graphics& g)
{
    // The meter stands for the input: with one the text area is drawn raised, without one the
    // whole tag is drawn sunken.
    if (levelMeter != nullptr)
    {
        if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
            lookAndFeel->drawRaisedShape (g, textArea, textAreaStroke, glow);

        g.setColour (levelMeter->findColour (juce::Label::textColourId).withAlpha (0.08f));
        g.fillPath (meterBackground);
    }
    else
    {
        if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
            lookAndFeel->drawSunkenShape (g, outline, outlineStroke, containerBackground.withAlpha (0.3f));
        else
        {
            g.setColour (containerBackground.withAlpha (0.3f));
            g.fillPath (outline);
        }
    }

    // The argument includes the children, so the glow stays while the mouse is on the arm button.
    if (isMouseOver (true))
    {
        g.setColour (glow.withAlpha (0.2f));
        g.fillPath (outline);
    }

    // The text gets the height above a visible meter, or nearly the whole block otherwise. Below
    // 11 pixels it is left out, as with a meter at y 4 in a block 19 high.
    const int a = levelMeter != nullptr && levelMeter->isVisible() ? levelMeter->getY() : getHeight() - 1;

    if (a >= 11)
    {
        // What drawFittedText draws, laid out only when the text, its area or its size changed.
        const juce::Rectangle<int> area (2, 3, recordButton->getX() - 3, a - 4);
        // For a meter at y 13 the text area is 9 high, which gives a font of 8.1; the size stops
        // growing at 11.
        const auto fontHeight = juce::jmin (11.0f, (float) (a - 4) * 0.9f);

        // The colour is not part of the comparison because it is set at drawing time, so a new
        // scheme needs no new layout.
        if (displayText != textGlyphsText || area != textGlyphsArea || fontHeight != textGlyphsFontHeight)
        {
            textGlyphsText = displayText;
            textGlyphsArea = area;
            textGlyphsFontHeight = fontHeight;
            textGlyphs.clear();

            // The compared values are stored even for an empty text, so nothing is retried on the
            // next paint. The line limit is one for every 10 pixels of height and at least one: 24
            // pixels allow two lines.
            if (displayText.isNotEmpty() && ! area.isEmpty())
                textGlyphs.addFittedText (juce::Font (fontHeight), displayText, (float) area.getX(), (float) area.getY(),
                                          (float) area.getWidth(), (float) area.getHeight(), juce::Justification::centred,
                                          juce::jmax (1, (a - 4) / 10), 0.9f);
        }

        if (g.clipRegionIntersects (area))
        {
            g.setColour (textColour);
            textGlyphs.draw (g);
        }
    }
}

void InputDeviceComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children, since the arm button covers the tip of the outline and would hide
    // part of the frame.
    if (isSelected)
    {
        g.setColour (red);
        g.strokePath (outline, juce::PathStrokeType (2.0f));
    }

    if (dragOver)
    {
        auto b = getLocalBounds().toFloat();
        auto highlight = glow;

        if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
            highlight = lookAndFeel->getHighlightColour (true, true);

        // A radial gradient, strongest in the centre and gone at the distance of the corner.
        g.setGradientFill (juce::ColourGradient (highlight.withAlpha (0.7f), b.getCentre(),
                                                 highlight.withAlpha (0.0f), b.getTopLeft(), true));
        g.fillPath (outline);
    }
}

juce::String InputDeviceComponent::getTooltip()
{
    return TRANS ("Shows the input device for this track - click to select the device or change it") + "$pertrackinput$";
}

//==============================================================================
void InputDeviceComponent::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    suppressMenu = false;

    if (auto* instance = getInputInstance())
    {
        // Has to be asked before selectOnly, after which the device counts as selected either way
        // and the first click could no longer be told from the second.
        const bool wasSelected = selectionManager.isSelected (&instance->getInputDevice());
        selectionManager.selectOnly (&instance->getInputDevice());

        // A left press stops here and leaves the menu to mouseUp, because it may still turn into a
        // drag. A right press and a press on an empty slot go on to open the menu at once.
        if (! e.mods.isRightButtonDown())
        {
            if (! wasSelected)
                suppressMenu = true;   // the first click only selects

            return;
        }
    }

    showInputMenu();
}

void InputDeviceComponent::mouseDrag (const juce::MouseEvent& e)
{
    // An empty slot has nothing to move. A distance of 4 pixels is still a click, 5 starts the
    // drag, and dragStarted keeps later movements from starting another.
    if (dragStarted || e.getDistanceFromDragStart() < dragThreshold || getInputInstance() == nullptr)
        return;

    dragStarted = suppressMenu = true;

    // The block itself is passed as the source, and itemDropped of the receiving block finds the
    // input through it.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        container->startDragging (moveInputDescription, this);
}

void InputDeviceComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && ! suppressMenu)
        showInputMenu();

    // Cleared after the test, so that a suppressed menu is suppressed for this one click only.
    dragStarted = suppressMenu = false;
}

//==============================================================================
void InputDeviceComponent::buttonClicked (juce::Button*)
{
    auto* instance = getInputInstance();

    if (instance == nullptr)
        return;

    // The direction comes from the instance and not from the button's toggle state, which is
    // merely a display and may be out of date.
    const bool arm = ! instance->isRecordingEnabled();

    // The instance writes the Edit's input state, rebuilds on a change of live play and joins a
    // running recording when armed; a recording instance only stops its take.
    instance->setRecordingEnabled (arm, ! instance->isRecording());

    if (auto* window = StripWindow::findFor (this))
        window->requestInputDisplayUpdate();

    update();
}

//==============================================================================
MenuModel InputDeviceComponent::createInputMenu()
{
    MenuModel m;
    auto* current = getInputInstance();
    auto* track = getTrack();

    // Low blocks, up to 20 pixels, repeat the arm button as a ticked menu entry.
    if (getHeight() <= 20 && current != nullptr)
    {
        m.addItem (recordID, TRANS ("Record"), true, current->isRecordingEnabled());
        m.addSeparator();
    }

    m.addItem (noInputID, "<" + TRANS ("No input") + ">", true, current == nullptr);
    m.addSeparator();

    MenuModel audioTracks, midiTracks;
    auto all = collectAudioTracks (edit);

    for (int i = 0; i < all.size(); ++i)
    {
        // The block's own track is left out, but the numbers still follow the full list, which
        // chooseTrackOutput indexes again. With three tracks and this block on the second, the
        // entries are "1." and "3." with the ids 5000 and 5002, or 6000 and 6002 for MIDI.
        if (all.getUnchecked (i) == track)
            continue;

        auto text = juce::String (i + 1) + ". " + all.getUnchecked (i)->getName();
        audioTracks.addItem (audioTrackBase + i + 1, text);
        midiTracks.addItem (midiTrackBase + i + 1, text);
    }

    // Filled in step with the ids below: entry n of the menu is menuDevices[n - 1]. Anything that
    // adds a device entry must add to both.
    menuDevices.clear();
    bool tracksAdded = false;
    int id = 1;

    for (auto* instance : getMachineInputs())
    {
        auto& device = instance->getInputDevice();

        // The submenu of audio tracks is placed ahead of the first MIDI device; if there is none,
        // it follows the last device below.
        if (device.isMidi() && ! tracksAdded)
        {
            m.addSubMenu (TRANS ("Audio Tracks"), audioTracks);
            m.addSeparator();
            tracksAdded = true;
        }

        menuDevices.add (&device);
        m.addItem (id++, device.getAlias(), true, instance == current);
    }

    if (! tracksAdded)
    {
        m.addSubMenu (TRANS ("Audio Tracks"), audioTracks);
        m.addSeparator();
    }

    m.addSubMenu (TRANS ("MIDI Tracks"), midiTracks);
    m.addSeparator();

    MenuModel counts;

    for (int n = 1; n <= AudioTrack::maxNumInputSlots; ++n)
        counts.addItem (numInputsBase + n, juce::String (n), true, track != nullptr && track->getMaxNumOfInputs() == n);

    m.addSubMenu (TRANS ("Number of inputs"), counts);
    m.addSeparator();
    m.addItem (assignAllID, TRANS ("Assign all inputs to consecutive tracks"));

    auto armAllText = TRANS ("Enable/Disable all devices for recording");

    if (auto* commands = FervalineCommandManager::getInstance())
    {
        auto keys = commands->getShortcutText (BuiltInCommandTable::IDs::armOrDisarmAllInputs);

        if (keys.isNotEmpty())
            armAllText << "  " << keys;
    }

    m.addItem (armAllID, armAllText);
    return m;
}

void InputDeviceComponent::showInputMenu()
{
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        if (container->isDragAndDropActive())
            return;

    // For a right press or an empty slot the mouse button is still down here, and its release must
    // not open a second menu.
    suppressMenu = true;
    auto menu = createInputMenu();

    // Shown once the click is over, attached to this block; the block may be gone by the answer.
    juce::Component::SafePointer<InputDeviceComponent> self (this);

    juce::MessageManager::callAsync ([self, menu]
    {
        if (self == nullptr)
            return;

        // runMenu returns only with the answer, so the block can be deleted while the menu is
        // open. That is why self is tested again afterwards.
        const auto result = ApplicationServices::get().runMenu (menu);

        if (self != nullptr)
            self->handleMenuResult (result);
    });
}

//==============================================================================
void InputDeviceComponent::handleMenuResult (int result)
{
    suppressMenu = true;
    auto* track = getTrack();

    // 0 is a menu closed without a choice. The commands below need an audio track to act on.
    if (result == 0 || track == nullptr)
        return;

    if (result == recordID)
    {
        if (auto* instance = getInputInstance())
            instance->setRecordingEnabled (! instance->isRecordingEnabled(), true);

        update();
        return;
    }

    if (result == armAllID)
    {
        if (auto* commands = FervalineCommandManager::getInstance())
            commands->invokeCommand (BuiltInCommandTable::IDs::armOrDisarmAllInputs, false);

        return;
    }

    // 4003, for instance, asks for three inputs.
    if (result > numInputsBase && result < 5000)
    {
        track->setMaxNumOfInputs (result - numInputsBase);
        // This can delete the block when its slot is no longer within the new number, so nothing
        // of it may be touched afterwards.
        trackComponent.updateInputDeviceComponents();
        return;
    }

    if (result == assignAllID)
    {
        assignAllInputsToConsecutiveTracks();
        return;
    }

    if (result > audioTrackBase && result < 7000)
    {
        // 6002 is above 5999 and therefore MIDI, with the index 6002 - 5999 - 1 = 2; 5002 gives
        // the same index for audio.
        const bool midi = result > midiTrackBase;
        chooseTrackOutput (result - (midi ? midiTrackBase : audioTrackBase) - 1, midi);
        return;
    }

    // A device of the machine, by the menu's own list (1000, "no input", chooses none).
    InputDeviceInstance* choice = nullptr;

    // Lets a choice be carried out without a menu having been built, by listing the devices in the
    // order createInputMenu uses.
    if (menuDevices.isEmpty())
        for (auto* instance : getMachineInputs())
            menuDevices.add (&instance->getInputDevice());

    if (result >= 1 && result <= menuDevices.size())
    {
        // A deleted device reads as null here. The return below keeps that apart from "no input",
        // which also leaves choice null but is meant to empty the slot.
        if (auto* device = menuDevices[result - 1].get())
            choice = edit.getCurrentInstanceForInputDevice (device);

        if (choice == nullptr)
            return;   // the device went while the menu was open
    }
    else if (result != noInputID)
    {
        return;
    }

    chooseInput (choice);
}

void InputDeviceComponent::chooseInput (InputDeviceInstance* choice)
{
    auto* current = getInputInstance();

    // Choosing the present input again must not remove and reassign it, nor cause a new graph.
    if (choice == current)
        return;

    // Tested before anything is removed, so that a refused choice leaves the slot's old input in
    // place.
    if (choice != nullptr && ! canAssignInput (*choice))
        return;

    if (current != nullptr)
    {
        // The device is about to leave this slot, and the selection should not stay on something
        // the block no longer shows.
        if (isSelected)
            selectionManager.deselectAll();

        current->removeFromAllTracks();
    }

    if (choice != nullptr)
    {
        choice->setTargetTrack (getTrack(), slotIndex);
        selectionManager.selectOnly (&choice->getInputDevice());
    }

    inputsChanged();
}

void InputDeviceComponent::chooseTrackOutput (int trackIndex, bool midi)
{
    // An index outside the list gives null, which ends the call.
    auto* source = collectAudioTracks (edit)[trackIndex];

    if (source == nullptr)
        return;

    InputDevice& device = midi ? static_cast<InputDevice&> (source->getMidiInputDevice())
                               : static_cast<InputDevice&> (source->getWaveInputDevice());

    // Enabling the device rebuilds the context's instances: each input's arm flag is noted by
    // device name first and put back afterwards, so that the choice changes no other input.
    std::map<juce::String, bool> armedBefore;

    // Names are used as keys because the instances themselves may not survive the rebuild.
    for (auto* instance : edit.getAllInputDevices())
        armedBefore[instance->getInputDevice().getName()] = instance->isRecordingEnabled();

    device.setEnabled (true);
    auto* choice = edit.getCurrentInstanceForInputDevice (&device);

    // If enabling did not yield an instance, the device list is rebuilt by hand. The scope object
    // sits in braces of its own so that its destructor has run before the instance is looked up
    // again.
    if (choice == nullptr)
        if (auto* context = edit.getCurrentPlaybackContext())
        {
            { EditPlaybackContext::DeviceListReleaseScope rebuild (*context, true); }
            choice = edit.getCurrentInstanceForInputDevice (&device);
        }

    if (choice != nullptr)
        chooseInput (choice);

    // The list is fetched anew, as the earlier pointers may be stale. A device missing from the
    // map was not there before and counts as not armed, so a track output enabled just now starts
    // disarmed.
    for (auto* instance : edit.getAllInputDevices())
    {
        auto found = armedBefore.find (instance->getInputDevice().getName());
        const bool wanted = found != armedBefore.end() && found->second;

        if (instance->isRecordingEnabled() == wanted)
            continue;

        const bool wasRecording = instance->isRecording();

        // A running take is ended before its arm flag changes.
        if (wasRecording)
            instance->stopRecording();

        instance->setRecordingEnabled (wanted, false);

        // An input that gets its flag back without having been recording is brought into a
        // recording by this call, since setRecordingEnabled was told false.
        if (! wasRecording && wanted)
            instance->prepareAndPunchRecord();
    }

    // Repeated although chooseInput may have done it, because the arm flags were changed since; it
    // also covers a choice that was refused.
    inputsChanged();
}

void InputDeviceComponent::assignAllInputsToConsecutiveTracks()
{
    auto tracks = collectAudioTracks (edit);
    // Counting starts at this block's own track and not at the first. The result is -1 when the
    // row has no audio track.
    auto next = tracks.indexOf (getTrack());

    if (next < 0)
        return;

    int handled = 0;

    for (auto* instance : edit.getAllInputDevices())
    {
        auto& device = instance->getInputDevice();

        if (device.isMidi())
            continue;

        // With four tracks and this block on the third, the first two audio inputs go to tracks 3
        // and 4; beyond the end the list gives null, and a third input loses its target. MIDI
        // inputs keep theirs.
        if (auto* target = tracks[next])
        {
            // A track's output never becomes the input of a track it already feeds.
            if (wouldFeedItself (device, *target))
                continue;

            // next moves on only after an assignment, so an input passed over for feeding itself
            // leaves the track free for the following one.
            instance->setTargetTrack (target, 0);
            ++next;
        }
        else
        {
            instance->setTargetTrack (nullptr, 0);
        }

        // Inputs that lost their target count too, as that change also has to be saved.
        ++handled;
    }

    if (handled > 0)
        inputsChanged();
}

void InputDeviceComponent::inputsChanged()
{
    // Called once the targets are set, so that the saved state and the new graph both describe the
    // new assignment. Only this block is refreshed here; others are up to the caller.
    edit.writeInputDevicesToState();
    edit.requestGraphRebuild();
    update();
}

//==============================================================================
bool InputDeviceComponent::wouldFeedItself (const InputDevice& device, const AudioTrack& target)
{
    auto* source = findTrackOffering (target.edit, device);

    // A machine's device has no source track and cannot form a loop.
    if (source == nullptr)
        return false;

    // Beyond a track's own output, this catches the indirect case: if track 1 plays into track 2,
    // then track 2's output as the input of track 1 would run in a circle.
    return source == &target || target.getOutput().feedsInto (source);
}

bool InputDeviceComponent::canAssignInput (InputDeviceInstance& instance)
{
    auto* track = getTrack();

    // Without an audio track there is nothing that could loop, so the answer is true and no
    // message appears.
    if (track == nullptr || ! wouldFeedItself (instance.getInputDevice(), *track))
        return true;

    ApplicationServices::get().showWarningMessage (TRANS ("Can't add input!"),
                                                   TRANS ("You can't add a track's output to its own input!"));
    return false;
}

//==============================================================================
bool InputDeviceComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == moveInputDescription
        || isPresetDragOfKind (details.description, PresetKind::inputs);
}

void InputDeviceComponent::itemDragEnter (const SourceDetails& details)
{
    // A block is a valid target for its own drag but does not light up. As dragOver stays false,
    // itemDropped then ignores the drop.
    if (details.sourceComponent.get() == this && details.description.toString() == moveInputDescription)
        return;

    dragOver = true;
    repaint();
}

void InputDeviceComponent::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void InputDeviceComponent::itemDropped (const SourceDetails& details)
{
    if (! dragOver)
        return;

    if (auto* other = dynamic_cast<InputDeviceComponent*> (details.sourceComponent.get()))
    {
        // A refused move changes neither block. Otherwise the source is updated by hand, because
        // inputsChanged refreshes only the receiving one.
        if (auto* instance = other->getInputInstance(); instance != nullptr && canAssignInput (*instance))
        {
            instance->setTargetTrack (getTrack(), slotIndex);
            other->update();
            selectionManager.selectOnly (&instance->getInputDevice());
            inputsChanged();
        }
    }
    else if (auto preset = getPresetFromDrag (details.description); preset.isValid())
    {
        juce::Component::SafePointer<InputDeviceComponent> self (this);
        dropInputsPreset (preset.getChild (0));

        if (self == nullptr)
            return;   // the preset took this block's slot away
    }

    dragOver = false;
    repaint();
}

void InputDeviceComponent::dropInputsPreset (const juce::ValueTree& inputs)
{
    auto* track = getTrack();

    if (track == nullptr || ! inputs.hasType (IDs::INPUTS))
        return;

    // A preset holds at most as many entries as a track has slots; further ones are ignored.
    const int count = juce::jmin (inputs.getNumChildren(), AudioTrack::maxNumInputSlots);
    int start = slotIndex;

    // Several entries describe a whole track, so they set its number of slots and fill them from
    // 0. A single entry goes into the slot it was dropped on: on slot 2 it fills slot 2, while
    // three entries fill 0, 1 and 2.
    if (count > 1)
    {
        track->setMaxNumOfInputs (count);
        start = 0;
    }

    bool assigned = false;
    auto instances = edit.getAllInputDevices();

    for (int i = 0; i < count && start + i < AudioTrack::maxNumInputSlots; ++i)
    {
        const auto name = inputs.getChild (i).getProperty (IDs::name).toString();

        // An entry without a name is skipped but keeps its place, so the next one still goes to
        // its own slot.
        if (name.isEmpty())
            continue;

        for (auto* instance : instances)
        {
            auto& device = instance->getInputDevice();

            // Either the device's name or its alias may match. An input that would feed itself is
            // passed over without the message that canAssignInput shows.
            if ((device.getName() == name || device.getAlias() == name) && ! wouldFeedItself (device, *track))
            {
                instance->setTargetTrack (track, start + i);
                assigned = true;
            }
        }
    }

    if (assigned)
    {
        // Does the saving part of inputsChanged here and leaves the display to the row below,
        // since the block may not live long enough to update itself.
        edit.writeInputDevicesToState();
        edit.requestGraphRebuild();
    }

    // Last: a preset with fewer slots than this block's index deletes this block.
    auto& row = trackComponent;

    // From here on only locals are used: row, count and assigned stay valid even when this call
    // deletes the block, while its members would not.
    if (count > 1)
        row.updateInputDeviceComponents();

    if (assigned)
        row.refreshInputDisplays();
}

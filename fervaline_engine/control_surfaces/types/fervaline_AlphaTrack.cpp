/*
 * Drives a surface with one motor fader, three encoders, a touch strip and a two-line display, all
 * working on the track at currentChannel. Input runs from acceptMidiMessage to the handle methods,
 * which change parameters or the shared state: mode, page, flipIndex and shiftHeld. Host
 * notifications store what they bring and switch lights. Both sides ask for an asynchronous
 * update, which composes the whole display anew and sends it only if it differs from the last one
 * sent. A parameter that is touched or moved takes over the display until its timer runs out.
 */
#include "fervaline_AlphaTrack.h"
#include "fervaline_FrontierProtocol.h"
#include "../fervaline_ExternalControllerManager.h"
#include "../fervaline_SurfaceText.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tracks/fervaline_AudioTrack.h"
#include "../../model/tracks/fervaline_FolderTrack.h"
#include "../../plugins/fervaline_AudioFilterComponent.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../plugins/fervaline_AuxSendFilter.h"
#include "../../plugins/fervaline_EqualiserFilter.h"
#include "../../plugins/fervaline_VcaFilter.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_EditCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>

namespace fervaline_engine
{

namespace
{
    constexpr auto product = FrontierProtocol::alphaTrackProduct;

    // Note numbers of the buttons and touch sensors, compared in handlePress and handleRelease.
    // Function keys, encoder pushes and encoder touches are unbroken ranges, and the offset from
    // the first note gives the index: 0x38 - 0x36 is function key index 2.
    enum Button
    {
        rewind = 0x5b, fastForward = 0x5c, stopButton = 0x5d, playButton = 0x5e, recordButton = 0x5f,
        recordArm = 0x00, solo = 0x08, mute = 0x10, loop = 0x56, trackLeft = 0x57, trackRight = 0x58,
        panButton = 0x2a, sendsButton = 0x29, equaliserButton = 0x2c, pluginButton = 0x2b, automationButton = 0x4a,
        flip = 0x32, shift = 0x46, firstFunctionKey = 0x36, lastFunctionKey = 0x39, footswitch = 0x67,
        firstEncoderPush = 0x20, lastEncoderPush = 0x22, firstEncoderTouch = 0x78, lastEncoderTouch = 0x7a,
        faderTouch = 0x68, stripTouch = 0x74, stripTouchToo = 0x7b
    };

    // The lights that start-up and shut-down switch off, in this order.
    constexpr int allLights[] = { 0x5f, 0x46, 0x57, 0x58, 0x56, 0x32, 0x10, 0x36, 0x37, 0x38, 0x39,
                                  0x08, 0x2a, 0x29, 0x2c, 0x2b, 0x4a, 0x4e, 0x4b, 0x00, 0x73 };

    constexpr int equaliserPages = 9;       // pages 0, 3, 6, 9: the four bands

    // The light of the button that selects a mode. The plug-in choice and plug-in parameter modes
    // both reach the default and share one light.
    int modeLight (int mode) noexcept
    {
        switch (mode)
        {
            case AlphaTrackControlSurface::panMode:         return 0x2a;
            case AlphaTrackControlSurface::sendsMode:       return 0x29;
            case AlphaTrackControlSurface::equaliserMode:   return 0x2c;
            case AlphaTrackControlSurface::automationMode:  return 0x4a;
            default:                                        return 0x2b;
        }
    }

    std::string spaces (int n)      { return std::string ((size_t) n, ' '); }

    /** Writes the text (as device characters) at the position, at most width of them. */
    void put (std::string& display, int position, const juce::String& text, int width)
    {
        const auto characters = SurfaceText::toDeviceText (text);

        // A text shorter than width leaves the cells after it as they were, so callers start from
        // a display of blanks.
        for (int i = 0; i < width && i < (int) characters.size() && position + i < (int) display.size(); ++i)
            display[(size_t) (position + i)] = characters[(size_t) i];
    }

    // Prefers the label the parameter has for its current value and falls back on the value as
    // text when that label is empty.
    juce::String valueTextOf (const AutomatableParameter& p)
    {
        auto label = p.getLabelForValue (p.getCurrentValue());
        return label.isNotEmpty() ? label : p.getCurrentValueAsString();
    }

    // The place of the value in its range, as 0 to 1: 5 in a range of 0 to 20 gives 0.25. An empty
    // range gives 0 instead of a division by zero.
    float normalisedValueOf (const AutomatableParameter& p)
    {
        const auto length = p.valueRange.getLength();
        return length > 0.0f ? (p.getCurrentValue() - p.valueRange.getStart()) / length : 0.0f;
    }

    // Takes null, because callers pass the result of getChannelEqualiser unchecked.
    void refreshHighlight (AudioFilter* plugin)
    {
        if (plugin != nullptr)
            AudioFilterComponent::updateColoursOf (plugin);
    }

    // Three items a page, at positions 0, 6 and 12; the third is a character narrower.
    constexpr int itemPositions[] = { 0, 6, 12 };
    constexpr int itemWidths[] = { 5, 5, 4 };
}

// The '=' fill differs from the blanks composeDisplay starts with, so the first update is sent
// even when there is no track to show.
AlphaTrackControlSurface::AlphaTrackControlSurface (ExternalControllerManager& m)
    : QuietControlSurface (m), lastDisplay ((size_t) displayLength, '=')
{
    deviceDescription = "Frontier Design Group AlphaTrack";
    needsMidiInput = true;
    needsMidiBackChannel = true;
    // With a single channel, the handlers below give the base class channel 0. The absolute
    // channel is in currentChannel and is used for lookups through the manager.
    numFaderChannels = 1;
    trackNameWidth = 32;
    followsTrackSelection = true;
}

// Both the timer and the pending update call back into members of this object, so they are ended
// before those members go.
AlphaTrackControlSurface::~AlphaTrackControlSurface()
{
    stopTimer (currentParameterTimer);
    cancelPendingUpdate();
}

// Key codes for the eight function keys, shifted ones included. Indexes 0 to 6 give 0x123003 to
// 0x123009, but 7 gives 0x123010, so the codes are not one unbroken run. Shift adds 4 to the
// index: the third key with shift is 2 + 4 = 6, code 0x123009.
int AlphaTrackControlSurface::getFunctionKeyCode (int index) noexcept
{
    return index == 7 ? 0x123010 : 0x123003 + juce::jlimit (0, 6, index);
}

// Turns a fader position into decibel text with 20 * ln (position) + 6. Position 1 gives "+6.0"
// and 0.5 gives "-7.9"; positions below about 0.0061 fall under -96 dB and give "-INF".
juce::String AlphaTrackControlSurface::formatLevel (float position)
{
    const double db = position > 0.0f ? 20.0 * std::log ((double) position) + 6.0 : -1000.0;

    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // here.
    if (! (position > 0.0f) || db < -96.0)
        return "-INF";

    char text[32];
    // The upper bound keeps an infinite position from printing as "inf" and the text well inside
    // the buffer.
    std::snprintf (text, sizeof (text), "%+.1f", juce::jmin (db, 9999.0));
    return text;
}

// Scales 0 to 1 onto the motor's 1024 steps, so 0.5 becomes 511.5 and is rounded to 512. A
// position that is not finite gives 0, since converting it to int would be undefined.
int AlphaTrackControlSurface::toMotorPosition (float position) noexcept
{
    if (! std::isfinite (position))
        return 0;

    return juce::jlimit (0, 1023, (int) std::nearbyint ((double) position * 1023.0));
}

//==============================================================================
void AlphaTrackControlSurface::send (const std::vector<juce::uint8>& bytes)
{
    sendMidiBytes (bytes.data(), (int) bytes.size());
}

void AlphaTrackControlSurface::sendLight (int note, bool on)
{
    send (FrontierProtocol::light (note, on));
}

void AlphaTrackControlSurface::blankDisplayAndLights()
{
    send (FrontierProtocol::displayText (product, 0, spaces (lineLength)));
    send (FrontierProtocol::displayText (product, lineLength, spaces (lineLength)));

    // What the unit shows from now on is not known: the next update sends everything.
    lastDisplay.assign ((size_t) displayLength, '=');
    // -1 lies outside 0 to 1023, so the next moveMotorFader cannot match it and has to send.
    lastFaderPosition = -1;

    for (auto note : allLights)
        sendLight (note, false);
}

// The answer to the identity request arrives in acceptMidiMessage, where the first one selects pan
// mode and so lights the first mode button.
void AlphaTrackControlSurface::initialiseDevice (bool)
{
    send (FrontierProtocol::nativeMode (product));
    send (FrontierProtocol::identityRequest());
    blankDisplayAndLights();
}

void AlphaTrackControlSurface::shutDownDevice()
{
    // Cancelled first, or an update still waiting could write text over the display blanked below.
    cancelPendingUpdate();
    blankDisplayAndLights();
}

//==============================================================================
Track* AlphaTrackControlSurface::getChannelTrack() const
{
    // Looked up again on each call instead of being kept, so a track that is deleted or moves to
    // another channel leaves no stale pointer here.
    return getEdit() != nullptr ? manager.findTrackOnChannel (currentChannel) : nullptr;
}

AudioTrack* AlphaTrackControlSurface::getChannelAudioTrack() const
{
    // Null for a folder track as well, which therefore has no pan, equaliser or track volume in
    // the methods below.
    return dynamic_cast<AudioTrack*> (getChannelTrack());
}

EqualiserFilter* AlphaTrackControlSurface::getChannelEqualiser() const
{
    auto* audio = getChannelAudioTrack();
    return audio != nullptr ? audio->getEqualiserFilter() : nullptr;
}

juce::Array<AudioFilter*> AlphaTrackControlSurface::getChannelPlugins() const
{
    auto* track = getChannelTrack();
    // Asked of the track itself, so the plug-ins of a folder track can be chosen too.
    return track != nullptr ? track->getPluginList().getFilters() : juce::Array<AudioFilter*>();
}

juce::Array<AuxSendFilter*> AlphaTrackControlSurface::getAuxSends() const
{
    juce::Array<AuxSendFilter*> sends;

    for (auto* p : getChannelPlugins())
        if (auto* send = dynamic_cast<AuxSendFilter*> (p))
            sends.add (send);

    return sends;
}

// The one mapping from an encoder (1 to 3) to a parameter, used for turning, touching, flipping
// and the arrow on the display. In plug-in choice and automation modes it gives null, because
// there the encoders act through their pushes.
AutomatableParameter* AlphaTrackControlSurface::getEncoderParameter (int encoder) const
{
    if (getChannelTrack() == nullptr || encoder < 1 || encoder > 3)
        return nullptr;

    switch (mode)
    {
        case panMode:
            if (auto* audio = getChannelAudioTrack(); audio != nullptr && encoder == 1)
                if (auto* vp = audio->getVolumeAndPanFilter())
                    return vp->getPanParameter();

            return nullptr;

        case sendsMode:
            // juce::Array returns null for an index past its end, so with one send encoders 2 and
            // 3 have no parameter.
            if (auto* send = getAuxSends()[encoder - 1])
                return send->getAutomatableParameter (0);

            return nullptr;

        case equaliserMode:
            // page is the index of the first parameter shown: on page 3, encoder 2 gives parameter
            // 3 + 2 - 1 = 4.
            if (auto* eq = getChannelEqualiser())
                return eq->getAutomatableParameter (page + encoder - 1);

            return nullptr;

        case pluginParametersMode:
            return chosenPlugin != nullptr ? chosenPlugin->getAutomatableParameter (page + encoder - 1) : nullptr;

        default:
            return nullptr;
    }
}

// What the fader moves when it is not flipped: the volume of an audio track, or the VCA volume of
// a folder track that has one.
AutomatableParameter* AlphaTrackControlSurface::getLevelParameter() const
{
    auto* track = getChannelTrack();

    if (auto* audio = dynamic_cast<AudioTrack*> (track))
        if (auto* vp = audio->getVolumeAndPanFilter())
            return vp->getVolumeParameter();

    if (auto* folder = dynamic_cast<FolderTrack*> (track))
        if (auto* vca = folder->getVcaFilter())
            return vca->getVolumeParameter();

    return nullptr;
}

AutomatableParameter* AlphaTrackControlSurface::getFaderParameter() const
{
    // flipIndex is 0 while the fader drives the level, or 1 to 3 for the encoder whose parameter
    // it has taken over.
    return flipIndex > 0 ? getEncoderParameter (flipIndex) : getLevelParameter();
}

AutomatableParameter* AlphaTrackControlSurface::getShownParameter() const
{
    // A parameter whose plug-in has let it go must not be touched any more.
    return currentParameter != nullptr && currentParameter->hasOwner() ? currentParameter.get() : nullptr;
}

//==============================================================================
void AlphaTrackControlSurface::makeCurrent (AutomatableParameter* p)
{
    // An encoder without a parameter leaves the earlier one current and its timer running.
    if (p == nullptr)
        return;

    // workingValue is read from the parameter only when another one becomes current. For the same
    // one it is kept, so that small encoder steps add up here even if the parameter itself rounds
    // them.
    if (p != currentParameter.get())
    {
        currentParameter = p;
        workingValue = normalisedValueOf (*p);
        triggerAsyncUpdate();
    }

    // Restarted for the same parameter too, so the display stays with it for as long as it is
    // being moved.
    startTimer (currentParameterTimer, currentParameterMs);
}

void AlphaTrackControlSurface::dropCurrentParameter()
{
    stopTimer (currentParameterTimer);

    // The display is redrawn only if a parameter was really current; switchMode calls this without
    // checking.
    if (currentParameter != nullptr)
    {
        currentParameter = nullptr;
        triggerAsyncUpdate();
    }
}

void AlphaTrackControlSurface::timerCallback (int timerID)
{
    if (timerID == currentParameterTimer)
        dropCurrentParameter();
}

// Enters a mode, or turns its page when equaliser, plug-in choice or plug-in parameters is already
// on. Any other change starts at page 0. The old mode is kept in oldMode because the lights and
// the paging depend on both.
void AlphaTrackControlSurface::switchMode (int newMode)
{
    const int oldMode = mode;

    if (chosenPlugin != nullptr)
    {
        // The copy still names the plug-in after chosenPlugin is cleared. Clearing comes before
        // the refresh because isControllingPlugin compares with chosenPlugin.
        auto plugin = chosenPlugin;

        if (newMode != pluginParametersMode)
            chosenPlugin = nullptr;

        refreshHighlight (plugin.get());
    }

    dropCurrentParameter();
    // Off goes out before the new light's on. When both modes share a light, the other order would
    // leave it dark.
    sendLight (modeLight (oldMode), false);

    if (newMode == equaliserMode && oldMode == equaliserMode)
    {
        // The pages run 0, 3, 6, 9; the next would be 12 and wraps to 0.
        page += 3;

        if (page > equaliserPages)
            page = 0;
    }
    else if (newMode == pluginChoiceMode && oldMode == pluginChoiceMode)
    {
        // With 7 plug-ins the pages are 0, 3 and 6; 9 is past the end and wraps to 0.
        page += 3;

        if (page >= getChannelPlugins().size())
            page = 0;
    }
    else if (newMode == pluginParametersMode && oldMode == pluginParametersMode)
    {
        // A plug-in with 5 parameters has pages 0 and 3, the second with two items.
        page += 3;

        if (chosenPlugin == nullptr || page >= chosenPlugin->getNumAutomatableParameters())
            page = 0;
    }
    else
    {
        page = 0;
    }

    // Set before the highlights are asked: they ask isControllingPlugin.
    mode = newMode;

    // Refreshed on any mode switch, since leaving equaliser mode must take the highlight away just
    // as entering it sets it.
    if (auto* eq = getChannelEqualiser())
    {
        refreshHighlight (eq);

        if (newMode == equaliserMode)
            if (auto* sm = getSelectionManager())
                sm->selectOnly (eq);
    }

    sendLight (modeLight (mode), true);
    triggerAsyncUpdate();
}

// Opens the plug-in under a pushed encoder: on page 3, encoder 2 picks the plug-in at index 4. A
// push under an empty place changes nothing.
void AlphaTrackControlSurface::choosePlugin (int encoder)
{
    auto* plugin = getChannelPlugins()[page + encoder - 1];

    if (plugin == nullptr)
        return;

    chosenPlugin = plugin;
    dropCurrentParameter();
    // Uses mode while it is still the old one, so it has to come before the assignment below.
    sendLight (modeLight (mode), false);
    page = 0;
    // mode and chosenPlugin are both set before the refresh, because isControllingPlugin needs the
    // two together to recognise the plug-in.
    mode = pluginParametersMode;
    refreshHighlight (plugin);
    refreshHighlight (getChannelEqualiser());
    sendLight (modeLight (mode), true);
    triggerAsyncUpdate();

    if (auto* sm = getSelectionManager())
        sm->selectOnly (plugin);
}

// Sends the motor to the flipped encoder's parameter, or to the track level when not flipped or
// when that encoder has none. Nothing is sent while the target stays on the same motor step.
void AlphaTrackControlSurface::moveMotorFader()
{
    float value = faderLevel;

    if (flipIndex > 0)
        if (auto* p = getEncoderParameter (flipIndex))
            value = normalisedValueOf (*p);

    const int p = toMotorPosition (value);

    if (p != lastFaderPosition)
    {
        lastFaderPosition = p;
        send (FrontierProtocol::motorFader (p));
    }
}

//==============================================================================
void AlphaTrackControlSurface::moveFader (int channel, float position)
{
    if (channel == 0)
        faderLevel = position;

    // While flipped the level is only remembered in faderLevel; the motor belongs to the encoder's
    // parameter and returns to the level when flip ends.
    if (flipIndex == 0)
        moveMotorFader();

    triggerAsyncUpdate();
}

void AlphaTrackControlSurface::movePanPot (int channel, float pan)
{
    if (channel == 0)
        panPosition = pan;

    // The pan is stored in any mode, so it is up to date when pan mode is entered again.
    if (mode == panMode)
        triggerAsyncUpdate();
}

void AlphaTrackControlSurface::faderBankChanged (int newStartChannel, const juce::StringArray& trackNames)
{
    currentChannel = newStartChannel;
    // StringArray gives an empty string for a missing index, so an empty list of names can be
    // passed.
    trackName = FrontierProtocol::trackNameForDisplay (trackNames[0], newStartChannel);
    triggerAsyncUpdate();
}

// Bits 1 (solo) and 8 (mute) light steadily. Bits 2 and 16 light only in the bright phase, so
// repeated calls make them blink: flags 18 blinks both lights, flags 9 holds both on.
void AlphaTrackControlSurface::updateSoloAndMute (int, int flags, bool isBright)
{
    sendLight (soloLight, (flags & 1) != 0 || ((flags & 2) != 0 && isBright));
    sendLight (muteLight, (flags & 8) != 0 || ((flags & 16) != 0 && isBright));
}

void AlphaTrackControlSurface::soloCountChanged (bool anySoloTracks)     { sendLight (anySoloLight, anySoloTracks); }
void AlphaTrackControlSurface::recordStateChanged (bool isRecording)     { sendLight (recordLight, isRecording); }
void AlphaTrackControlSurface::trackRecordEnabled (int, bool isEnabled)  { sendLight (recordArmLight, isEnabled); }

void AlphaTrackControlSurface::automationReadModeChanged (bool isReading)
{
    automationReadOn = isReading;
    sendLight (readLight, isReading);

    if (mode == automationMode)
        triggerAsyncUpdate();
}

void AlphaTrackControlSurface::automationWriteModeChanged (bool isWriting)
{
    automationWriteOn = isWriting;
    sendLight (writeLight, isWriting);

    if (mode == automationMode)
        triggerAsyncUpdate();
}

// The loop button's light shows looping normally and punch while shift is held. Both states are
// stored whatever shift is, so updateMiscFeatures can swap them at once.
void AlphaTrackControlSurface::loopChanged (bool isLoopOn)
{
    loopOn = isLoopOn;

    if (! shiftHeld)
        sendLight (loopLight, loopOn);
}

void AlphaTrackControlSurface::punchInOutChanged (bool isOn)
{
    punchOn = isOn;

    if (shiftHeld)
        sendLight (loopLight, punchOn);
}

// Sets the two lights whose meaning depends on shift; it has to run after any change of shiftHeld,
// or of flipIndex between 0 and another value.
void AlphaTrackControlSurface::updateMiscFeatures()
{
    sendLight (flipLight, shiftHeld || flipIndex > 0);
    sendLight (loopLight, shiftHeld ? punchOn : loopOn);
}

// Tells the plug-in highlight whether the encoders work on this object. s is not null past the
// first check, so a track without an equaliser cannot match by comparing null with null.
bool AlphaTrackControlSurface::isControllingPlugin (Selectable* s)
{
    if (s == nullptr || getEdit() == nullptr)
        return false;

    if (mode == equaliserMode)
        return s == getChannelEqualiser();

    return mode == pluginParametersMode && s == chosenPlugin.get();
}

void AlphaTrackControlSurface::currentEditChanged (EditViewState* v, TransportControl* t)
{
    // Compared before the base class is called, since that call may replace editViewState.
    const bool anotherEdit = v != editViewState;
    QuietControlSurface::currentEditChanged (v, t);

    if (! anotherEdit)
        return;

    dropCurrentParameter();

    if (chosenPlugin != nullptr)
    {
        // Cleared before switchMode, which would otherwise refresh the highlight of a plug-in from
        // the Edit just left.
        chosenPlugin = nullptr;

        if (mode == pluginParametersMode)
            switchMode (pluginChoiceMode);
    }
}

//==============================================================================
void AlphaTrackControlSurface::acceptMidiMessage (const juce::MidiMessage& m)
{
    if (FrontierProtocol::isIdentityReply (m, FrontierProtocol::alphaTrackFamily))
    {
        // Only the first reply selects pan mode; a later one leaves the user's mode alone.
        if (! online)
        {
            online = true;
            switchMode (panMode);
        }

        return;
    }

    int note = 0;

    switch (FrontierProtocol::readButton (m, note, true))
    {
        case FrontierProtocol::Button::pressed:     handlePress (note); return;
        case FrontierProtocol::Button::released:    handleRelease (note); return;
        case FrontierProtocol::Button::none:        break;
    }

    // Everything below reads d[1] and d[2], so other lengths stop here.
    if (m.getRawDataSize() != 3)
        return;

    const auto* d = m.getRawData();

    // The fader and the strip arrive as pitch wheel messages on MIDI channels 1 and 10. Encoders
    // arrive as controllers 0x10 to 0x12 on channel 1, so 0x11 is encoder 2.
    if (d[0] == 0xe0)
        handleFaderMove ((float) FrontierProtocol::faderPositionOf (d[1], d[2]) / 1023.0f);
    else if (d[0] == 0xe9)
        handleStripPosition (FrontierProtocol::stripPositionOf (d[2]));
    else if (d[0] == 0xb0 && d[1] >= 0x10 && d[1] <= 0x12)
        handleEncoderTurn (d[1] - 0x10 + 1, FrontierProtocol::stepsOf (d[2]));
}

// Handles the three note ranges first, then single buttons, many of which have a second action
// with shift. Touching an encoder or the fader only makes its parameter current, so its value
// shows before anything moves.
void AlphaTrackControlSurface::handlePress (int note)
{
    const bool s = shiftHeld;

    if (note >= firstFunctionKey && note <= lastFunctionKey)
    {
        pressFunctionKey (note - firstFunctionKey + (s ? 4 : 0));
        return;
    }

    if (note >= firstEncoderPush && note <= lastEncoderPush)
    {
        handleEncoderPush (note - firstEncoderPush + 1);
        return;
    }

    if (note >= firstEncoderTouch && note <= lastEncoderTouch)
    {
        makeCurrent (getEncoderParameter (note - firstEncoderTouch + 1));
        return;
    }

    switch (note)
    {
        // Rewind and fast forward run while held: the press passes true here and handleRelease
        // passes false.
        case rewind:            if (s) jumpToSelectionStart(); else userPressedRewind (true); break;
        case fastForward:       if (s) jumpToSelectionEnd(); else userPressedFastForward (true); break;
        case stopButton:        userPressedStop(); break;
        case playButton:        play(); break;
        case recordButton:      record(); break;
        case recordArm:         if (s) armAllInputs(); else userPressedRecordArm (0, false); break;
        case solo:              if (s) unsoloAllTracks(); else userPressedSolo (0); break;
        case mute:              if (s) unmuteAllTracks(); else userPressedMute (0, false); break;
        case loop:              if (s) togglePunch(); else toggleLoop(); break;
        case trackLeft:         if (s) setMarkIn(); else changeFaderBank (-1); break;
        case trackRight:        if (s) setMarkOut(); else changeFaderBank (1); break;
        case panButton:         switchMode (panMode); break;
        case sendsButton:       switchMode (sendsMode); break;
        case equaliserButton:   switchMode (equaliserMode); break;
        case automationButton:  switchMode (automationMode); break;
        case footswitch:        pressFootswitch(); break;
        case faderTouch:        makeCurrent (getFaderParameter()); break;

        // Without shift this opens the plug-in list or turns its page, or turns the parameter page
        // when a plug-in is open. With shift it goes back from the parameters to the list, and in
        // other modes does nothing.
        case pluginButton:
            if (! s)
                switchMode (mode == pluginParametersMode ? pluginParametersMode : pluginChoiceMode);
            else if (mode == pluginParametersMode)
                switchMode (pluginChoiceMode);

            break;

        case flip:
            if (s)
            {
                EditCommands::toggleAllPanels();
            }
            else
            {
                // Flipping starts at encoder 1; pushing another encoder can then move it there.
                flipIndex = flipIndex == 0 ? 1 : 0;
                moveMotorFader();
                triggerAsyncUpdate();
                updateMiscFeatures();
            }

            break;

        case shift:
            // Shift latches: a press toggles it, and handleRelease ignores its release.
            shiftHeld = ! shiftHeld;
            sendLight (shiftLight, shiftHeld);
            updateMiscFeatures();
            break;

        case stripTouch:
        case stripTouchToo:
            // -1 means no position yet, so the first one after a touch becomes the reference and
            // does not scrub from the last touch.
            stripPosition = -1;
            stripMoved = false;
            break;

        default:
            break;
    }
}

void AlphaTrackControlSurface::handleRelease (int note)
{
    if (note == rewind)
    {
        userPressedRewind (false);
    }
    else if (note == fastForward)
    {
        userPressedFastForward (false);
    }
    else if (note == stripTouch || note == stripTouchToo)
    {
        // A tap at either end of the strip jumps to the marker on that side.
        if (! stripMoved)
        {
            // Positions 9 to 23 are the middle of the strip, where a tap does nothing.
            if (stripPosition < 9)
                jumpToPreviousMarker();
            else if (stripPosition > 23)
                jumpToNextMarker();
        }

        stripPosition = -1;
        stripMoved = false;
    }
}

void AlphaTrackControlSurface::handleEncoderTurn (int encoder, int steps)
{
    makeCurrent (getEncoderParameter (encoder));

    // Also a parameter another control made current within the last 2 s.
    if (auto* p = getShownParameter())
    {
        // 75 steps cross the whole range, so 3 steps move the value by 0.04.
        workingValue = juce::jlimit (0.0f, 1.0f, workingValue + (float) steps / 75.0f);
        p->setNormalisedParameter (workingValue);
        triggerAsyncUpdate();
    }
}

// The order of the checks decides what a push means: the mode's own action first, then choosing
// the encoder the fader follows, and only without flip the stepping of a discrete parameter.
void AlphaTrackControlSurface::handleEncoderPush (int encoder)
{
    if (mode == pluginChoiceMode)
    {
        choosePlugin (encoder);
        return;
    }

    // Encoder 1 toggles reading and encoder 3 writing; encoder 2 has no action of its own here and
    // goes on to the checks below.
    if (mode == automationMode && encoder != 2)
    {
        if (encoder == 1)
            toggleAutomationReading();
        else
            toggleAutomationWriting();

        return;
    }

    // Matches the "mark" that pan mode shows under encoder 3.
    if (mode == panMode && encoder == 3)
    {
        insertMarker();
        return;
    }

    if (flipIndex != 0)
    {
        flipIndex = encoder;
        moveMotorFader();
        triggerAsyncUpdate();
        return;
    }

    if (mode == pluginParametersMode)
    {
        if (auto* p = getEncoderParameter (encoder))
        {
            makeCurrent (p);

            if (p->isDiscrete())
                p->selectNextState();
        }
    }
}

void AlphaTrackControlSurface::handleFaderMove (float position)
{
    if (flipIndex == 0)
    {
        // Shows the level while the fader moves; the change itself goes through the base class.
        if (getEdit() != nullptr)
            makeCurrent (getLevelParameter());

        userMovedFader (0, position);
        return;
    }

    makeCurrent (getEncoderParameter (flipIndex));

    if (auto* p = getShownParameter())
    {
        // The fader gives an absolute position, so it replaces workingValue where an encoder turn
        // adds to it.
        workingValue = juce::jlimit (0.0f, 1.0f, position);
        p->setNormalisedParameter (workingValue);
        triggerAsyncUpdate();
        // The target is read back from the encoder's parameter, so the motor goes to the value the
        // parameter holds, which need not be the position just sent.
        moveMotorFader();
    }
}

// Scrubs by the distance from the previous position: from 10 to 13 gives 3 / 1.5 = 2. Once it has
// scrubbed, stripMoved keeps the release from counting as a tap.
void AlphaTrackControlSurface::handleStripPosition (int position)
{
    if (stripPosition >= 0 && position != stripPosition)
    {
        userScrubbed ((float) (position - stripPosition) / 1.5f);
        stripMoved = true;
    }

    stripPosition = position;
}

// Tries three uses in turn: a command assigned to the key, then the focused component when the
// current Edit is not in focus, then the built-in action. The built-in action is therefore reached
// only if no command took the key.
void AlphaTrackControlSurface::pressFunctionKey (int index)
{
    auto& services = ApplicationServices::get();
    const juce::KeyPress key (getFunctionKeyCode (index), juce::ModifierKeys(), 0);

    if (services.invokeCommandForKeyPress (key))
        return;

    // Off the current Edit the key goes where the user types.
    if (getEditIfFocused() == nullptr)
    {
        services.sendKeyPressToFocusedComponent (key);
        return;
    }

    switch (index)
    {
        case 0:     performIfNotSafeRecording ([] { EditCommands::splitSelectedClipsAtCursor(); }); break;
        case 1:     cut(); break;
        case 2:     copy(); break;
        case 3:     paste (false); break;

        default:
        {
            // Indexes 4 to 7, the shifted keys, stand for F5 to F8 of the computer keyboard: index
            // 6 gives F7.
            const int computerKeys[] = { juce::KeyPress::F5Key, juce::KeyPress::F6Key,
                                         juce::KeyPress::F7Key, juce::KeyPress::F8Key };
            services.invokeCommandForKeyPress (juce::KeyPress (computerKeys[juce::jlimit (0, 3, index - 4)]));
            break;
        }
    }
}

void AlphaTrackControlSurface::pressFootswitch()
{
    // Goes straight to the focused component, without the command lookup the function keys make
    // first.
    ApplicationServices::get().sendKeyPressToFocusedComponent (juce::KeyPress (footswitchKeyCode, juce::ModifierKeys(), 0));
}

//==============================================================================
void AlphaTrackControlSurface::composeParameterDisplay (std::string& d, AutomatableParameter& p) const
{
    juce::String name;
    auto* owner = p.getOwnerFilter();

    // A send shows the name of its bus, or a number counted from 1 when the bus has none: bus 2
    // reads "Send #3".
    if (auto* send = dynamic_cast<AuxSendFilter*> (owner))
    {
        name = p.getEdit().getAuxBusName (send->getBusNumber());

        if (name.isEmpty())
            name = "Send #" + juce::String (send->getBusNumber() + 1);
    }
    else if (dynamic_cast<VolumeAndPanFilter*> (owner) != nullptr || dynamic_cast<VcaFilter*> (owner) != nullptr)
    {
        // Volume and pan show the track's name instead of the parameter's.
        if (auto* track = p.getTrack())
            name = track->getName();
    }
    else
    {
        name = p.getParameterShortName (lineLength);
    }

    put (d, 0, name, lineLength);
    put (d, lineLength, valueTextOf (p), lineLength);
}

// Draws the page of the current mode onto a blank display. Items use the same page and order as
// getEncoderParameter, so what stands in column n is what encoder n changes; a change to one needs
// the same change in the other.
void AlphaTrackControlSurface::composeModeDisplay (std::string& d, Track& track)
{
    auto* audio = dynamic_cast<AudioTrack*> (&track);
    auto& edit = track.edit;
    bool showsFlipMarker = true;

    switch (mode)
    {
        case panMode:
        {
            put (d, 0, trackName, lineLength);

            if (audio != nullptr)
            {
                // The pan is limited to -10 to 10 before it becomes an int, and the percentage to
                // three digits. -0.25 reads "25L"; anything under one percent reads "C".
                const int percent = std::isfinite (panPosition) ? juce::jmin (999, (int) std::abs (juce::jlimit (-10.0f, 10.0f, panPosition) * 100.0f)) : 0;
                put (d, lineLength, percent == 0 ? juce::String ("C") : juce::String (percent) + (panPosition < 0.0f ? "L" : "R"), 12);
            }

            put (d, lineLength + 12, "mark", 4);
            break;
        }

        case sendsMode:
        {
            auto sends = getAuxSends();

            if (sends.isEmpty())
            {
                put (d, 0, trackName, lineLength);
                put (d, lineLength, TRANS ("No send"), lineLength);
                break;
            }

            // Only the first three sends are shown, the same three the encoders reach.
            for (int i = 0; i < 3 && i < sends.size(); ++i)
            {
                const int bus = sends[i]->getBusNumber();
                auto name = edit.getAuxBusName (bus);

                if (name.isEmpty())
                    name = "snd" + juce::String (bus + 1);

                put (d, itemPositions[i], SurfaceText::shortenName (name, itemWidths[i]), itemWidths[i]);
                put (d, lineLength + itemPositions[i], formatLevel (sends[i]->getFaderPosition()), itemWidths[i]);
            }

            break;
        }

        case equaliserMode:
        {
            auto* eq = getChannelEqualiser();

            if (eq == nullptr)
            {
                put (d, 0, trackName, lineLength);
                put (d, lineLength, TRANS ("No EQ"), lineLength);
                break;
            }

            // The number is the band: page 6 gives 6 / 3 + 1 = 3. The spacing puts "frq", "gain"
            // and "q" at columns 0, 6 and 12, above their values.
            put (d, 0, "frq " + juce::String (page / 3 + 1) + " gain  q", lineLength);

            for (int i = 0; i < 3; ++i)
                if (auto* p = eq->getAutomatableParameter (page + i))
                    put (d, lineLength + itemPositions[i], p->getCurrentValueAsString(), itemWidths[i]);

            break;
        }

        case pluginChoiceMode:
        {
            auto plugins = getChannelPlugins();

            // Past the last plug-in the array gives null, and the place stays blank.
            for (int i = 0; i < 3; ++i)
                if (auto* plugin = plugins[page + i])
                    put (d, itemPositions[i], SurfaceText::shortenName (plugin->getName(), itemWidths[i]), itemWidths[i]);

            showsFlipMarker = false;
            break;
        }

        case pluginParametersMode:
        {
            if (chosenPlugin == nullptr)
            {
                showsFlipMarker = false;
                break;
            }

            for (int i = 0; i < 3; ++i)
            {
                if (auto* p = chosenPlugin->getAutomatableParameter (page + i))
                {
                    put (d, itemPositions[i], SurfaceText::shortenName (p->getParameterShortName (itemWidths[i]), itemWidths[i]), itemWidths[i]);
                    put (d, lineLength + itemPositions[i], valueTextOf (*p), itemWidths[i]);
                }
            }

            break;
        }

        case automationMode:
        default:
            put (d, 0, "read auto  write", lineLength);
            put (d, 17, automationReadOn ? "on" : "off", 3);
            put (d, 28, automationWriteOn ? "on" : "off", 3);
            showsFlipMarker = false;
            break;
    }

    // The arrow under the encoder whose parameter the fader moves.
    if (showsFlipMarker && flipIndex > 0 && getEncoderParameter (flipIndex) != nullptr)
    {
        // Written straight into the string, because toDeviceText would turn 0x7f into '?'. Items
        // cover columns 0 to 4, 6 to 10 and 12 to 15, so the arrows go into the gaps. Encoders 2
        // and 3 share one gap and differ by the character.
        if (flipIndex == 1)         d[21] = 0x7f;
        else if (flipIndex == 2)    d[27] = 0x7f;
        else                        d[27] = 0x7e;
    }
}

std::string AlphaTrackControlSurface::composeDisplay()
{
    auto d = spaces (displayLength);
    auto* track = getChannelTrack();

    // Without a track the blank display is returned, which clears what the unit showed before.
    if (track == nullptr)
        return d;

    // The chosen plug-in's track left the bank (or the plug-in left its track).
    if (mode == pluginParametersMode && chosenPlugin != nullptr && chosenPlugin->findOwningTrack() != track)
        switchMode (pluginChoiceMode);

    // The current parameter goes before the mode's page. The switch above drops it and asks for
    // another update; chosenPlugin is null by then, so that update does not switch again.
    if (auto* p = getShownParameter())
        composeParameterDisplay (d, *p);
    else
        composeModeDisplay (d, *track);

    return d;
}

void AlphaTrackControlSurface::handleAsyncUpdate()
{
    // While flipped, no level notification moves the motor, so this is where the fader follows a
    // parameter changed by its encoder or by a new mode or page.
    if (flipIndex != 0)
        moveMotorFader();

    auto d = composeDisplay();

    // Several requests may have been joined into this one call, and many change nothing visible;
    // comparing whole displays keeps those off the MIDI line.
    if (d != lastDisplay)
    {
        send (FrontierProtocol::displayText (product, 0, d));
        lastDisplay = d;
    }
}

} // namespace fervaline_engine

/*
 * Runs a Mackie Control Universal and its extenders as one surface of eight channels per unit.
 * MIDI enters at handleMessageFromUnit and is split among the pot, fader and button handlers,
 * which call the base class's user actions; the callbacks carry state back and send it as fader,
 * ring, light and LCD messages through sendToUnit. The assignment mode (0 pan, 1 parameters, 2
 * auxes, 3 markers) and the flipped flag decide which value a pot or fader carries. LCD text is
 * stored in displayText and sent later by handleAsyncUpdate. A start runs initialiseDevice first
 * and finishInitialising after the settling time.
 */
#include "fervaline_MackieMCU.h"
#include "fervaline_MackieProtocol.h"
#include "fervaline_MackieXT.h"
#include "../fervaline_ExternalController.h"
#include "../fervaline_SurfaceText.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/view/fervaline_EditViewState.h"
#include "../../playback/devices/fervaline_DeviceManager.h"
#include "../../playback/devices/fervaline_MidiOutputDevice.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_EditCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{

namespace
{
    // Lies outside the 0 to 1 range of a fader position, so an aux level set to it cannot equal an
    // incoming one and the next moveAux for that channel is not dropped as a repeat.
    constexpr float notShown = -1000.0f;

    // The key codes the application's key mappings name "MCU User Switch A" and " B".
    constexpr int userSwitchA = 0x123001, userSwitchB = 0x123002;
}

// The label widths are six because a strip owns seven LCD columns and the seventh stays free as a
// gap.
MackieMCU::MackieMCU (ExternalControllerManager& m)  : ControlSurface (m)
{
    deviceDescription = "Mackie Control Universal";
    needsMidiInput = true;
    needsMidiBackChannel = true;
    trackNameWidth = 6;
    parameterLabelWidth = 6;
    markerLabelWidth = 6;
    auxLabelWidth = 6;
    startsOnAuxBankZero = true;
    updateBankSizes();
    clock = [] { return juce::Time::getMillisecondCounter(); };
    resetCachedState();
}

MackieMCU::~MackieMCU()
{
    stopTimer();
    cancelPendingUpdate();

    // Extenders may outlive the MCU when the user deletes it first.
    for (auto* x : extenders)
        x->mcuDeleted();
}

ExternalControllerManager::MackieTypes MackieMCU::createTypes (ExternalControllerManager& manager)
{
    ExternalControllerManager::MackieTypes types;
    types.createMcu = [&manager] { return std::make_unique<MackieMCU> (manager); };

    types.createExtender = [&manager] (int index)
    {
        // The extenders are made after the MCU, which is the first controller.
        MackieMCU* mcu = nullptr;

        // Looked up at each call rather than captured, because the MCU may not exist yet when
        // createTypes runs. If the first controller has no MCU surface, the extender is given a
        // null pointer.
        if (auto* first = manager.getControllers().getFirst())
            mcu = dynamic_cast<MackieMCU*> (first->getSurface());

        return std::make_unique<MackieXT> (manager, mcu, index);
    };

    types.isMcu = [] (const ControlSurface& s)         { return dynamic_cast<const MackieMCU*> (&s) != nullptr; };
    types.isExtender = [] (const ControlSurface& s)    { return dynamic_cast<const MackieXT*> (&s) != nullptr; };

    types.setChainPosition = [] (ControlSurface& s, int position)
    {
        if (auto* mcu = dynamic_cast<MackieMCU*> (&s))
            mcu->setUnitIndex (position);
        else if (auto* xt = dynamic_cast<MackieXT*> (&s))
            xt->setUnitIndex (position);
    };

    return types;
}

//==============================================================================
void MackieMCU::addExtender (MackieXT* x)
{
    // Adding the same extender twice keeps one entry. The list holds plain pointers, so an
    // extender has to be taken out by removeExtender before it is destroyed, or findExtenderAt
    // would follow a dangling one.
    extenders.addIfNotAlreadyThere (x);
    updateBankSizes();
}

void MackieMCU::removeExtender (MackieXT* x)
{
    extenders.removeFirstMatchingValue (x);
    updateBankSizes();
}

void MackieMCU::updateBankSizes()
{
    const int channels = 8 * getNumUnits();
    numFaderChannels = channels;
    numParameterControls = channels;
    numMarkerSlots = channels;
}

//==============================================================================
juce::uint8 MackieMCU::sysExIdOf (int unit) const noexcept
{
    // The MCU and the extenders have different SysEx ids, so LCD and meter messages must be built
    // with the id of the unit they go to. The MCU is told by its place in the chain, which need
    // not be 0.
    return unit == unitIndex ? MackieProtocol::mcuId : MackieProtocol::extenderId;
}

MackieXT* MackieMCU::findExtenderAt (int unit) const
{
    for (auto* x : extenders)
        if (x->getUnitIndex() == unit)
            return x;

    return nullptr;
}

// Bytes for the MCU's own index go out by its own connection, those for an extender through the
// output device of that extender's controller. If no extender sits at the index, or it has no
// controller or output, the message is dropped silently.
void MackieMCU::sendToUnit (int unit, const void* data, int numBytes)
{
    if (data == nullptr || numBytes <= 0)
        return;

    if (unit == unitIndex)
    {
        sendMidiBytes (data, numBytes);
        return;
    }

    if (auto* x = findExtenderAt (unit))
        if (x->controller != nullptr)
            if (auto* out = x->controller->getOutputDevice())
                out->sendMessageNow (juce::MidiMessage (data, numBytes));
}

void MackieMCU::send (int unit, const std::vector<juce::uint8>& bytes)
{
    sendToUnit (unit, bytes.data(), (int) bytes.size());
}

void MackieMCU::sendLight (int unit, int note, bool on)
{
    send (unit, MackieProtocol::light (note, on));
}

void MackieMCU::sendFader (int unit, int strip, float position)
{
    if (! isValidUnit (unit) || strip < 0 || strip > 8)
        return;

    const int value = MackieProtocol::toFaderValue (position);
    auto& last = faderValues[(size_t) unit][(size_t) strip];

    // The step is measured from the last value sent, not the last one asked for, so a slow drift
    // adds up until it reaches the threshold and is then sent. The 64-bit subtraction cannot
    // overflow, whatever the marker for a fader not yet sent.
    if (std::abs ((juce::int64) value - (juce::int64) last) < MackieProtocol::faderThreshold)
        return;

    last = value;
    send (unit, MackieProtocol::fader (strip, value));
}

void MackieMCU::sendRing (int channel, float value)
{
    if (! isValidChannel (channel))
        return;

    // Pots send relative turns, so the value last shown is kept as the point from which
    // handlePotTurn goes on.
    potPositions[(size_t) channel] = value;
    send (channel / 8, MackieProtocol::ring (channel % 8, MackieProtocol::toRingValue (value)));
}

// For the value that belongs to the assignment mode: its control is the pot, or the fader while
// flipped. Both scales are passed because a fader runs from 0 to 1 and a ring from -1 to 1.
void MackieMCU::sendFaderOrRing (int channel, float faderPosition, float ringValue)
{
    if (flipped)
        sendFader (channel / 8, channel % 8, faderPosition);
    else
        sendRing (channel, ringValue);
}

void MackieMCU::resetCachedState()
{
    for (auto& unit : faderValues)
        unit.fill (MackieProtocol::faderNotSent);

    potPositions.fill (0.0f);
    timecodeCharacters.fill (0);
    meterLevels.fill (0);
    recordArmLights.fill (false);

    // Zero in lastSentDisplay never matches the text in handleAsyncUpdate, which has its zeros
    // turned into spaces, so the whole LCD is due to be sent. Zero in displayText stands for an
    // empty column.
    for (auto& unit : lastSentDisplay)  unit.fill (0);
    for (auto& unit : displayText)      unit.fill (0);
}

//==============================================================================
void MackieMCU::setDisplay (int unit, const juce::String& line1, const juce::String& line2)
{
    if (! isValidUnit (unit))
        return;

    auto& text = displayText[(size_t) unit];
    text.fill (0);

    const auto first = SurfaceText::toDeviceText (line1);
    const auto second = SurfaceText::toDeviceText (line2);
    std::copy_n (first.begin(), juce::jmin ((size_t) MackieProtocol::lcdLineLength, first.size()), text.begin());
    std::copy_n (second.begin(), juce::jmin ((size_t) MackieProtocol::lcdLineLength, second.size()), text.begin() + MackieProtocol::lcdLineLength);
    triggerAsyncUpdate();
}

void MackieMCU::setDisplay (int unit, const juce::String& text, int offset)
{
    if (! isValidUnit (unit) || offset < 0 || offset >= MackieProtocol::lcdLength)
        return;

    const auto bytes = SurfaceText::toDeviceText (text);
    const auto n = juce::jmin (bytes.size(), (size_t) (MackieProtocol::lcdLength - offset));
    std::copy_n (bytes.begin(), n, displayText[(size_t) unit].begin() + offset);
    triggerAsyncUpdate();
}

void MackieMCU::setDisplaySegment (int unit, int strip, int line, const juce::String& text)
{
    if (strip < 0 || strip > 7 || line < 0 || line > 1)
        return;

    // Cut and padded on the device's characters, so that a '?' for a wide one counts as one.
    auto bytes = SurfaceText::toDeviceText (text);
    bytes.resize (6, ' ');
    setDisplay (unit, juce::String (bytes.c_str()), line * MackieProtocol::lcdLineLength + strip * 7);
}

void MackieMCU::setCentredDisplaySegment (int unit, int strip, int line, const juce::String& text)
{
    const auto length = (int) SurfaceText::toDeviceText (text).size();
    // The padding is halved and rounded down: "Bus" gets one space in front and, from the fill in
    // setDisplaySegment, two behind. Text over six characters gets none and is cut there.
    setDisplaySegment (unit, strip, line, juce::String::repeatedString (" ", juce::jmax (0, (6 - length) / 2)) + text);
}

void MackieMCU::clearDisplaySegment (int unit, int strip, int line)
{
    setDisplaySegment (unit, strip, line, "      ");
}

void MackieMCU::clearAllDisplays()
{
    for (int unit = 0; unit < maxUnits; ++unit)
        setDisplay (unit, juce::String(), juce::String());
}

void MackieMCU::setSentDisplay (int unit, const juce::String& line1, const juce::String& line2)
{
    if (! isValidUnit (unit))
        return;

    // Records the lines as already on the LCD, so the update that setDisplay triggers finds them
    // unchanged, apart from the bar it may add itself. Empty columns are stored as spaces, since
    // handleAsyncUpdate compares against text in that form.
    setDisplay (unit, line1, line2);
    auto& sent = lastSentDisplay[(size_t) unit];
    sent = displayText[(size_t) unit];
    std::replace (sent.begin(), sent.begin() + MackieProtocol::lcdLength, (char) 0, ' ');
}

void MackieMCU::handleAsyncUpdate()
{
    for (int unit = 0; unit < getNumUnits(); ++unit)
    {
        // A copy, so displayText keeps its zeros and the bar added below does not get into it.
        // Once the bar's condition no longer holds, the next update finds the stored column
        // different from the sent one and removes the bar.
        auto text = displayText[(size_t) unit];
        std::replace (text.begin(), text.end(), (char) 0, ' ');

        // Column 13 is the spare one after strip 1, whose text fills columns 7 to 12, so the bar
        // sets the first two strips apart without covering a segment. It belongs to the first unit
        // of the chain while the parameter bank starts below 2.
        if (unit == 0 && mode == 1 && controller != nullptr && controller->getParamBankStart() < 2)
        {
            text[13] = '|';
            text[13 + MackieProtocol::lcdLineLength] = '|';
        }

        auto& sent = lastSentDisplay[(size_t) unit];
        int first = -1, last = -1;

        // One message covers the span from the first to the last difference, unchanged columns
        // between them included: changes at 3 and 20 send 18 characters from column 3.
        for (int i = 0; i < MackieProtocol::lcdLength; ++i)
        {
            if (text[(size_t) i] != sent[(size_t) i])
            {
                if (first < 0)
                    first = i;

                last = i;
            }
        }

        if (first < 0)
            continue;

        send (unit, MackieProtocol::lcdText (sysExIdOf (unit), first, text.data() + first, last - first + 1));
        sent = text;
    }
}

//==============================================================================
void MackieMCU::setSignalMetersEnabled (int unit, bool on)
{
    for (auto& m : MackieProtocol::signalMeters (sysExIdOf (unit), on))
        send (unit, m);
}

void MackieMCU::setSignalMetersEnabledOnAllUnits (bool on)
{
    for (int unit = 0; unit < getNumUnits(); ++unit)
        setSignalMetersEnabled (unit, on);
}

void MackieMCU::showAssignmentCharacters (char left, char right)
{
    send (unitIndex, MackieProtocol::assignmentDisplay (left, right));
}

void MackieMCU::showAssignmentMode()
{
    switch (mode)
    {
        case 0:     showAssignmentCharacters ('p', 'n'); break;
        case 1:     showAssignmentCharacters ('p', 'l'); break;
        // A negative bank shows "Au". Otherwise banks are counted from 1 and only the last digit
        // fits, so bank 0 reads "a1" and bank 9 reads "a0".
        case 2:     if (auxBank < 0)
                        showAssignmentCharacters ('A', 'u');
                    else
                        showAssignmentCharacters ('a', (char) ('0' + (auxBank + 1) % 10));
                    break;
        default:    showAssignmentCharacters ('m', 'm'); break;
    }
}

void MackieMCU::showCpuLoad()
{
    const auto load = juce::jlimit (0, 99, juce::roundToInt (DeviceManager::getInstance()->getCpuUsage() * 100.0));
    showAssignmentCharacters ((char) ('0' + load / 10), (char) ('0' + load % 10));
}

// Fires once: it puts the mode back after something else has used the assignment display for a
// moment, such as the channel number in faderBankChanged.
void MackieMCU::timerCallback()
{
    stopTimer();
    showAssignmentMode();
}

void MackieMCU::setAssignmentMode (int newMode)
{
    // Asking for the present mode does nothing, so a caller that wants it entered again has to
    // change mode first, as finishInitialising does.
    if (newMode == mode || newMode < 0 || newMode > 3)
        return;

    // Forgets what the LCDs show, so that the next flush sends them in full even where the text is
    // the same.
    for (auto& unit : lastSentDisplay)
        unit.fill (0);

    auxTimer.stopTimer();

    for (auto& n : auxNames)
        n = {};

    auxTouched.clear();

    // Callbacks that fill the strips, such as parameterChanged and markerChanged, return at once
    // in a mode other than theirs, so the new mode has to be in place before the bank changes
    // below.
    mode = newMode;
    repaintParamSource();
    startTimer (10);

    // The light notes do not follow the mode numbers: mode 2 has 0x29 and mode 1 has 0x2a,
    // matching the buttons in handleButton.
    sendLight (unitIndex, 0x28, mode == 0);
    sendLight (unitIndex, 0x29, mode == 2);
    sendLight (unitIndex, 0x2a, mode == 1);
    sendLight (unitIndex, 0x2b, mode == 3);

    if (mode == 1)
    {
        setSignalMetersEnabledOnAllUnits (false);
        clearAllDisplays();

        if (controller != nullptr && ! isSafeRecording())
            controller->changeParamBank (0);
    }
    else if (mode == 0)
    {
        setSignalMetersEnabledOnAllUnits (true);

        if (controller != nullptr && ! isSafeRecording())
            controller->changeFaderBank (0, followsTrackSelection);
    }
    else if (mode == 2)
    {
        setSignalMetersEnabledOnAllUnits (false);
        clearAllDisplays();
        // The step leads back to bank -1 from wherever the aux bank is: from 2 it is -3, from -1
        // it is 0.
        changeAuxBank (-(auxBank + 1));
        changeFaderBank (0);
    }
    else
    {
        setSignalMetersEnabledOnAllUnits (false);
        clearAllDisplays();
        changeMarkerBank (0);
    }

    showAssignmentMode();
}

void MackieMCU::toggleFlip()
{
    flipped = ! flipped;
    sendLight (unitIndex, 0x32, flipped);

    if (controller != nullptr)
    {
        // Pots and faders have just swapped jobs, so the controller is asked for its state again,
        // and moveFader and sendFaderOrRing then route the values by the new flag.
        controller->updateDeviceState();
        controller->changeParamBank (0);
    }
}

//==============================================================================
void MackieMCU::initialiseDevice (bool)
{
    showingBarsBeats = false;
    zoomMode = false;
    recordHeld = false;
    lastBankStart = 0;
    resetCachedState();
    auxLevels.fill (0.0f);

    for (auto& n : auxNames)
        n = {};

    sendLight (unitIndex, 0x54, false);
    sendLight (unitIndex, 0x55, false);
    sendLight (unitIndex, 0x64, zoomMode);
    sendLight (unitIndex, 0x33, selectMode);

    // Notes 0 to 0x1f are the arm, solo, mute and select lights of the eight strips. Turning them
    // off has to go with the reset of recordArmLights, or trackRecordEnabled would skip changes
    // against a cache that no longer matches the unit.
    for (int note = 0; note < 0x20; ++note)
        sendLight (unitIndex, note, false);

    // 0xff differs from a space as well as from a letter, so the greeting goes out with its blank
    // columns and wipes what the LCD showed.
    for (auto& unit : lastSentDisplay)  unit.fill ((char) 0xff);
    for (auto& unit : displayText)      unit.fill (0);

    // Sent at once: the refresh that follows a start writes the track names over it.
    setDisplay (unitIndex, juce::String::repeatedString (" ", 13) + "- Mackie Control Universal - ", juce::String());
    flushDisplays();

    cpuDisplayOn = false;
    cpuMeterTimer.stopTimer();

    // The unit is given time to settle before the rest, by a timer: the message thread goes on,
    // however often the unit reports itself online. A new report starts the wait again.
    settleTimer.startTimer (settleMs);
}

void MackieMCU::finishInitialising()
{
    setSignalMetersEnabled (unitIndex, true);

    // Pan mode is always entered afresh.
    mode = 1;
    setAssignmentMode (0);

    flipped = false;
    sendLight (unitIndex, 0x32, false);

    if (controller != nullptr)
    {
        controller->updateDeviceState();
        controller->updateParamList();
        controller->updateParameters();
    }

    updateMiscFeatures();
}

void MackieMCU::shutDownDevice()
{
    // The timers stop before the offline message, since a settle timer left running would go on to
    // start the unit again.
    cpuMeterTimer.stopTimer();
    settleTimer.stopTimer();
    auxTimer.stopTimer();
    stopTimer();
    send (unitIndex, MackieProtocol::offline (MackieProtocol::mcuId));
}

void MackieMCU::updateMiscFeatures()
{
    auto* edit = getEdit();
    sendLight (unitIndex, 0x58, edit != nullptr && edit->endToEnd.get());
    sendLight (unitIndex, 0x59, editViewState != nullptr && editViewState->scrollWhenPlaying.get());
    sendLight (unitIndex, 0x4a, ApplicationServices::get().areBigInputMetersShown());
}

//==============================================================================
void MackieMCU::moveFader (int channel, float position)
{
    if (! isValidChannel (channel))
        return;

    // The level goes to the fader or, while flipped, to the ring, whose scale is centred on 0:
    // 0.75 becomes 0.5.
    if (flipped)
        sendRing (channel, position * 2.0f - 1.0f);
    else
        sendFader (channel / 8, channel % 8, position);
}

void MackieMCU::moveMasterLevelFader (float left, float right)
{
    // One motor stands for both sides, so it gets their mean: 0.8 and 0.6 put it at 0.7.
    sendFader (unitIndex, 8, (left + right) * 0.5f);
}

void MackieMCU::movePanPot (int channel, float pan)
{
    if (! isValidChannel (channel))
        return;

    if (flipped)
        sendFader (channel / 8, channel % 8, (pan + 1.0f) * 0.5f);
    else if (mode == 0)
        sendRing (channel, pan);
}

void MackieMCU::moveAux (int channel, const char* busName, float position)
{
    if (! isValidChannel (channel))
        return;

    // As much of the name as a strip shows, so that a long one compares equal next time.
    const auto name = juce::String (juce::CharPointer_UTF8 (busName != nullptr ? busName : "")).substring (0, 6);
    auto& level = auxLevels[(size_t) channel];
    auto& shownName = auxNames[(size_t) channel];

    // Repeats are dropped whatever the mode. Code that wants a strip redrawn with the same data
    // has to spoil a cache first, as restoreAuxNames does with the level and setAssignmentMode
    // with the names.
    if (position == level && name == shownName)
        return;

    level = position;
    shownName = name;

    if (mode == 2)
    {
        sendFaderOrRing (channel, position, position * 2.0f - 1.0f);
        showAuxOnStrip (channel);
    }
}

void MackieMCU::showAuxOnStrip (int channel)
{
    // A strip shows its level for as long as it is in auxTouched, which lasts until
    // restoreAuxNames runs, and its bus name otherwise.
    if (auxTouched.contains (channel))
        setCentredDisplaySegment (channel / 8, channel % 8, 1, MackieProtocol::auxLevelText (auxLevels[(size_t) channel]));
    else
        setCentredDisplaySegment (channel / 8, channel % 8, 1, auxNames[(size_t) channel]);
}

void MackieMCU::clearAux (int channel)
{
    if (! isValidChannel (channel) || mode != 2)
        return;

    clearDisplaySegment (channel / 8, channel % 8, 1);
    sendFaderOrRing (channel, 0.0f, 0.0f);
}

void MackieMCU::updateSoloAndMute (int channel, int flags, bool isBright)
{
    if (! isValidChannel (channel))
        return;

    // Bits 1 and 8 light solo and mute steadily; 2 and 16 light them only while isBright, so a
    // caller that alternates isBright makes them flash. Channel 10 with flags 18 lights notes 10
    // and 18 of unit 1 when bright and neither when not.
    const int unit = channel / 8, strip = channel % 8;
    sendLight (unit, 8 + strip, (flags & 1) != 0 || (isBright && (flags & 2) != 0));
    sendLight (unit, 16 + strip, (flags & 8) != 0 || (isBright && (flags & 16) != 0));
}

void MackieMCU::soloCountChanged (bool any)                 { sendLight (unitIndex, 0x73, any); }

void MackieMCU::playStateChanged (bool isPlaying)
{
    sendLight (unitIndex, 0x5e, isPlaying);
    sendLight (unitIndex, 0x5d, ! isPlaying);
}

void MackieMCU::recordStateChanged (bool isRecording)
{
    sendLight (unitIndex, 0x5f, isRecording);

    // The end of recording leaves the stop light alone; playStateChanged sets it from whether the
    // transport plays.
    if (isRecording)
        sendLight (unitIndex, 0x5d, false);
}

void MackieMCU::automationReadModeChanged (bool isReading)  { sendLight (unitIndex, 0x51, isReading); }
void MackieMCU::automationWriteModeChanged (bool isWriting) { sendLight (unitIndex, 0x50, isWriting); }
void MackieMCU::clickChanged (bool on)                      { sendLight (unitIndex, 0x56, on); }
void MackieMCU::snapChanged (bool on)                       { sendLight (unitIndex, 0x57, on); }
void MackieMCU::loopChanged (bool on)                       { sendLight (unitIndex, 0x54, on); }
void MackieMCU::midiTimecodeSyncChanged (bool on)           { sendLight (unitIndex, 0x5a, on); }
void MackieMCU::punchInOutChanged (bool on)                 { sendLight (unitIndex, 0x55, on); }

void MackieMCU::undoStatusChanged (bool canUndo, bool canRedo)
{
    sendLight (unitIndex, 0x4e, canUndo);
    sendLight (unitIndex, 0x4f, canRedo);
}

void MackieMCU::faderBankChanged (int newStartChannel, const juce::StringArray& trackNames)
{
    if (mode != 0 && mode != 2)
        return;

    // Shows the first channel, counted from 1 and cut to two digits, for 1.5 seconds: a start of 8
    // reads "09", one of 104 reads "05". timerCallback then restores the mode.
    if (newStartChannel != lastBankStart)
    {
        lastBankStart = newStartChannel;
        const int shown = newStartChannel + 1;
        showAssignmentCharacters ((char) ('0' + (shown / 10) % 10), (char) ('0' + shown % 10));
        startTimer (1500);
    }

    clearAllDisplays();

    for (int unit = 0; unit < getNumUnits(); ++unit)
    {
        for (int strip = 0; strip < 8; ++strip)
        {
            const int channel = unit * 8 + strip;
            // The names count from the start of the bank. StringArray gives an empty string past
            // its end, so strips beyond the last name are blank.
            setCentredDisplaySegment (unit, strip, 0, trackNames[channel]);

            if (mode == 2)
                setCentredDisplaySegment (unit, strip, 1, MackieProtocol::auxLevelText (auxLevels[(size_t) channel]));
        }
    }
}

void MackieMCU::channelLevelChanged (int channel, float level)
{
    if (mode != 0 || ! isValidChannel (channel))
        return;

    // The meter has steps from 0 to 13: a level of 0.6 gives 7.8 and so step 8, and one above 1
    // stays at 13. Only a change of step is sent, which keeps small movements off the wire.
    const auto l = (juce::uint8) juce::jlimit (0, 13, juce::roundToInt (level * 13.0f));

    if (meterLevels[(size_t) channel] == l)
        return;

    meterLevels[(size_t) channel] = l;
    send (channel / 8, MackieProtocol::meter (channel % 8, l));
}

void MackieMCU::trackSelectionChanged (int channel, bool isSelected)
{
    if (isValidChannel (channel))
        sendLight (channel / 8, 24 + channel % 8, isSelected);
}

void MackieMCU::trackRecordEnabled (int channel, bool isEnabled)
{
    if (! isValidChannel (channel) || recordArmLights[(size_t) channel] == isEnabled)
        return;

    recordArmLights[(size_t) channel] = isEnabled;
    sendLight (channel / 8, channel % 8, isEnabled);
}

void MackieMCU::timecodeChanged (int a, int b, int c, int d, bool isBarsBeats, bool isFrames)
{
    const auto text = MackieProtocol::formatTimecode (a, b, c, d, isBarsBeats, isFrames);

    // Characters are compared one by one and sent only where they differ, so a running count costs
    // just the digits that moved.
    for (int i = 0; i < 10; ++i)
    {
        const auto ch = (char) text[i];

        if (timecodeCharacters[(size_t) i] != ch)
        {
            timecodeCharacters[(size_t) i] = ch;
            send (unitIndex, MackieProtocol::timecodeCharacter (i, ch));
        }
    }

    if (isBarsBeats != showingBarsBeats)
    {
        showingBarsBeats = isBarsBeats;
        sendLight (unitIndex, 0x71, ! isBarsBeats);
        sendLight (unitIndex, 0x72, isBarsBeats);
    }
}

void MackieMCU::parameterChanged (int slot, const ParameterSetting& setting)
{
    if (mode != 1 || ! isValidChannel (slot))
        return;

    setCentredDisplaySegment (slot / 8, slot % 8, 0, juce::String (juce::CharPointer_UTF8 (setting.label)));
    setCentredDisplaySegment (slot / 8, slot % 8, 1, juce::String (juce::CharPointer_UTF8 (setting.valueText)));
    sendFaderOrRing (slot, setting.value, setting.value * 2.0f - 1.0f);
}

void MackieMCU::clearParameter (int slot)
{
    if (mode != 1 || ! isValidChannel (slot))
        return;

    clearDisplaySegment (slot / 8, slot % 8, 0);
    clearDisplaySegment (slot / 8, slot % 8, 1);
    sendFaderOrRing (slot, 0.0f, 0.0f);
}

void MackieMCU::markerChanged (int slot, const MarkerSetting& setting)
{
    if (mode != 3 || ! isValidChannel (slot))
        return;

    setDisplaySegment (slot / 8, slot % 8, 0, juce::String (setting.number));
    setDisplaySegment (slot / 8, slot % 8, 1, juce::String (juce::CharPointer_UTF8 (setting.label)));
    // A marker has no value to show, so its pot, or its fader while flipped, is put at 0.
    sendFaderOrRing (slot, 0.0f, 0.0f);
}

void MackieMCU::clearMarker (int slot)
{
    if (mode != 3 || ! isValidChannel (slot))
        return;

    clearDisplaySegment (slot / 8, slot % 8, 0);
    clearDisplaySegment (slot / 8, slot % 8, 1);
    sendFaderOrRing (slot, 0.0f, 0.0f);
}

void MackieMCU::auxBankChanged (int bank)
{
    // Makes each channel of the new bank count as changed, so the next moveAux is shown even if
    // level and name happen to match the old bank.
    auxLevels.fill (notShown);
    auxTimer.stopTimer();

    for (auto& n : auxNames)
        n = {};

    auxTouched.clear();
    auxBank = bank;
    startTimer (10);
}

void MackieMCU::touchAux (int channel)
{
    // The timer is shared and restarted by each touch, so the touched strips go back to their
    // names together, two seconds after the last touch.
    auxTouched.addIfNotAlreadyThere (channel);
    auxTimer.startTimer (2000);
}

void MackieMCU::restoreAuxNames()
{
    auxTimer.stopTimer();
    const auto touched = auxTouched;
    // The list is emptied first, because showAuxOnStrip would print the level again for a channel
    // still in it.
    auxTouched.clear();

    for (int i = touched.size(); --i >= 0;)
    {
        const int channel = touched.getUnchecked (i);

        if (! isValidChannel (channel))
            continue;

        // Copies, since moveAux writes both caches. Setting the cached level to notShown gets the
        // call past its test for repeats.
        const auto name = auxNames[(size_t) channel];
        const auto level = auxLevels[(size_t) channel];
        auxLevels[(size_t) channel] = notShown;
        moveAux (channel, name.toRawUTF8(), level);
    }
}

//==============================================================================
void MackieMCU::handleMessageFromUnit (int unit, const juce::MidiMessage& m)
{
    if (! isValidUnit (unit) || (unit != unitIndex && findExtenderAt (unit) == nullptr))
        return;

    const auto* d = m.getRawData();
    const int size = m.getRawDataSize();

    if (size < 1)
        return;

    const int status = d[0];

    if (status == 0xf0)
    {
        if (! MackieProtocol::isOnlineReport (m))
            return;

        if (unit == unitIndex)
        {
            initialiseDevice (true);
            refreshDeviceState();
        }
        else if (auto* x = findExtenderAt (unit))
        {
            x->initialiseDevice (true);
        }

        return;
    }

    // MIDI channel 1 only (and the master fader's E8); each needs its two data bytes.
    if (size < 3 || (d[1] & 0x80) != 0 || (d[2] & 0x80) != 0)
        return;

    if (status == 0xb0)
    {
        const int cc = d[1];

        // The pots of unit 1 arrive as channels 8 to 15. For the wheel, bit 0x40 gives the
        // direction and the size of the turn is ignored: each message scrubs by half a unit.
        if (cc >= 0x10 && cc <= 0x17)
            handlePotTurn (unit * 8 + (cc - 0x10), d[2]);
        else if (cc == 0x3c)
            userScrubbed ((d[2] & 0x40) != 0 ? -0.5f : 0.5f);
    }
    else if (status >= 0xe0 && status <= 0xe8)
    {
        // Sent back unchanged: the motor holds the fader where the hand left it.
        sendToUnit (unit, d, 3);

        // The unit now shows the position it sent, cached in the scale that goes out (it reads
        // 16240 as the top, and 16383 is sent for it): the Edit's move to that same position
        // does not pull the motor off where the hand left it.
        const auto position = MackieProtocol::faderPositionOf (d[1], d[2]);
        faderValues[(size_t) unit][(size_t) (status - 0xe0)] = MackieProtocol::toFaderValue (position);

        handleFaderMove (unit, status - 0xe0, position);
    }
    else if (status == 0x90)
    {
        // A release comes with the same status and a zero in the second data byte; a 0x80 message
        // is not handled.
        handleButton (unit, d[1], d[2] > 0);
    }
}

void MackieMCU::handlePotTurn (int channel, int value)
{
    if (! isValidChannel (channel))
        return;

    auto& pos = potPositions[(size_t) channel];
    // Adds the turn to the position last shown and holds it at the ends, so turning past an end
    // builds up nothing that must be turned back. A position of 0.5 gives t = 0.75 for the targets
    // that run from 0 to 1.
    pos = juce::jlimit (-1.0f, 1.0f, pos + MackieProtocol::potDeltaOf (value));
    const float p = pos, t = (p + 1.0f) * 0.5f;

    // While flipped the pot is the channel's level in every mode. In mode 3 an unflipped turn has
    // no target.
    if (flipped)                userMovedFader (channel, t);
    else if (mode == 1)         userMovedParameterControl (channel, t);
    else if (mode == 2)         { userMovedAux (channel, t); touchAux (channel); }
    else if (mode == 0)         userMovedPanPot (channel, p);
}

void MackieMCU::handleFaderMove (int unit, int strip, float position)
{
    // Strip 8 is the master fader, which neither the mode nor flipping affects.
    if (strip == 8)
    {
        userMovedMasterLevelFader (position);
        return;
    }

    const int channel = unit * 8 + strip;

    // The mirror of handlePotTurn: while flipped the fader takes over the pot's job, and in mode 0
    // a position of 0.75 means a pan of 0.5.
    if (! flipped)              userMovedFader (channel, position);
    else if (mode == 1)         userMovedParameterControl (channel, position);
    else if (mode == 2)         { userMovedAux (channel, position); touchAux (channel); }
    else if (mode == 0)         userMovedPanPot (channel, position * 2.0f - 1.0f);
}

void MackieMCU::handleButton (int unit, int note, bool isPressed)
{
    const int units = getNumUnits();
    const bool shift = shiftHeld;

    // The buttons that act on release as well.
    switch (note)
    {
        case 0x34:
            cpuDisplayOn = isPressed;

            if (isPressed)
            {
                // The load is shown while the button is held. It is also drawn at once, as the
                // timer's first tick is 497 ms away.
                cpuMeterTimer.startTimer (497);
                showCpuLoad();
            }
            else
            {
                cpuMeterTimer.stopTimer();
                showAssignmentMode();
            }
            return;

        case 0x46:
            shiftHeld = isPressed;
            return;

        case 0x5b:
            if (isPressed)
            {
                const auto now = clock();

                // Jumps if the last press that started a rewind is less than rewindDoublePressMs
                // ago. The jump returns before lastRewindPress is set and before a rewind starts;
                // the release that follows still reaches userPressedRewind with false.
                if (now - lastRewindPress < (juce::uint32) rewindDoublePressMs)
                {
                    jumpToSelectionStart();
                    return;
                }

                lastRewindPress = now;
            }

            userPressedRewind (isPressed);
            sendLight (unitIndex, 0x5b, isPressed);
            return;

        case 0x5c:
            userPressedFastForward (isPressed);
            sendLight (unitIndex, 0x5c, isPressed);
            return;

        case 0x5f:
            // Record alone starts nothing: while held it turns play, 0x5e, into record, and with
            // shift its press arms the inputs.
            recordHeld = isPressed;

            if (isPressed && shift)
                armAllInputs();
            return;

        default:
            break;
    }

    // From here on buttons act on the press only; without this test each would act a second time
    // on release.
    if (! isPressed)
        return;

    // The first five rows of eight notes belong to strips. Note 0x13 from unit 1 is strip 3, so
    // channel 11, and 0x13 >> 3 = 2 makes it mute. The notes above mean the same from whichever
    // unit they come.
    if (note < 0x28)
    {
        handleChannelButton (unit * 8 + (note & 7), note);
        return;
    }

    switch (note)
    {
        case 0x28:  setAssignmentMode (0); break;
        case 0x29:  setAssignmentMode (2); break;
        case 0x2a:  setAssignmentMode (1); break;
        case 0x2b:  setAssignmentMode (3); break;

        case 0x2c:
        case 0x2d:
        {
            // With shift the pair steps the program of the parameter source. Otherwise it moves a
            // parameter or marker bank by the width of the whole chain, 16 slots for two units,
            // but auxes by one bank; in mode 0 it does nothing.
            const int dir = note == 0x2c ? -1 : 1;

            if (shift)
            {
                if (controller != nullptr)
                    controller->changeParamSourceProgram (dir);
            }
            else if (mode == 1)     changeParamBank (dir * 8 * units);
            else if (mode == 2)     { changeAuxBank (dir); changeFaderBank (0); }
            else if (mode == 3)     changeMarkerBank (dir * 8 * units);
            break;
        }

        case 0x2e:  changeFaderBank (-8 * units); break;
        case 0x2f:  changeFaderBank (8 * units); break;
        case 0x30:  changeFaderBank (-1); break;
        case 0x31:  changeFaderBank (1); break;
        case 0x32:  toggleFlip(); break;

        case 0x33:
            // Select and zoom exclude each other, since both give the cursor keys a new meaning,
            // so turning to one drops the other and its light. 0x64 below does the reverse.
            selectMode = ! selectMode;
            sendLight (unitIndex, 0x33, selectMode);
            zoomMode = false;
            sendLight (unitIndex, 0x64, false);
            break;

        case 0x35:  cycleTimecodeFormat(); break;
        case 0x36:  toggleParamSourceTrackPlugins(); break;
        case 0x37:  performIfNotSafeRecording ([this] { toggleMasterPlugins(); }); break;
        case 0x38:  if (shift) jumpToMarkIn(); else setMarkIn(); break;
        case 0x39:  if (shift) jumpToMarkOut(); else setMarkOut(); break;
        case 0x3a:  cut(); break;
        case 0x3b:  copy(); break;
        case 0x3c:  paste (shift); break;
        case 0x3d:  deleteSelected (shift); break;
        case 0x3e:
            // Shift adds the zoom to the track fit rather than replacing it.
            if (shift)
                zoomToEdit();

            fitTracks();
            break;

        case 0x3f:  zoomToEdit(); break;
        case 0x40:  jumpToPreviousMarker(); break;
        case 0x41:  jumpToNextMarker(); break;
        case 0x42:  if (shift) insertTimeSignatureChange(); else insertTempoChange(); break;
        case 0x43:  performIfNotSafeRecording ([] { ApplicationServices::get().showProjectsTab(); }); break;
        case 0x44:  performIfNotSafeRecording ([] { ApplicationServices::get().showSettingsTab(); }); break;
        case 0x45:  performIfNotSafeRecording ([] { ApplicationServices::get().showEditTab(); }); break;
        case 0x47:  if (shift) insertPitchChange(); else insertMarker(); break;
        case 0x48:  nudgeLeft(); break;
        case 0x49:  nudgeRight(); break;

        case 0x4a:
        {
            auto& services = ApplicationServices::get();
            services.setBigInputMetersShown (! services.areBigInputMetersShown());
            updateMiscFeatures();
            break;
        }

        case 0x4d:  if (shift) saveAs(); else save(); break;
        case 0x4e:  undo(); break;
        case 0x4f:  redo(); break;
        case 0x50:  toggleAutomationWriting(); break;
        case 0x51:  toggleAutomationReading(); break;
        case 0x52:  ApplicationServices::get().resetAllOverloadIndicators(); break;
        case 0x54:  toggleLoop(); break;
        case 0x55:  togglePunch(); break;
        case 0x56:  toggleClick(); break;
        case 0x57:  toggleSnap(); break;

        case 0x58:
            if (auto* edit = getEdit())
                edit->endToEnd = ! edit->endToEnd.get();
            break;

        case 0x59:  toggleScrollWhenPlaying(); break;
        case 0x5a:  if (shift) toggleVideo(); else toggleMidiTimecodeSync(); break;
        case 0x5d:  userPressedStop(); break;
        case 0x5e:  if (recordHeld) record(); else play(); break;
        case 0x60:  handleCursor (0); break;
        case 0x61:  handleCursor (1); break;
        case 0x62:  handleCursor (2); break;
        case 0x63:  handleCursor (3); break;

        case 0x64:
            zoomMode = ! zoomMode;
            sendLight (unitIndex, 0x64, zoomMode);
            selectMode = false;
            sendLight (unitIndex, 0x33, false);
            break;

        case 0x66:  sendUserKey (userSwitchA); break;
        case 0x67:  sendUserKey (userSwitchB); break;
        default:    break;
    }
}

void MackieMCU::handleChannelButton (int channel, int note)
{
    if (! isValidChannel (channel))
        return;

    const bool shift = shiftHeld;

    switch (note >> 3)
    {
        case 0:  userPressedRecordArm (channel, shift); break;
        case 1:  if (shift) userPressedSoloIsolate (channel); else userPressedSolo (channel); break;
        case 2:  userPressedMute (channel, shift); break;
        case 3:  if (shift) selectFirstClipOnChannel (channel); else selectFirstPluginOnChannel (channel); break;

        default:
            // The V-Pot pressed: back to its centre, or the 0 dB position while flipped.
            potPositions[(size_t) channel] = 0.0f;

            // While flipped the pot stands for the level, so a press sets a fader position of
            // about 0.74 whatever the mode.
            if (flipped)            userMovedFader (channel, std::exp (-0.3f));
            else if (mode == 0)     userMovedPanPot (channel, 0.0f);
            else if (mode == 1)     nextParameterState (channel);
            else if (mode == 2)     toggleAuxMute (channel);
            else                    jumpToMarker (channel);
            break;
    }
}

void MackieMCU::handleCursor (int direction)
{
    // Zoom is tested first, then select; with both off the keys scroll. Directions run 0 up, 1
    // down, 2 left and 3 right.
    if (zoomMode)
    {
        switch (direction)
        {
            case 0:     enlargeTracks(); break;
            case 1:     if (shiftHeld) performIfNotSafeRecording ([] { EditCommands::zoomToSelection(); });
                        else shrinkTracks();
                        break;
            case 2:     zoomOut(); break;
            default:    zoomIn(); break;
        }
    }
    else if (selectMode)
    {
        selectOtherObjects (direction, mode == 1);
    }
    else
    {
        switch (direction)
        {
            case 0:     scrollTracksUp(); break;
            case 1:     scrollTracksDown(); break;
            case 2:     scrollLeft(); break;
            default:    scrollRight(); break;
        }
    }
}

void MackieMCU::toggleMasterPlugins()
{
    auto* edit = getEdit();

    if (edit == nullptr)
        return;

    const auto filters = edit->getMasterPluginList().getFilters();
    int numEnabled = 0;

    for (auto* f : filters)
        if (f->isEnabled())
            ++numEnabled;

    // If one or more are off, all are turned on; only a list that is wholly on is turned off. With
    // two of three enabled, the first press gives three and the next none. An empty list changes
    // nothing.
    const bool enable = numEnabled < filters.size();

    for (auto* f : filters)
        f->setEnabled (enable);
}

void MackieMCU::sendUserKey (int keyCode)
{
    ApplicationServices::get().sendKeyPressToFocusedComponent (juce::KeyPress (keyCode, juce::ModifierKeys(), 0));
}

} // namespace fervaline_engine

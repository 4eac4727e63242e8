/*
 * Turns the pushes and turns of 32 pots into actions on the edit, and shows tracks, plug-ins,
 * parameters, levels, sends or functions on their rings and displays, as one of six modes decides.
 * Input runs through acceptMidiMessage to handleButton or handleEncoder; values to show arrive
 * through calls such as moveFader, which act only in the mode they belong to. Ring changes go out
 * at once, if they differ from ringValues. Text is gathered in displayText, and handleAsyncUpdate
 * later sends what differs from lastSentDisplay, provided the unit is online.
 */
#include "fervaline_MackieC4.h"
#include "fervaline_MackieProtocol.h"
#include "../fervaline_ExternalController.h"
#include "../fervaline_ExternalControllerManager.h"
#include "../fervaline_SurfaceText.h"
#include "../../model/automation/fervaline_AutomationRecordManager.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tracks/fervaline_Track.h"
#include "../../model/view/fervaline_EditViewState.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{

namespace
{
    // Eight pots share an LCD line of 56 columns, so each has 56 / 8 = 7.
    constexpr int segmentWidth = 7;
    // Both values lie outside the 0..11 that setPotValue stores. ringUnknown therefore differs
    // from every real state and forces the next write out, and ringLit keeps a fully lit ring
    // apart from a single dot at 11.
    constexpr int ringUnknown = -1, ringLit = 12;

    // Pot p's function in mode 5.
    constexpr const char* functionLabels[MackieC4::numPots] = {
        "Proj.", "Sett.", "Edit", "Fit/Tracks", "Fit/Edit", "Big/Meters", "Show/Inputs", "Show/Filts",
        "Loop", "Punch", "Click", "Snap", "E-to-E", "Scroll", "Chase", "TC/Mode",
        "Cut", "Copy", "Paste", "Delete", "Mark-In", "Mark-Out", "Undo", "Redo",
        "Rtz", "Stop", "Play", "Record", "<<", ">>", "Auto/Play", "Auto/Rec."
    };

    // The pushes of pots 28 and 29 in mode 5: held down, not pressed once.
    constexpr int rewindNote = 60, fastForwardNote = 61;

}

MackieC4::MackieC4 (ExternalControllerManager& m)  : ControlSurface (m)
{
    deviceDescription = "Mackie C4";
    needsMidiInput = true;
    needsMidiBackChannel = true;
    wantsMidiClock = false;
    acceptsMidiLearn = false;
    numFaderChannels = 32;
    trackNameWidth = 6;
    numParameterControls = numPots;
    parameterLabelWidth = 6;
    auxLabelWidth = 6;
    startsOnAuxBankZero = true;
    followsTrackSelection = false;
}

MackieC4::~MackieC4()
{
    // Neither a timer tick nor a pending display update may reach an object that is being
    // destroyed.
    stopTimer();
    cancelPendingUpdate();
}

const char* MackieC4::getFunctionLabel (int pot) noexcept
{
    return juce::isPositiveAndBelow (pot, numPots) ? functionLabels[pot] : "";
}

// Reads the wanted text, which may not have been sent yet. Bytes that are still zero read as
// spaces, so a valid pot and line give seven characters.
juce::String MackieC4::getDisplaySegment (int pot, int line) const
{
    if (! juce::isPositiveAndBelow (pot, numPots) || ! juce::isPositiveAndBelow (line, 2))
        return {};

    auto& l = displayText[(size_t) pot / 8][(size_t) line];
    juce::String s;

    for (int i = 0; i < segmentWidth; ++i)
    {
        const char c = l[(size_t) ((pot % 8) * segmentWidth + i)];
        s << juce::String::charToString (c == 0 ? ' ' : c);
    }

    return s;
}

//==============================================================================
void MackieC4::send (const std::vector<juce::uint8>& bytes)
{
    // C4Translator answers refused arguments with an empty vector, so those calls end here without
    // a message. There is no test of isOnline: rings, lights and meter commands go out even before
    // the unit has replied.
    if (! bytes.empty())
        sendMidiBytes (bytes.data(), (int) bytes.size());
}

// Changes the two numbers and nothing else. The caller has to bring the display, rings and lights
// into line, usually through refresh, or they go on showing the old mode.
void MackieC4::setMode (int newMode, int numChannels)
{
    mode = newMode;
    numFaderChannels = numChannels;
}

int MackieC4::getChannelStart() const
{
    return controller != nullptr ? controller->getChannelStart() : 0;
}

// Only the buffer is written here. The many calls made while a page is built are gathered into one
// later handleAsyncUpdate, which sends just the columns that changed.
void MackieC4::setDisplaySegment (int pot, int line, const juce::String& text)
{
    if (! juce::isPositiveAndBelow (pot, numPots) || ! juce::isPositiveAndBelow (line, 2))
        return;

    // One byte per character, so the first seven bytes are the first seven characters.
    auto chars = SurfaceText::toDeviceText (text).substr (0, (size_t) segmentWidth);
    // An odd space goes to the right: "Pan" gets (7 - 3) / 2 = 2 spaces before and 2 after, while
    // "Edit" gets 1 before and 2 after. The full width is always written, so no part of a longer
    // old text remains.
    const auto padding = (size_t) (segmentWidth - (int) chars.size()) / 2;
    auto segment = std::string (padding, ' ') + chars;
    segment.resize ((size_t) segmentWidth, ' ');

    auto& l = displayText[(size_t) pot / 8][(size_t) line];
    std::copy (segment.begin(), segment.end(), l.begin() + (pot % 8) * segmentWidth);
    triggerAsyncUpdate();
}

void MackieC4::setPotValue (int pot, float value)
{
    if (! juce::isPositiveAndBelow (pot, numPots))
        return;

    // A negative value means a dark ring, while 0.0 still shows the leftmost dot. 0.0 gives 1, 0.5
    // gives 6 and 1.0 gives 11.
    const int position = value < 0.0f ? 0 : juce::jlimit (1, 11, juce::roundToInt (value * 10.0f + 1.0f));

    if (ringValues[(size_t) pot] != position)
    {
        ringValues[(size_t) pot] = position;
        send (C4Translator::ringDot (pot, position));
    }
}

// Shares the ringValues cache with setPotValue, so switching between a dot and a lit ring is seen
// as a change. Unlit is stored as 0, the same state as a dark dot ring, and is not sent again
// after one.
void MackieC4::setPotLit (int pot, bool lit)
{
    if (! juce::isPositiveAndBelow (pot, numPots))
        return;

    const int state = lit ? ringLit : 0;

    if (ringValues[(size_t) pot] != state)
    {
        ringValues[(size_t) pot] = state;
        send (C4Translator::ringLit (pot, lit));
    }
}

void MackieC4::allRingsOff()
{
    for (int pot = numPots; --pot >= 0;)
        setPotValue (pot, -1.0f);
}

void MackieC4::setMetersOn (bool on)
{
    // A repeated call sends nothing, so updateDisplayAndPots can call this on each pass.
    // initialiseDevice has to get round the test to force the commands out.
    if (metersOn == on)
        return;

    metersOn = on;

    // Only odd pots have meters: in mode 3 they are the pan pots, and channelLevelChanged sends
    // channel c's level to pot 2c + 1.
    for (int pot = 1; pot < numPots; pot += 2)
    {
        send (C4Translator::meterMode (pot, on));

        // What the meter covered on line 2 is written again.
        if (! on)
        {
            // handleAsyncUpdate puts spaces in place of zeros in the wanted text, so a zero here
            // matches no column and the whole segment counts as changed.
            auto& l = lastSentDisplay[(size_t) pot / 8][1];
            std::fill_n (l.begin() + (pot % 8) * segmentWidth, segmentWidth, (char) 0);
        }
    }

    if (! on)
        triggerAsyncUpdate();
}

void MackieC4::updateModeLights()
{
    // Modes 0 to 2 are steps of one path, from track to plug-in to parameters, and share a light.
    // The lock light is also on while a lock only waits for its next plug-in.
    send (C4Translator::light (0x05, mode <= 2));
    send (C4Translator::light (0x06, mode == 3));
    send (C4Translator::light (0x07, mode == 4));
    send (C4Translator::light (0x08, mode == 5));
    send (C4Translator::light (0x03, pluginLocked || lockPending));
    send (C4Translator::light (0x04, mode == 2 && paramSourceBypassed));
}

void MackieC4::updateFunctionLights()
{
    // In other modes the same rings show values, which these states would overwrite.
    if (mode != 5 || editViewState == nullptr)
        return;

    auto& view = *editViewState;
    auto& edit = view.edit;
    auto& automation = edit.getAutomationRecordManager();

    // The pot numbers are positions in functionLabels, so moving a label there means moving its
    // light here as well: 8 is "Loop", 30 is "Auto/Play".
    setPotLit (8, view.loopPlayback.get());
    setPotLit (9, edit.recordPunchInOut.get());
    setPotLit (10, edit.clickActive.get());
    setPotLit (11, view.snapToTimecode.get());
    setPotLit (12, edit.endToEnd.get());
    setPotLit (13, view.scrollWhenPlaying.get());
    setPotLit (14, edit.midiTimecodeEnabled.get());
    setPotLit (30, automation.isReadingAutomation());
    setPotLit (31, automation.isWritingAutomation());
}

void MackieC4::refresh()
{
    updateDisplayAndPots();
    updateModeLights();

    if (controller != nullptr)
    {
        controller->repaintParamSource();
        controller->redrawTracks();
    }
}

// Releases the lock from the present plug-in but keeps the wish for one. selectedPluginChanged or
// the plug-in choice in handlePotPush then turns the pending lock into a real one. Without a lock
// nothing changes.
void MackieC4::unlockToPending()
{
    if (pluginLocked)
    {
        pluginLocked = false;
        lockPending = true;
    }
}

//==============================================================================
void MackieC4::initialiseDevice (bool)
{
    // The reply to this request is what sets isOnline in acceptMidiMessage. Until it comes,
    // display text stays in the buffer.
    send (C4Translator::identityRequest());

    // With lastSentDisplay at zero no column matches the text to come, so both lines of all four
    // LCDs are sent in full whatever the unit showed before.
    for (auto* buffer : { &lastSentDisplay, &displayText })
        for (auto& lcd : *buffer)
            for (auto& line : lcd)
                line.fill (0);

    triggerAsyncUpdate();

    mode = 0;
    clearLock();
    trackOffset = 0;

    for (int pot = numPots; --pot >= 0;)
    {
        potValues[(size_t) pot] = 0.0f;
        // The stored state has to be unknown before setPotValue runs; a stored 0 would equal the
        // dark position, and the message that darkens the ring would be skipped.
        ringValues[(size_t) pot] = ringUnknown;
        setPotValue (pot, -1.0f);
    }

    // Pretends that the meters are on, so the next call passes its test for change and really
    // sends the off commands.
    metersOn = true;
    setMetersOn (false);
    updateDisplayAndPots();
}

void MackieC4::shutDownDevice()
{
    // Goes out before the flag is cleared. From then on handleAsyncUpdate, buttons and encoders do
    // nothing until another identity reply arrives.
    send (C4Translator::offline());
    isOnline = false;
}

void MackieC4::updateMiscFeatures()
{
    updateModeLights();
    updateDisplayAndPots();
}

void MackieC4::acceptMidiMessage (const juce::MidiMessage& m)
{
    const auto event = C4Translator::parseMessage (m);

    switch (event.kind)
    {
        case C4Translator::Kind::connectionQuery:
            // A query starts the unit from scratch: mode 0, dark rings and empty buffers. Only
            // then is the controller asked for its state, since the reset would wipe values that
            // came earlier.
            initialiseDevice (true);

            if (controller != nullptr)
            {
                controller->updateDeviceState();
                controller->changeParamBank (0);
            }

            // The state above may have been sent before the unit was online. The timer keeps
            // ticking until it is, and timerCallback then stops it and asks for the state once
            // more.
            startTimer (onlineRefreshMs);
            break;

        case C4Translator::Kind::identityReply:
            // Later replies change nothing, so a repeated one causes no extra display traffic.
            if (! isOnline)
            {
                isOnline = true;
                // What was written while the device was away goes out now.
                triggerAsyncUpdate();
            }
            break;

        case C4Translator::Kind::button:
            if (isOnline)
                handleButton (event.index, event.value > 0);
            break;

        case C4Translator::Kind::encoder:
            if (isOnline)
                handleEncoder (event.index, event.value);
            break;

        case C4Translator::Kind::none:
        case C4Translator::Kind::unusedSysEx1B:
        case C4Translator::Kind::unusedSysEx14:
        default:
            break;
    }
}

void MackieC4::timerCallback()
{
    if (! isOnline)
        return;

    stopTimer();

    if (controller != nullptr)
    {
        controller->updateDeviceState();
        controller->changeParamBank (0);
    }
}

//==============================================================================
void MackieC4::moveFader (int channel, float position)
{
    // Mode 3 shows 16 channels as pairs of pots: channel c has its level on pot 2c and its pan on
    // 2c + 1, so channel 5 uses pots 10 and 11.
    if (mode != 3 || ! juce::isPositiveAndBelow (channel, numPots / 2))
        return;

    // Stored so that the next turn in handleEncoder goes on from the value shown and does not jump
    // back to an older one.
    potValues[(size_t) (2 * channel)] = position;
    setPotValue (2 * channel, position);
}

void MackieC4::movePanPot (int channel, float pan)
{
    if (mode != 3 || ! juce::isPositiveAndBelow (channel, numPots / 2))
        return;

    // Brings a pan of -1..1 into the 0..1 of the pots: -0.5 becomes 0.25. handleEncoder reverses
    // this with v * 2 - 1, so the two have to change together.
    const float v = pan * 0.5f + 0.5f;
    potValues[(size_t) (2 * channel + 1)] = v;
    setPotValue (2 * channel + 1, v);
}

void MackieC4::moveAux (int channel, const char*, float position)
{
    // The top row of mode 4 chooses the bus, so the channels start on pot 8 and channel 23 has the
    // last one, pot 31.
    const int pot = channel + 8;

    if (mode != 4 || channel < 0 || pot >= numPots)
        return;

    potValues[(size_t) pot] = position;
    setDisplaySegment (pot, 1, MackieProtocol::auxLevelText (position));
    setPotValue (pot, position);
}

void MackieC4::clearAux (int channel)
{
    const int pot = channel + 8;

    if (mode != 4 || channel < 0 || pot >= numPots)
        return;

    setDisplaySegment (pot, 1, {});
    setPotLit (pot, false);
}

void MackieC4::faderBankChanged (int, const juce::StringArray& names)
{
    if (mode == 3)
    {
        for (int c = 0; c < numPots / 2; ++c)
        {
            const int pot = 2 * c;
            // An index past the end of the names gives an empty string, so pairs without a track
            // reach the branch that clears them.
            const auto name = names[c];

            if (name.isNotEmpty())
            {
                setDisplaySegment (pot, 1, name);
                setDisplaySegment (pot, 0, "Level");
                setDisplaySegment (pot + 1, 0, "Pan");
            }
            else
            {
                clearSegment (pot);
                clearSegment (pot + 1);
            }
        }
    }
    else if (mode == 4)
    {
        // All rings go dark before the chosen bus is lit again; done the other way round, its
        // light would be lost. moveAux later sets the channel rings and fills the second lines
        // cleared below.
        allRingsOff();
        auto* edit = getEdit();

        if (edit == nullptr)
            return;

        if (juce::isPositiveAndBelow (selectedAuxBank, 8))
            setPotLit (selectedAuxBank, true);

        for (int bus = 0; bus < 8; ++bus)
        {
            auto name = edit->getAuxBusName (bus);
            setDisplaySegment (bus, 0, name.isNotEmpty() ? name : "Bus #" + juce::String (bus + 1));
            setDisplaySegment (bus, 1, {});
        }

        for (int c = 0; c < 24; ++c)
        {
            setDisplaySegment (8 + c, 0, names[c]);
            setDisplaySegment (8 + c, 1, {});
        }
    }
}

void MackieC4::channelLevelChanged (int channel, float level)
{
    if (mode != 3 || ! juce::isPositiveAndBelow (channel, numPots / 2))
        return;

    // Levels go out without a cache, even when the step is the same as before. 0.5 gives 6, and
    // values outside 0..1 end at 0 or 12.
    send (C4Translator::meterLevel (2 * channel + 1, juce::jlimit (0, 12, juce::roundToInt (level * 12.0f))));
}

void MackieC4::parameterChanged (int slot, const ParameterSetting& setting)
{
    if (mode != 2 || ! juce::isPositiveAndBelow (slot, numPots))
        return;

    potValues[(size_t) slot] = setting.value;
    setPotValue (slot, setting.value);
    setDisplaySegment (slot, 0, juce::String::fromUTF8 (setting.label));
    setDisplaySegment (slot, 1, juce::String::fromUTF8 (setting.valueText));
}

void MackieC4::clearParameter (int slot)
{
    if (mode != 2 || ! juce::isPositiveAndBelow (slot, numPots))
        return;

    potValues[(size_t) slot] = 0.0f;
    setPotValue (slot, -1.0f);
    clearSegment (slot);
}

// Moves the lit ring in the top row from the old bus to the new one. Any bank number is stored,
// even one outside 0..7, so each use of selectedAuxBank as a pot number needs its own range test.
void MackieC4::auxBankChanged (int bank)
{
    if (mode != 4)
        return;

    if (juce::isPositiveAndBelow (selectedAuxBank, 8))
        setPotLit (selectedAuxBank, false);

    if (juce::isPositiveAndBelow (bank, 8))
        setPotLit (bank, true);

    selectedAuxBank = bank;
}

void MackieC4::selectedPluginChanged()
{
    if (mode > 2)
        return;

    // Kept before setMode changes the mode. A plug-in chosen elsewhere while this unit still shows
    // tracks or plug-ins takes it straight to the parameters.
    const bool wasChoosing = mode < 2;

    if (wasChoosing)
        setMode (2, 16);

    // A pending lock takes hold of the new plug-in. Without one, the change of plug-in leaves the
    // unit unlocked.
    pluginLocked = lockPending;
    lockPending = false;

    if (wasChoosing)
        updateModeLights();
}

void MackieC4::pluginBypassChanged (bool isBypassed)
{
    paramSourceBypassed = isBypassed;
    updateModeLights();
}

//==============================================================================
void MackieC4::updateDisplayAndPots()
{
    // The bank and refresh calls below may lead back here; a nested call returns at once, and the
    // guard resets the flag on each way out.
    if (isRefreshing)
        return;

    const juce::ScopedValueSetter<bool> guard (isRefreshing, true);
    // Comes before the pages are written, because switching off also marks the text under the
    // meters to be sent again.
    setMetersOn (mode == 3);

    switch (mode)
    {
        case 0:
            allRingsOff();

            for (int pot = 0; pot < numPots; ++pot)
            {
                // Pots past the last track find none and get an empty name, which overwrites what
                // the page before left there.
                auto* track = manager.findTrackOnChannel (trackOffset + pot);
                setDisplaySegment (pot, 0, track != nullptr ? SurfaceText::shortenName (track->getName(), 6) : juce::String());
                setDisplaySegment (pot, 1, {});
            }
            break;

        case 1:
            allRingsOff();

            if (auto* track = manager.findTrackOnChannel (selectedTrackChannel))
            {
                const auto filters = track->getPluginList().getFilters();

                for (int pot = 0; pot < numPots; ++pot)
                {
                    auto* f = filters[pot];
                    setDisplaySegment (pot, 0, f != nullptr ? SurfaceText::shortenName (f->getShortName (6), 6) : juce::String());
                    setDisplaySegment (pot, 1, {});
                }
            }
            break;

        case 2:
            refreshDeviceState();
            break;

        case 3:
            // A step of zero leaves the bank where it is and is made for its answer:
            // faderBankChanged fills in the names.
            changeFaderBank (0);
            break;

        case 4:
            changeFaderBank (0);
            changeAuxBank (0);
            break;

        case 5:
            for (int pot = 0; pot < numPots; ++pot)
            {
                const juce::String label (functionLabels[pot]);
                // The slash divides a label between the lines: "Fit/Tracks" shows "Fit" above
                // "Tracks". A label without one, such as "Loop", stays whole on the first line and
                // leaves the second empty.
                setDisplaySegment (pot, 0, label.upToFirstOccurrenceOf ("/", false, false));
                setDisplaySegment (pot, 1, label.fromFirstOccurrenceOf ("/", false, false));
                setPotValue (pot, -1.0f);
            }

            // Has to follow the loop, which darkens all rings; only the functions that are on are
            // lit again.
            updateFunctionLights();
            break;

        default:
            break;
    }

    updateModeLights();
}

void MackieC4::handleAsyncUpdate()
{
    // The buffer keeps its changes while the unit is away, and the identity reply triggers another
    // pass that sends them.
    if (! isOnline)
        return;

    // Places the dividing bar of mode 2 on the first LCD: at column 13 for a bank start of 0 and
    // at 13 - 7 = 6 for 1. From 2 on both name slots are out of view and no bar is drawn.
    const int paramBankStart = controller != nullptr ? controller->getParamBankStart() : 0;

    for (int lcd = 0; lcd < C4Translator::numLcds; ++lcd)
    {
        for (int lineIndex = 0; lineIndex < 2; ++lineIndex)
        {
            auto& line = displayText[(size_t) lcd][(size_t) lineIndex];
            auto& sent = lastSentDisplay[(size_t) lcd][(size_t) lineIndex];

            // Zeros become spaces before the comparison, so a cleared segment really blanks what
            // the LCD shows.
            for (int i = 0; i < C4Translator::lcdLineLength; ++i)
                if (line[(size_t) i] == 0)
                    line[(size_t) i] = ' ';

            line[(size_t) C4Translator::lcdLineLength] = 0;

            if (mode == 3)
            {
                // These are the last columns of segments 1, 3 and 5, so each bar closes a pair of
                // level and pan. The fourth pair would end at column 55, which lcdText does not
                // reach.
                for (int column : { 13, 27, 41 })
                    line[(size_t) column] = '|';
            }
            else if (mode == 2 && lcd == 0 && paramBankStart < 2)
            {
                // The track and plug-in names in the first two slots stand apart from the parameters.
                line[(size_t) (13 - segmentWidth * paramBankStart)] = '|';
            }

            // One message covers everything from the first to the last difference. Changes at
            // columns 3 and 9 send the seven characters from 3 to 9, including the equal ones
            // between them.
            int first = -1, last = -1;

            for (int i = 0; i < C4Translator::lcdLineLength; ++i)
            {
                if (line[(size_t) i] != sent[(size_t) i])
                {
                    if (first < 0)
                        first = i;

                    last = i;
                }
            }

            if (first < 0)
                continue;

            // The whole line is recorded as sent, column 55 included. A lone change there gives an
            // empty message, which send drops, and this copy keeps it from being found again on
            // each pass.
            std::copy (line.begin(), line.begin() + C4Translator::lcdLineLength, sent.begin());
            send (C4Translator::lcdText (lcd, lineIndex, first, line.data() + first, last - first + 1));
        }
    }
}

//==============================================================================
void MackieC4::handleButton (int note, bool isPressed)
{
    // These two need the release as well as the press to end the winding, so they come before the
    // test that drops releases. Their notes are 32 + 28 and 32 + 29, the pushes of pots 28 and 29.
    if (mode == 5 && (note == rewindNote || note == fastForwardNote))
    {
        if (note == rewindNote)
            userPressedRewind (isPressed);
        else
            userPressedFastForward (isPressed);

        return;
    }

    if (! isPressed)
        return;

    const bool hasEdit = getEdit() != nullptr;

    switch (note)
    {
        case 0:
            ApplicationServices::get().showBubbleMessage (TRANS ("Sorry - C4-split mode is not yet implemented!"));
            break;

        case 3:
            if (mode == 2)
            {
                // A pending lock counts as locked here, as the light is on for both, so one push
                // always turns it off.
                if (pluginLocked || lockPending)
                    clearLock();
                else
                    pluginLocked = true;

                updateModeLights();
            }
            break;

        case 4:
            if (controller != nullptr)
                controller->toggleParamSourceBypass();
            break;

        case 5:
            setMode (0, 32);
            trackOffset = 0;

            // A lock that is only pending is left alone, so it can still take hold of the plug-in
            // chosen next.
            if (pluginLocked)
                clearLock();

            changeFaderBank (0);
            refresh();
            break;

        // The channel counts follow the layouts: 16 pairs of level and pan in mode 3, and 24 sends
        // below the row of buses in mode 4. They are set before refresh, which fills the page.
        case 6:     setMode (3, 16); clearLock(); refresh(); break;
        case 7:     setMode (4, 24); clearLock(); refresh(); break;
        case 8:     setMode (5, 16); clearLock(); refresh(); break;

        case 9:
        case 10:
        {
            const int delta = note == 9 ? -8 : 8;

            if (mode == 0)
            {
                if (! hasEdit)
                {
                    if (note == 9)
                        redrawTracks();

                    break;
                }

                changeFaderBank (delta);
                // Read back and not added up here, so the display follows the start that the
                // controller settled on.
                trackOffset = getChannelStart();
                updateDisplayAndPots();

                if (note == 9)
                    redrawTracks();
            }
            else if (mode == 2)
            {
                changeParamBank (delta);
            }
            else if (mode == 3 || mode == 4)
            {
                changeFaderBank (delta);
            }
            break;
        }

        case 11:
        case 12:
        {
            const int delta = note == 11 ? -1 : 1;

            if (mode == 0)
            {
                // Moves only this unit's view, not the shared fader bank. With 40 tracks the last
                // offset is 40 - 32 = 8; with 20 the inner limit is -12, and the outer jmax makes
                // it 0.
                trackOffset = juce::jmax (0, juce::jmin (trackOffset + delta, manager.getNumChannelTracks() - numPots));
                updateDisplayAndPots();
            }
            else if (mode == 2)
            {
                changeParamBank (delta);
            }
            else if (mode == 3)
            {
                changeFaderBank (delta);
            }
            break;
        }

        case 13:
            // Goes back one step, from parameters to plug-ins or from plug-ins to tracks. Modes 3
            // to 5 stay as they are, but the unlocking and redrawing below still happen.
            if (mode == 1)
            {
                setMode (0, 32);
                updateModeLights();
            }
            else if (mode == 2)
            {
                setMode (1, 16);
                updateModeLights();
            }

            unlockToPending();
            changeFaderBank (0);
            updateDisplayAndPots();
            repaintParamSource();
            redrawTracks();
            break;

        case 14:
            if (mode == 2 && controller != nullptr)
                controller->toggleParamSourceTrackSolo();
            break;

        case 15:
        case 16:
            if (controller != nullptr)
                controller->changeParamSourceProgram (note == 15 ? -1 : 1);
            break;

        case 17: case 18: case 19: case 20:
            // The selection is about to move to another object, so a lock has to let go first and
            // wait for the plug-in that comes next.
            unlockToPending();
            selectOtherObjects (note - 17, true);
            break;

        default:
            // Notes 32 to 63 are the pushes of pots 0 to 31.
            if (note >= 32 && note < 32 + numPots)
                handlePotPush (note - 32);
            break;
    }
}

void MackieC4::handlePotPush (int pot)
{
    switch (mode)
    {
        case 0:
            setMode (1, 16);
            // Kept as a channel number and not as a track pointer, so mode 1 looks the track up
            // afresh and copes with one that has gone.
            selectedTrackChannel = trackOffset + pot;
            refresh();
            break;

        case 1:
        {
            auto* track = manager.findTrackOnChannel (selectedTrackChannel);
            auto* filter = track != nullptr ? track->getPluginList().getFilters()[pot] : nullptr;

            if (filter == nullptr)
                break;

            // The mode changes before the selection does, so selectedPluginChanged finds mode 2
            // and does not treat this as a choice made elsewhere.
            setMode (2, 16);
            pluginLocked = lockPending;
            lockPending = false;

            if (auto* selection = getSelectionManager())
                selection->select (filter, false);

            updateModeLights();
            repaintParamSource();
            redrawTracks();
            // Makes a taken lock pending again, the state that selectedPluginChanged turns into a
            // lock if it runs after this point.
            unlockToPending();
            break;
        }

        case 2:
            nextParameterState (pot);
            break;

        case 3:
            // A push resets the control: level pots go to 0 dB and pan pots to the centre.
            if (pot % 2 == 0)
                userMovedFader (pot / 2, VolumeAndPanFilter::zeroDbPosition);
            else
                userMovedPanPot (pot / 2, 0.0f);
            break;

        case 4:
            // changeAuxBank takes a step and not a bus number: with bus 2 chosen, a push on pot 5
            // asks for 5 - 2 = 3.
            if (pot < 8)
                changeAuxBank (pot - selectedAuxBank);
            else
                toggleAuxMute (pot - 8);
            break;

        case 5:
            // performFunction uses transport without a test of its own, so this one has to stay in
            // front of it.
            if (transport != nullptr && ! isSafeRecording())
                performFunction (functionLabels[pot]);
            break;

        default:
            break;
    }
}

void MackieC4::handleEncoder (int pot, int steps)
{
    if (! juce::isPositiveAndBelow (pot, numPots))
        return;

    // One step is 0.025, so 40 steps cross the whole range, and further turning at either end adds
    // nothing that has to be wound back.
    const float v = juce::jlimit (0.0f, 1.0f, potValues[(size_t) pot] + (float) steps * 0.025f);
    potValues[(size_t) pot] = v;

    // Only the new value is passed on here; the ring moves when the matching call, such as
    // moveFader, comes back. In modes 0, 1 and 5, and on the top row of mode 4, a turn just
    // changes potValues.
    if (mode == 2)
        userMovedParameterControl (pot, v);
    else if (mode == 3 && pot % 2 == 0)
        userMovedFader (pot / 2, v);
    else if (mode == 3)
        userMovedPanPot (pot / 2, v * 2.0f - 1.0f);
    else if (mode == 4 && pot >= 8)
        userMovedAux (pot - 8, v);
}

// The display text is also the key: a label changed in functionLabels has to change here too, or
// its push does nothing. "<<" and ">>" have no branch because handleButton deals with them first.
void MackieC4::performFunction (const juce::String& label)
{
    auto& services = ApplicationServices::get();

    // Show/Inputs and Show/Filts test editViewState themselves, as the caller vouches only for
    // transport. Stop reads Ctrl at the moment of the push and, while it is held, asks for the
    // opposite return-to-start choice.
    if (label == "Proj.")               services.showProjectsTab();
    else if (label == "Sett.")          services.showSettingsTab();
    else if (label == "Fit/Tracks")     fitTracks();
    else if (label == "Fit/Edit")       zoomToEdit();
    else if (label == "Big/Meters")     services.setBigInputMetersShown (! services.areBigInputMetersShown());
    else if (label == "Show/Inputs")    { if (editViewState != nullptr) editViewState->inputsVisible = ! editViewState->inputsVisible.get(); }
    else if (label == "Show/Filts")     { if (editViewState != nullptr) editViewState->filtersVisible = ! editViewState->filtersVisible.get(); }
    else if (label == "Loop")           toggleLoop();
    else if (label == "Punch")          togglePunch();
    else if (label == "Click")          toggleClick();
    else if (label == "Snap")           toggleSnap();
    else if (label == "E-to-E")         toggleEndToEnd();
    else if (label == "Scroll")         toggleScrollWhenPlaying();
    else if (label == "Chase")          toggleMidiTimecodeSync();
    else if (label == "TC/Mode")        cycleTimecodeFormat();
    else if (label == "Cut")            cut();
    else if (label == "Copy")           copy();
    else if (label == "Paste")          paste (false);
    else if (label == "Delete")         deleteSelected (false);
    else if (label == "Mark-In")        setMarkIn();
    else if (label == "Mark-Out")       setMarkOut();
    else if (label == "Undo")           undo();
    else if (label == "Redo")           redo();
    else if (label == "Rtz")            jumpToSelectionStart();
    else if (label == "Play")           transport->play (true);
    else if (label == "Record")         record();
    else if (label == "Auto/Play")      toggleAutomationReading();
    else if (label == "Auto/Rec.")      toggleAutomationWriting();
    else if (label == "Stop")
        transport->stop ({ .canSendMMCStop = true,
                           .invertReturnToStartPosSelection = juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown() });
}

} // namespace fervaline_engine

/*
 * Turns state callbacks from the base class into display text and light messages, and the unit's
 * notes and wheel turns into user actions. Callbacks store what they need and compose text into
 * one buffer; a deferred update compares that with a copy of what was last sent and transmits the
 * difference. The identity reply sets the online flag, which gates the lights and most redraws but
 * not the input: buttons and wheel act without it. The wheel works from the stored level and pan,
 * which change only when the base calls back with new values.
 */
#include "fervaline_Tranzport.h"
#include "fervaline_FrontierProtocol.h"
#include "../fervaline_ExternalControllerManager.h"
#include "../fervaline_SurfaceText.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tracks/fervaline_AudioTrack.h"
#include "../../model/tracks/fervaline_FolderTrack.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace fervaline_engine
{

namespace
{
    constexpr auto product = FrontierProtocol::tranzportProduct;

    // The lights that start-up and shut-down switch off, in this order.
    constexpr int allLights[] = { TranzportControlSurface::recordLight, TranzportControlSurface::recordArmLight,
                                  TranzportControlSurface::muteLight, TranzportControlSurface::soloLight,
                                  TranzportControlSurface::anySoloLight, TranzportControlSurface::punchLight,
                                  TranzportControlSurface::loopLight };

    // Cells count from 0 across both lines, so the position takes cells 26 to 39, the end of the
    // bottom line, and leaves cells 20 to 25 for the six-character track label.
    constexpr int positionOffset = 26, positionWidth = 14;

    // Notes received from the buttons. Several, such as loop at 0x56 and solo at 0x08, are also
    // the note of the matching light, so one number serves both directions.
    enum Button
    {
        rewind = 0x5b, fastForward = 0x5c, stopButton = 0x5d, playButton = 0x5e, recordButton = 0x5f,
        trackLeft = 0x30, trackRight = 0x31, recordArm = 0x00, mute = 0x10, solo = 0x08,
        markIn = 0x57, markOut = 0x58, punch = 0x78, loop = 0x56, previousMarker = 0x54,
        addMarker = 0x52, nextMarker = 0x55, undoButton = 0x4c, shift = 0x79, secondRecord = 0x67
    };

    // The count must not be negative: the cast would turn it into an enormous length.
    std::string spaces (int n)      { return std::string ((size_t) n, ' '); }
}

// Both buffers must stay exactly displayLength characters long, because writeToDisplay and
// handleAsyncUpdate index them without checking their size.
TranzportControlSurface::TranzportControlSurface (ExternalControllerManager& m)
    : QuietControlSurface (m), display (spaces (displayLength)), sentDisplay (spaces (displayLength))
{
    deviceDescription = "Frontier Design Group Tranzport";
    needsMidiInput = true;
    needsMidiBackChannel = true;
    // With a single channel in the bank, the user actions further down pass channel 0.
    numFaderChannels = 1;
    trackNameWidth = 11;
    followsTrackSelection = true;
}

TranzportControlSurface::~TranzportControlSurface()
{
    // AsyncUpdater must not be destroyed with an update pending, as its callback would reach a
    // dead object.
    cancelPendingUpdate();
}

//==============================================================================
std::string TranzportControlSurface::composeTopLine (const juce::String& name, float level, float pan, bool wheelMovesPan)
{
    char line[lineLength + 1];

    // The name keeps 10 characters: the fields after it would overwrite the rest.
    std::snprintf (line, sizeof (line), "%-10.10s%10s", SurfaceText::toDeviceText (name).c_str(), "");
    // The tilde in cell 10 points at the level that follows it; in pan mode the mark is placed at
    // the end instead, once the pan is written.
    line[10] = wheelMovesPan ? ' ' : '~';

    // This is the natural logarithm: a level of 1.0 gives +6.0 and 0.5 about -7.9. Zero, negative
    // and NaN levels fail the comparison, so log never sees them.
    const double db = level > 0.0f ? 20.0 * std::log ((double) level) + 6.0 : -1000.0;

    // The lower bound keeps the sign and whole decibels within three characters; anything quieter
    // shows as -INF.
    if (level > 0.0f && db >= -99.0)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%+4.1f", db);
        // Only four characters are copied. "+6.0" fits whole, while a level of 0.25 gives "-21.7",
        // is cut to "-21." and then has its trailing point blanked.
        std::memcpy (line + 11, text, 4);

        if (line[14] == '.')
            line[14] = ' ';

        line[15] = line[16] = ' ';
    }
    else
    {
        std::memcpy (line + 11, "-INF", 4);
    }

    // NaN would pass through jlimit, and converting it to int is undefined.
    if (! std::isfinite (pan))
        pan = 0.0f;

    // The fraction is cut, not rounded: -0.256 becomes 25 and shows as 25L, and 0.004 becomes 0
    // and shows as C. The limits keep the number to three digits, since 10.0 would otherwise give
    // 1000.
    const int percent = juce::jmin (999, (int) std::abs (juce::jlimit (-10.0f, 10.0f, pan) * 100.0f));

    if (percent == 0)
    {
        line[19] = 'C';
    }
    else
    {
        char text[8];
        std::snprintf (text, sizeof (text), "%3d", percent);
        std::memcpy (line + 16, text, 3);
        line[19] = pan < 0.0f ? 'L' : 'R';
    }

    std::string result (line, (size_t) lineLength);

    for (auto& c : result)
        if (c == 0)
            c = ' ';

    // The last blank is the one just before the pan text: " 25L" becomes "~25L", a centred pan
    // becomes "~C", and "100L" gets its tilde in cell 15.
    if (wheelMovesPan)
        if (auto lastSpace = result.find_last_of (' '); lastSpace != std::string::npos)
            result[lastSpace] = '~';

    return result;
}

juce::String TranzportControlSurface::getTrackLabel (const Track* track)
{
    if (track == nullptr)
        return {};

    // Built from the translated word, so the label follows the user's language: "Track" gives "Tr"
    // plus "k", lowered to "trk".
    auto word = TRANS ("Track");
    auto shortForm = (word.substring (0, 2) + word.getLastCharacters (1)).toLowerCase();
    int number = 0;

    if (auto* audio = dynamic_cast<const AudioTrack*> (track))
    {
        number = audio->getAudioTrackNumber();
    }
    else if (dynamic_cast<const FolderTrack*> (track) != nullptr)
    {
        shortForm = "fld";

        // Counts folders in the order collectAllTracks gives them, this one included, so the first
        // folder is number 1.
        for (auto* t : collectAllTracks (track->edit))
        {
            if (dynamic_cast<FolderTrack*> (t) != nullptr)
                ++number;

            if (t == track)
                break;
        }
    }
    else
    {
        return {};
    }

    char text[48];
    // The trailing blanks let a one-digit number fill all six characters, as in "trk 3 ".
    std::snprintf (text, sizeof (text), "%s %d   ", SurfaceText::toDeviceText (shortForm).c_str(), number);
    return juce::String (text).substring (0, 6);
}

std::string TranzportControlSurface::composePosition (int barsOrHours, int beatsOrMinutes, int ticksOrSeconds,
                                                      int millisecsOrFrames, bool isBarsBeats, bool isFrames)
{
    char text[16];

    if (isBarsBeats)
        std::snprintf (text, sizeof (text), "%d|%d|%03d", barsOrHours, beatsOrMinutes, ticksOrSeconds);
    else if (isFrames)
        std::snprintf (text, sizeof (text), "%02d:%02d:%02d.%02d", barsOrHours, beatsOrMinutes, ticksOrSeconds, millisecsOrFrames);
    else
        std::snprintf (text, sizeof (text), "%02d:%02d:%02d.%03d", barsOrHours, beatsOrMinutes, ticksOrSeconds, millisecsOrFrames);

    std::string s (text);

    // Keeps the right-hand end, where the finest units are, and ensures the blank count below
    // cannot go negative. "1|1|000" has 7 characters and gets 7 blanks in front.
    if (s.size() > (size_t) positionWidth)
        s = s.substr (s.size() - (size_t) positionWidth);

    return spaces (positionWidth - (int) s.size()) + s;
}

//==============================================================================
void TranzportControlSurface::send (const std::vector<juce::uint8>& bytes)
{
    sendMidiBytes (bytes.data(), (int) bytes.size());
}

void TranzportControlSurface::sendLight (int note, bool on)
{
    // A change that arrives while offline is dropped, not queued; acceptMidiMessage requests a
    // refresh when the unit first answers.
    if (online)
        send (FrontierProtocol::light (note, on));
}

void TranzportControlSurface::blankDisplayAndLights()
{
    cancelPendingUpdate();
    // Both buffers are blanked along with the full-length message below, so later updates send
    // only what differs from a blank display.
    display = sentDisplay = spaces (displayLength);
    send (FrontierProtocol::displayText (product, 0, display));

    // These go straight to send because sendLight would drop them while offline.
    for (auto note : allLights)
        send (FrontierProtocol::light (note, false));
}

// Ignores its argument and leaves the online flag alone; that waits for the reply to the identity
// request.
void TranzportControlSurface::initialiseDevice (bool)
{
    send (FrontierProtocol::nativeMode (product));
    send (FrontierProtocol::identityRequest());
    blankDisplayAndLights();
}

void TranzportControlSurface::shutDownDevice()
{
    blankDisplayAndLights();
}

//==============================================================================
void TranzportControlSurface::writeToDisplay (int position, const std::string& characters)
{
    // Characters beyond cell 39 are dropped. The position must not be negative.
    for (size_t i = 0; i < characters.size() && position + (int) i < displayLength; ++i)
        display[(size_t) position + i] = characters[i];

    // Triggers made before the callback runs merge into one, so a burst of writes leads to a
    // single comparison.
    triggerAsyncUpdate();
}

void TranzportControlSurface::redrawDisplay()
{
    writeToDisplay (0, composeTopLine (trackName, faderLevel, panPosition, wheelAdjustsPan));

    auto label = SurfaceText::toDeviceText (getTrackLabel (manager.findTrackOnChannel (currentChannel)));
    // The padding runs to the end of the line and so covers the position field too, which
    // timecodeChanged writes again.
    writeToDisplay (lineLength, label + spaces (lineLength - (int) label.size()));
}

void TranzportControlSurface::handleAsyncUpdate()
{
    // Each line from its first to its last changed character.
    for (int start = 0; start < displayLength; start += lineLength)
    {
        int first = -1, last = -1;

        for (int i = start; i < start + lineLength; ++i)
        {
            if (display[(size_t) i] != sentDisplay[(size_t) i])
            {
                if (first < 0)
                    first = i;

                last = i;
            }
        }

        if (first < 0)
            continue;

        // Unchanged characters inside the span are sent as well: going from "+6.0" to "+5.9"
        // changes cells 12 and 14, so "5.9" is sent at 12.
        auto changed = display.substr ((size_t) first, (size_t) (last - first + 1));
        send (FrontierProtocol::displayText (product, first, changed));
        sentDisplay.replace ((size_t) first, changed.size(), changed);
    }
}

//==============================================================================
void TranzportControlSurface::moveFader (int channel, float position)
{
    if (channel == 0)
        faderLevel = position;

    // The unit expects the level even before it has answered.
    redrawDisplay();
}

void TranzportControlSurface::movePanPot (int channel, float pan)
{
    // Stored even while offline, so that a later redraw shows the current pan.
    if (channel == 0)
        panPosition = pan;

    if (online)
        redrawDisplay();
}

void TranzportControlSurface::faderBankChanged (int newStartChannel, const juce::StringArray& trackNames)
{
    // currentChannel starts at -1, so the first bank reported after the unit answers counts as a
    // change. Nothing is stored while offline, which keeps that true.
    if (! online || newStartChannel == currentChannel)
        return;

    currentChannel = newStartChannel;
    trackName = FrontierProtocol::trackNameForDisplay (trackNames[0], newStartChannel);
    redrawDisplay();
}

void TranzportControlSurface::timecodeChanged (int barsOrHours, int beatsOrMinutes, int ticksOrSeconds,
                                               int millisecsOrFrames, bool isBarsBeats, bool isFrames)
{
    if (online)
        writeToDisplay (positionOffset, composePosition (barsOrHours, beatsOrMinutes, ticksOrSeconds,
                                                         millisecsOrFrames, isBarsBeats, isFrames));
}

void TranzportControlSurface::updateSoloAndMute (int channel, int flags, bool isBright)
{
    if (channel != 0)
        return;

    // Bits 1 and 8 light solo and mute steadily; bits 2 and 16 make them follow isBright. Flags of
    // 18 thus switch both lights with isBright, and 9 keeps both on.
    sendLight (soloLight, (flags & 1) != 0 || ((flags & 2) != 0 && isBright));
    sendLight (muteLight, (flags & 8) != 0 || ((flags & 16) != 0 && isBright));
}

void TranzportControlSurface::soloCountChanged (bool anySoloTracks)     { sendLight (anySoloLight, anySoloTracks); }
void TranzportControlSurface::recordStateChanged (bool isRecording)     { sendLight (recordLight, isRecording); }
void TranzportControlSurface::loopChanged (bool isLoopOn)               { sendLight (loopLight, isLoopOn); }
void TranzportControlSurface::trackRecordEnabled (int, bool isEnabled)  { sendLight (recordArmLight, isEnabled); }
void TranzportControlSurface::punchInOutChanged (bool isOn)             { sendLight (punchLight, isOn); }

//==============================================================================
void TranzportControlSurface::acceptMidiMessage (const juce::MidiMessage& m)
{
    if (FrontierProtocol::isIdentityReply (m, FrontierProtocol::tranzportFamily))
    {
        // Further replies are swallowed without another refresh.
        if (! online)
        {
            online = true;

            // Shows the Edit at once rather than at its next change.
            refreshDeviceState();
        }

        return;
    }

    int note = 0;

    switch (FrontierProtocol::readButton (m, note, false))
    {
        case FrontierProtocol::Button::pressed:     handleButton (note, true); return;
        case FrontierProtocol::Button::released:    handleButton (note, false); return;
        case FrontierProtocol::Button::none:        break;
    }

    const auto* d = m.getRawData();

    // The size is tested first so that the bytes read after it exist. A step count of zero does
    // nothing.
    if (m.getRawDataSize() == 3 && d[0] == 0xb0 && d[1] == 0x3c)
        if (auto steps = FrontierProtocol::stepsOf (d[2]))
            handleWheel (steps);
}

void TranzportControlSurface::handleButton (int note, bool isPressed)
{
    if (note == shift)
    {
        shiftHeld = isPressed;
        return;
    }

    if (isPressed)
    {
        handlePress (note);
        return;
    }

    // Only the spooling buttons act on release, whatever the shift state.
    if (note == rewind)
        userPressedRewind (false);
    else if (note == fastForward)
        userPressedFastForward (false);
}

void TranzportControlSurface::handlePress (int note)
{
    // Shift counts as it stands at the moment of the press.
    const bool s = shiftHeld;

    switch (note)
    {
        case rewind:            if (s) jumpToSelectionStart(); else userPressedRewind (true); break;
        case fastForward:       if (s) jumpToSelectionEnd(); else userPressedFastForward (true); break;
        case stopButton:        if (s) toggleEndToEnd(); else userPressedStop(); break;
        case playButton:        if (s) toggleAutomationReading(); else play(); break;
        case recordButton:      if (s) toggleAutomationWriting(); else record(); break;
        case trackLeft:         if (s) save(); else changeFaderBank (-1); break;
        case trackRight:        if (s) toggleSnap(); else changeFaderBank (1); break;
        case recordArm:         if (s) armAllInputs(); else userPressedRecordArm (0, false); break;
        case mute:              if (s) unmuteAllTracks(); else userPressedMute (0, false); break;
        case solo:              if (s) unsoloAllTracks(); else userPressedSolo (0); break;
        case markIn:            if (s) setMarkIn(); else jumpToMarkIn(); break;
        case markOut:           if (s) setMarkOut(); else jumpToMarkOut(); break;
        case punch:             if (s) toggleClick(); else togglePunch(); break;
        case previousMarker:    if (s) zoomIn(); else jumpToPreviousMarker(); break;
        case addMarker:         if (s) zoomToEdit(); else insertMarker(); break;
        case nextMarker:        if (s) zoomOut(); else jumpToNextMarker(); break;
        case undoButton:        if (s) redo(); else undo(); break;
        case secondRecord:      record(); break;

        case loop:
            if (! s)
            {
                toggleLoop();
            }
            else
            {
                // Changes what the shifted wheel moves; the redraw then shifts the tilde to the
                // level or the pan.
                wheelAdjustsPan = ! wheelAdjustsPan;

                if (online)
                    redrawDisplay();
            }
            break;

        default:
            break;
    }
}

// Unshifted, three steps scrub by 3.0, or by 0.15 with snap on. Shifted, 15 steps add 0.2 to the
// stored pan or level. The result is not stored here: the next turn builds on whatever movePanPot
// or moveFader has reported by then.
void TranzportControlSurface::handleWheel (int steps)
{
    if (! shiftHeld)
        userScrubbed ((float) steps / (snapOn ? 20.0f : 1.0f));
    else if (wheelAdjustsPan)
        userMovedPanPot (0, panPosition + (float) steps / 75.0f);
    else
        userMovedFader (0, faderLevel + (float) steps / 75.0f);
}

} // namespace fervaline_engine

#include "fervaline_NovationRemoteSl.h"
#include "../fervaline_ExternalControllerManager.h"
#include "../fervaline_SurfaceText.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tempo/fervaline_TempoSequence.h"
#include "../../model/tempo/fervaline_TempoSetting.h"
#include "../../model/tracks/fervaline_Track.h"
#include "../../model/view/fervaline_EditViewState.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../selection/fervaline_SelectionManager.h"

namespace fervaline_engine
{

namespace
{
    std::vector<juce::uint8> novationSysEx (std::initializer_list<juce::uint8> body)
    {
        std::vector<juce::uint8> bytes { 0xf0, 0x00, 0x20, 0x29, 0x03, 0x03 };
        bytes.insert (bytes.end(), body);
        bytes.push_back (0xf7);
        return bytes;
    }

    const auto onlineRequest    = novationSysEx ({ 0x20, 0x02, 0x03, 0x00, 0x01, 0x01 });
    const auto offlineMessage   = novationSysEx ({ 0x20, 0x02, 0x03, 0x00, 0x01, 0x00 });
    const auto clearLeftMessage = novationSysEx ({ 0x11, 0x04, 0x03, 0x00, 0x02, 0x02, 0x04 });
    const auto clearRightMessage = novationSysEx ({ 0x11, 0x04, 0x03, 0x00, 0x02, 0x02, 0x05 });

    // The buttons whose lights the surface drives, by controller number.
    enum Light
    {
        recordLight = 76, lockLight = 80, encoderPageLight = 81, potPageLight = 83,
        levelLight = 85, muteLight = 86, soloLight = 87
    };

    int lightOfRightMode (int mode) noexcept
    {
        return mode <= 1 ? levelLight : (mode == 2 ? muteLight : soloLight);
    }

    bool isTakenController (int n) noexcept
    {
        struct Range { int first, last; };
        constexpr Range taken[] = { { 0, 31 }, { 37, 55 }, { 72, 77 }, { 80, 81 }, { 83, 91 }, { 94, 95 } };

        for (auto& r : taken)
            if (n >= r.first && n <= r.last)
                return true;

        return false;
    }

    juce::String spaces (int n)         { return juce::String::repeatedString (" ", n); }

    juce::String panText (float pan)
    {
        return juce::String (std::abs (pan), 2) + " " + (pan == 0.0f ? "C" : (pan < 0.0f ? "L" : "R"));
    }
}

NovationRemoteSl::NovationRemoteSl (ExternalControllerManager& m)  : ControlSurface (m)
{
    deviceDescription = "Novation ReMOTE SL";
    needsMidiInput = true;
    needsMidiBackChannel = true;
    wantsMidiClock = true;
    acceptsMidiLearn = false;
    numFaderChannels = numCells;
    trackNameWidth = 8;
    numParameterControls = 16;
    parameterLabelWidth = 8;
}

NovationRemoteSl::~NovationRemoteSl()
{
    cancelPendingUpdate();
}

juce::String NovationRemoteSl::fitToCell (const juce::String& text)
{
    auto t = juce::String (SurfaceText::toDeviceText (text));
    const int n = t.length();

    if (n >= cellWidth)
        return t.substring (0, cellWidth);

    const int before = (cellWidth - n) / 2;
    return spaces (before) + t + spaces (cellWidth - n - before);
}

//==============================================================================
void NovationRemoteSl::send (const std::vector<juce::uint8>& bytes)
{
    sendMidiBytes (bytes.data(), (int) bytes.size());
}

void NovationRemoteSl::sendController (int number, int value)
{
    send ({ 0xb0, (juce::uint8) number, (juce::uint8) value });
}

void NovationRemoteSl::allLightsOff()
{
    if (! online)
        return;

    sendController (recordLight, 0);

    for (int n = lockLight; n <= soloLight; ++n)
        sendController (n, 0);
}

void NovationRemoteSl::clearLeft()
{
    if (online)
        send (clearLeftMessage);

    lastSentLines[0] = lastSentLines[2] = spaces (lineLength);
}

void NovationRemoteSl::clearRight()
{
    if (online)
        send (clearRightMessage);

    lastSentLines[1] = lastSentLines[3] = spaces (lineLength);
}

void NovationRemoteSl::markDirty (std::initializer_list<int> lines)
{
    for (int line : lines)
    {
        switch (line)
        {
            case 1:  line1Dirty = true; break;
            case 2:  line2Dirty = true; break;
            case 3:  line3Dirty = true; break;
            default: line4Dirty = true; break;
        }
    }

    if (online)
        triggerAsyncUpdate();
}

//==============================================================================
void NovationRemoteSl::setRightMode (int newMode)
{
    sendLight (lightOfRightMode (rightMode), false);
    rightMode = newMode;
    sendLight (lightOfRightMode (rightMode), true);
    markDirty ({ 4 });
}

void NovationRemoteSl::setLeftMode (int newMode)
{
    if (leftMode == 2)
        sendLight (encoderPageLight, false);
    else if (leftMode == 3)
        sendLight (potPageLight, false);

    leftMode = newMode;

    if (leftMode <= 1 && lockActive)
    {
        // A list is shown: the lock waits for the next parameter page.
        if (online)
            sendLight (lockLight, true);

        lockActive = false;
        lockPending = true;
    }
    else if (leftMode >= 2 && lockPending)
    {
        if (online)
            sendLight (lockLight, true);

        lockActive = true;
        lockPending = false;
    }

    if (leftMode == 0)
        trackListOffset = 0;
    else if (leftMode == 1)
        pluginListOffset = 0;

    if (leftMode == 2)
        sendLight (encoderPageLight, true);
    else if (leftMode == 3)
        sendLight (potPageLight, true);

    markDirty ({ 1, 3 });
}

void NovationRemoteSl::setLock (bool active, bool pending)
{
    if (active == lockActive && pending == lockPending)
        return;

    if (online)
        sendLight (lockLight, active || pending);

    lockActive = active;
    lockPending = pending;
}

//==============================================================================
void NovationRemoteSl::initialiseDevice (bool)
{
    for (int c = 0; c < numCells; ++c)
    {
        channelMuted[(size_t) c] = channelSoloed[(size_t) c] = false;
        channelNames[(size_t) c] = {};
        channelPans[(size_t) c] = channelLevelsDb[(size_t) c] = 0.0f;
        parameterSlots[(size_t) c] = {};
    }

    send (onlineRequest);
    clearLeft();
    clearRight();
    allLightsOff();
    setRightMode (0);
    setLeftMode (0);
}

void NovationRemoteSl::shutDownDevice()
{
    clearLeft();
    clearRight();
    allLightsOff();
    send (offlineMessage);
}

bool NovationRemoteSl::wantsMessage (const juce::MidiMessage& m)
{
    return m.isSysEx() || (m.isController() && isTakenController (m.getControllerNumber()));
}

void NovationRemoteSl::acceptMidiMessage (const juce::MidiMessage& m)
{
    const auto* d = m.getRawData();

    if (m.getRawDataSize() == 13 && d[0] == 0xf0 && d[1] == 0x00 && d[2] == 0x20 && d[3] == 0x29
         && d[8] == 0x03 && d[10] == 0x01)
    {
        online = d[11] == 0x01;

        if (online)
        {
            // The device may show anything now: every line goes out whole.
            for (auto& l : lastSentLines)
                l = juce::String::repeatedString ("*", lineLength);

            markDirty ({ 1, 2, 3, 4 });
        }

        return;
    }

    if (online && m.isController())
        handleController (m.getControllerNumber(), m.getControllerValue());
}

void NovationRemoteSl::handleController (int number, int value)
{
    const bool pressed = value == 1;

    if (number >= 16 && number <= 23)
    {
        if (rightMode >= 2)
            setRightMode (0);

        if (rightMode == 1)
            userMovedPanPot (number - 16, (float) value / 127.0f * 2.0f - 1.0f);
        else
            userMovedFader (number - 16, (float) value / 127.0f);
    }
    else if (number >= 40 && number <= 47)
    {
        if (rightMode != 2)
            setRightMode (2);

        if (pressed)
            userPressedMute (number - 40, false);
    }
    else if (number >= 48 && number <= 55)
    {
        if (rightMode != 3)
            setRightMode (3);

        if (pressed)
            userPressedSolo (number - 48);
    }
    else if (number >= 24 && number <= 31)
    {
        if (pressed && leftMode == 0)
        {
            selectedChannel = trackListOffset + number - 24;
            setLeftMode (1);
        }
        else if (pressed && leftMode == 1)
        {
            choosePlugin (number - 24);
        }
    }
    else if (number >= 0 && number <= 7)
    {
        if (leftMode == 2 || leftMode == 3)
        {
            if (leftMode == 3)
                setLeftMode (2);

            auto& slot = parameterSlots[(size_t) number];

            if (slot.label[0] != 0)
            {
                slot.value = juce::jlimit (0.0f, 1.0f, slot.value + (float) (value - 64) / 150.0f);
                userMovedParameterControl (number, slot.value);
            }
        }
    }
    else if (number >= 8 && number <= 15)
    {
        if (leftMode == 2 || leftMode == 3)
        {
            if (leftMode == 2)
                setLeftMode (3);

            userMovedParameterControl (number, (float) value / 127.0f);
        }
    }
    else
    {
        const bool onParameterPage = leftMode == 2 || leftMode == 3;

        switch (number)
        {
            case 72:    userPressedRewind (pressed); break;
            case 73:    userPressedFastForward (pressed); break;
            case 74:    if (pressed) userPressedStop(); break;
            case 75:    if (pressed) play(); break;
            case 76:    if (pressed) record(); break;
            case 77:    if (pressed) toggleLoop(); break;

            case 80:
                if (pressed && onParameterPage)
                {
                    if (lockActive || lockPending)
                        setLock (false, false);
                    else
                        setLock (true, false);
                }
                break;

            case 81:    if (pressed && leftMode == 3) setLeftMode (2); break;
            case 83:    if (pressed && leftMode == 2) setLeftMode (3); break;

            case 84:
                if (pressed && onParameterPage)
                    setLeftMode (1);
                else if (value != 0 && leftMode == 1)
                    setLeftMode (0);
                break;

            case 85:    if (pressed) setRightMode (rightMode != 0 ? 0 : 1); break;
            case 86:    if (pressed && rightMode != 2) setRightMode (2); break;
            case 87:    if (pressed && rightMode != 3) setRightMode (3); break;
            case 88:    if (pressed) changeListPage (-8); break;
            case 89:    if (pressed) changeListPage (8); break;
            case 90:    if (pressed) changeFaderBank (-8); break;
            case 91:    if (pressed) changeFaderBank (8); break;

            case 94:
                tempoValue = (tempoValue & 0x7f) | ((value & 0x7f) << 7);
                break;

            case 95:
                tempoValue = (tempoValue & ~0x7f) | (value & 0x7f);

                if (editViewState != nullptr)
                    if (auto* tempo = editViewState->edit.getTempoSequence().getTempoAt (editViewState->cursorPosition.get()))
                        tempo->setBpm ((double) tempoValue);
                break;

            default:
                break;
        }
    }
}

void NovationRemoteSl::choosePlugin (int cell)
{
    auto* track = findTrack (selectedChannel);

    if (track == nullptr)
        return;

    const bool wasPending = lockPending;

    if (auto* selection = getSelectionManager())
        if (auto* filter = track->getPluginList().getFilters()[pluginListOffset + cell])
            selection->select (filter, false);

    setLeftMode (2);

    // A suspended lock stays suspended, so that the plug-in just chosen becomes the source.
    if (wasPending)
    {
        lockActive = false;
        lockPending = true;
    }
}

void NovationRemoteSl::changeListPage (int delta)
{
    if (leftMode == 0)
    {
        trackListOffset = delta < 0 ? juce::jmax (trackListOffset - 8, 0)
                                    : juce::jmax (0, juce::jmin (trackListOffset + 8, manager.getNumChannelTracks() - 8));
    }
    else if (leftMode == 1)
    {
        if (delta < 0)
            pluginListOffset = juce::jmax (pluginListOffset - 8, 0);
        else if (auto* track = findTrack (selectedChannel))
            pluginListOffset = juce::jmax (0, juce::jmin (pluginListOffset + 8, track->getPluginList().getFilters().size() - 8));
    }
    else
    {
        changeParamBank (delta);
    }

    markDirty ({ 1, 3 });
}

Track* NovationRemoteSl::findTrack (int channel) const
{
    return manager.findTrackOnChannel (channel);
}

//==============================================================================
void NovationRemoteSl::moveFader (int channel, float position)
{
    if (! juce::isPositiveAndBelow (channel, numCells))
        return;

    channelLevelsDb[(size_t) channel] = position > 0.0f ? 20.0f * std::log (position) + 6.0f : -100.0f;

    if (rightMode == 0)
        markDirty ({ 4 });
}

void NovationRemoteSl::movePanPot (int channel, float pan)
{
    if (! juce::isPositiveAndBelow (channel, numCells))
        return;

    channelPans[(size_t) channel] = pan;

    if (rightMode == 1)
        markDirty ({ 4 });
}

void NovationRemoteSl::updateSoloAndMute (int channel, int flags, bool isBright)
{
    if (! juce::isPositiveAndBelow (channel, numCells))
        return;

    channelSoloed[(size_t) channel] = (flags & 1) != 0 || (isBright && (flags & 2) != 0);
    channelMuted[(size_t) channel] = (flags & 8) != 0 || (isBright && (flags & 16) != 0);

    if (rightMode >= 2)
        markDirty ({ 4 });
}

void NovationRemoteSl::soloCountChanged (bool)
{
    if (rightMode == 3)
        markDirty ({ 4 });
}

void NovationRemoteSl::recordStateChanged (bool isRecording)
{
    if (online)
        sendLight (recordLight, isRecording);
}

void NovationRemoteSl::faderBankChanged (int, const juce::StringArray& names)
{
    for (int c = 0; c < numCells; ++c)
        channelNames[(size_t) c] = names[c];

    markDirty ({ 2, 4 });

    if (leftMode == 0)
        markDirty ({ 1, 3 });
}

void NovationRemoteSl::parameterChanged (int slot, const ParameterSetting& setting)
{
    if (! juce::isPositiveAndBelow (slot, (int) parameterSlots.size()))
        return;

    parameterSlots[(size_t) slot] = setting;

    if (leftMode >= 2)
        markDirty ({ 3 });
}

void NovationRemoteSl::clearParameter (int slot)
{
    if (! juce::isPositiveAndBelow (slot, (int) parameterSlots.size()))
        return;

    parameterSlots[(size_t) slot] = {};

    if (leftMode >= 2)
        markDirty ({ 3 });
}

void NovationRemoteSl::selectedPluginChanged()
{
    if (! online)
        return;

    const bool wasPending = lockPending;
    setLeftMode (2);
    markDirty ({ 1, 3 });

    if (wasPending)
    {
        lockActive = true;
        lockPending = false;
    }
}

//==============================================================================
juce::String NovationRemoteSl::buildLine (int line) const
{
    juce::String text;

    switch (line)
    {
        case 1:
            if (leftMode == 0)
            {
                for (int cell = 0; cell < numCells; ++cell)
                {
                    auto* track = findTrack (trackListOffset + cell);
                    text << (track != nullptr ? fitToCell (track->getName()) : spaces (cellWidth));
                }
            }
            else if (leftMode == 1)
            {
                auto* track = findTrack (selectedChannel);

                if (track == nullptr)
                    return spaces (lineLength);

                const auto filters = track->getPluginList().getFilters();

                for (int cell = 0; cell < numCells; ++cell)
                {
                    auto* f = filters[pluginListOffset + cell];
                    text << (f != nullptr ? fitToCell (f->getName()) : spaces (cellWidth));
                }
            }
            else
            {
                for (int cell = 0; cell < numCells; ++cell)
                    text << fitToCell (juce::String::fromUTF8 (parameterSlots[(size_t) ((leftMode - 2) * numCells + cell)].label));
            }
            break;

        case 3:
            if (leftMode < 2)
                return spaces (lineLength);

            for (int cell = 0; cell < numCells; ++cell)
                text << fitToCell (juce::String::fromUTF8 (parameterSlots[(size_t) ((leftMode - 2) * numCells + cell)].valueText));
            break;

        case 2:
            for (auto& name : channelNames)
                text << fitToCell (name);
            break;

        default:
            for (int c = 0; c < numCells; ++c)
            {
                if (channelNames[(size_t) c].isEmpty())
                {
                    text << spaces (cellWidth);
                    continue;
                }

                switch (rightMode)
                {
                    case 0:  text << fitToCell (juce::String::formatted ("%.2f db", (double) channelLevelsDb[(size_t) c])); break;
                    case 1:  text << fitToCell (panText (channelPans[(size_t) c])); break;
                    case 2:  text << (channelMuted[(size_t) c] ? fitToCell ("Mute") : spaces (cellWidth)); break;
                    default: text << (channelSoloed[(size_t) c] ? fitToCell ("Solo") : spaces (cellWidth)); break;
                }
            }
            break;
    }

    return text;
}

void NovationRemoteSl::sendLine (int line, const juce::String& text)
{
    auto& last = lastSentLines[(size_t) line - 1];

    if (text == last)
        return;

    const int length = text.length();
    int first = 0;

    while (first < length && first < last.length() && text[first] == last[first])
        ++first;

    int tail = 0;

    while (tail < length - first && length - 1 - tail < last.length()
            && text[length - 1 - tail] == last[length - 1 - tail])
        ++tail;

    if (length - tail > first)
    {
        const auto characters = SurfaceText::toDeviceText (text.substring (first, length - tail));
        std::vector<juce::uint8> bytes { 0xf0, 0x00, 0x20, 0x29, 0x03, 0x03, 0x11, 0x04, 0x03, 0x00, 0x02, 0x01,
                                         (juce::uint8) first, (juce::uint8) line, 0x04 };
        bytes.insert (bytes.end(), characters.begin(), characters.end());
        bytes.push_back (0xf7);
        send (bytes);
    }

    last = text;
}

void NovationRemoteSl::handleAsyncUpdate()
{
    if (getEdit() == nullptr)
    {
        clearLeft();
        clearRight();
    }
    else
    {
        const std::pair<int, bool*> lines[] = { { 1, &line1Dirty }, { 3, &line3Dirty }, { 2, &line2Dirty }, { 4, &line4Dirty } };

        for (auto& [line, dirty] : lines)
            if (*dirty)
                sendLine (line, buildLine (line));
    }

    line1Dirty = line2Dirty = line3Dirty = line4Dirty = false;
}

} // namespace fervaline_engine

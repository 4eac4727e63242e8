#pragma once

#include "../fervaline_QuietControlSurface.h"

#include <juce_events/juce_events.h>

#include <string>

namespace fervaline_engine
{

class Track;

//==============================================================================
/**
    The Frontier Design Group Tranzport: a wireless transport remote with a jog wheel, seven
    lights, a row of buttons and a display of two lines of 20 characters. It shows one track (the
    first channel of its one-channel fader bank, which follows the track selection) with its
    level and pan, and the play position; its buttons and wheel run the base's user actions.

    The unit stays silent until it answers the identity request with the exact reply: before
    that only initialiseDevice, shutDownDevice and moveFader write to it (as the unit expects),
    and no light is sent. The display is composed into a 40-character buffer and flushed by an
    asynchronous update, each line from its first to its last changed character; everything on
    it has gone through SurfaceText::toDeviceText.

    Owned by its ExternalController; message thread.
*/
class TranzportControlSurface  : public QuietControlSurface,
                                 private juce::AsyncUpdater
{
public:
    explicit TranzportControlSurface (ExternalControllerManager&);
    ~TranzportControlSurface() override;

    static constexpr int lineLength = 20, displayLength = 40;

    /** The lights, by note. */
    enum Light
    {
        recordArmLight = 0x00, soloLight = 0x08, muteLight = 0x10, loopLight = 0x56,
        recordLight = 0x5f, anySoloLight = 0x73, punchLight = 0x78
    };

    //==============================================================================
    /** The top line: the name in 10 characters, "~" while the wheel moves the level, the level
        in decibels ("-INF" at the bottom) and the pan ("C", or "%3d" and L or R). */
    static std::string composeTopLine (const juce::String& trackName, float faderLevel, float pan, bool wheelAdjustsPan);

    /** The start of the bottom line: "trk" and the track's number among the Edit's audio
        tracks, or "fld" and its number among the folder tracks; empty for none. */
    static juce::String getTrackLabel (const Track*);

    /** The position as it stands right-aligned in its 14 characters: "%d|%d|%03d" in bars and
        beats, else "%02d:%02d:%02d.%02d" with frames or ".%03d" with milliseconds, made in a
        buffer of 16 bytes of which the last 14 characters show. */
    static std::string composePosition (int barsOrHours, int beatsOrMinutes, int ticksOrSeconds,
                                        int millisecsOrFrames, bool isBarsBeats, bool isFrames);

    //==============================================================================
    bool isOnline() const noexcept                      { return online; }
    bool isWheelAdjustingPan() const noexcept           { return wheelAdjustsPan; }
    const juce::String& getTrackName() const noexcept   { return trackName; }

    /** Sends the display changes now rather than at the next asynchronous update. */
    void flushDisplay()                                 { handleUpdateNowIfNeeded(); }

    //==============================================================================
    void initialiseDevice (bool isOnline) override;
    void shutDownDevice() override;
    void acceptMidiMessage (const juce::MidiMessage&) override;
    void moveFader (int channel, float position) override;
    void movePanPot (int channel, float pan) override;
    void faderBankChanged (int newStartChannel, const juce::StringArray& trackNames) override;
    void timecodeChanged (int barsOrHours, int beatsOrMinutes, int ticksOrSeconds,
                          int millisecsOrFrames, bool isBarsBeats, bool isFrames) override;
    void snapChanged (bool isSnapOn) override           { snapOn = isSnapOn; }
    void updateSoloAndMute (int channel, int flags, bool isBright) override;
    void soloCountChanged (bool anySoloTracks) override;
    void recordStateChanged (bool isRecording) override;
    void loopChanged (bool isLoopOn) override;
    void trackRecordEnabled (int channel, bool isEnabled) override;
    void punchInOutChanged (bool isOn) override;
    bool followsPluginSelection() override              { return false; }

private:
    //==============================================================================
    int currentChannel = -1;
    bool shiftHeld = false;
    float faderLevel = 0.0f, panPosition = 0.0f;
    juce::String trackName;
    bool snapOn = false, wheelAdjustsPan = false, online = false;

    std::string display, sentDisplay;

    void send (const std::vector<juce::uint8>&);
    void sendLight (int note, bool on);
    void blankDisplayAndLights();
    void redrawDisplay();
    void writeToDisplay (int position, const std::string& characters);

    void handleButton (int note, bool isPressed);
    void handlePress (int note);
    void handleWheel (int steps);

    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranzportControlSurface)
};

} // namespace fervaline_engine

#pragma once

#include "../fervaline_ControlSurface.h"
#include "../fervaline_ExternalControllerManager.h"

#include <juce_events/juce_events.h>

#include <array>
#include <functional>

namespace fervaline_engine
{

class MackieXT;

//==============================================================================
/**
    The Mackie Control Universal: the first unit of a row of up to four (itself and three
    extenders), each with 8 channel strips, motor faders, V-Pots, meters and a 2 x 56 character
    LCD. Its controller drives the channels of the whole row, so its fader, parameter and marker
    banks are 8 x the number of units wide: bank channel c lives on the unit at position c / 8
    of the row, strip c % 8. Every outgoing message of every unit is made here and routed to its
    unit; an incoming message of an extender comes here with the extender's unit index.

    It remembers what it last sent to each unit (fader values, rings, meters, lights, display
    characters) and sends only changes; the LCD text is collected and flushed by an
    asynchronous update, from the first to the last changed character per unit. Every display
    text goes through SurfaceText::toDeviceText, so no byte of 0x80 or more enters a SysEx.

    Owned by its ExternalController; message thread.
*/
class MackieMCU  : public ControlSurface,
                   private juce::Timer,
                   private juce::AsyncUpdater
{
public:
    explicit MackieMCU (ExternalControllerManager&);
    ~MackieMCU() override;

    /** What the controller manager needs to make the MCU and its extenders and to tell each
        unit its place; the application installs it at start-up. */
    static ExternalControllerManager::MackieTypes createTypes (ExternalControllerManager&);

    /** The most units of a row, and so the room of the per-unit and per-channel caches. */
    static constexpr int maxUnits = 4, maxChannels = 8 * maxUnits;

    /** How long initialiseDevice lets the unit settle before the rest of its set-up, and how
        soon a second rewind press jumps to the selection's start. */
    static constexpr int settleMs = 100, rewindDoublePressMs = 300;

    //==============================================================================
    /** Called by each extender as it is made and goes: the banks follow the number of units. */
    void addExtender (MackieXT*);
    void removeExtender (MackieXT*);
    const juce::Array<MackieXT*>& getExtenders() const noexcept    { return extenders; }
    int getNumUnits() const noexcept                    { return juce::jmin (maxUnits, extenders.size() + 1); }

    /** The unit's position in the row, 0 = leftmost; -1 when the unit order leaves it out. */
    int getUnitIndex() const noexcept                   { return unitIndex; }
    void setUnitIndex (int i) noexcept                  { unitIndex = i; }

    /** A message from the unit with that index (the MCU's own or an extender's); one for a
        unit index the row has no unit for is dropped. */
    void handleMessageFromUnit (int unit, const juce::MidiMessage&);

    /** Sends the bytes to the unit of that index: the MCU's own through its controller, an
        extender's through its controller's output; nothing for a unit the row lacks. */
    void sendToUnit (int unit, const void* data, int numBytes);

    /** Forgets everything sent to the units, so that all is sent again. */
    void resetCachedState();

    /** An extender wrote its own banner: the LCD cache of its unit holds it. */
    void setSentDisplay (int unit, const juce::String& line1, const juce::String& line2);

    //==============================================================================
    // The LCD (unit, strip 0-7, line 0-1). Texts are cut to what fits.
    void setDisplay (int unit, const juce::String& line1, const juce::String& line2);
    void setDisplay (int unit, const juce::String& text, int offset);
    void setDisplaySegment (int unit, int strip, int line, const juce::String& text);
    void setCentredDisplaySegment (int unit, int strip, int line, const juce::String& text);
    void clearDisplaySegment (int unit, int strip, int line);
    void clearAllDisplays();

    /** Sends the LCD changes now rather than at the next asynchronous update. */
    void flushDisplays()                                { handleUpdateNowIfNeeded(); }

    //==============================================================================
    /** 0 pan, 1 plug-in parameters, 2 aux sends, 3 markers. */
    void setAssignmentMode (int newMode);
    int getAssignmentMode() const noexcept              { return mode; }
    void toggleFlip();
    bool isFlipped() const noexcept                     { return flipped; }
    void setSignalMetersEnabled (int unit, bool on);
    void setSignalMetersEnabledOnAllUnits (bool on);

    /** The two characters on the assignment display for the mode (and the aux bank). */
    void showAssignmentMode();
    void showCpuLoad();

    /** Brings back the aux names of the channels whose level the user moved. */
    void restoreAuxNames();

    /** True while initialiseDevice waits for the unit to settle. */
    bool isSettling() const noexcept                    { return settleTimer.isTimerRunning(); }

    /** The system clock in milliseconds (the rewind double press); tests can replace it. */
    void setClockForTesting (std::function<juce::uint32()> c)  { clock = std::move (c); }

    //==============================================================================
    void initialiseDevice (bool isOnline) override;
    void shutDownDevice() override;
    void updateMiscFeatures() override;
    void acceptMidiMessage (const juce::MidiMessage& m) override   { handleMessageFromUnit (unitIndex, m); }
    void moveFader (int channel, float position) override;
    void moveMasterLevelFader (float left, float right) override;
    void movePanPot (int channel, float pan) override;
    void moveAux (int channel, const char* busName, float position) override;
    void clearAux (int channel) override;
    void updateSoloAndMute (int channel, int flags, bool isBright) override;
    void soloCountChanged (bool anySoloTracks) override;
    void playStateChanged (bool isPlaying) override;
    void recordStateChanged (bool isRecording) override;
    void automationReadModeChanged (bool isReading) override;
    void automationWriteModeChanged (bool isWriting) override;
    void faderBankChanged (int newStartChannel, const juce::StringArray& trackNames) override;
    void channelLevelChanged (int channel, float level) override;
    void trackSelectionChanged (int channel, bool isSelected) override;
    void trackRecordEnabled (int channel, bool isEnabled) override;
    void masterLevelsChanged (float, float) override    {}
    void timecodeChanged (int barsOrHours, int beatsOrMinutes, int ticksOrSeconds,
                          int millisecsOrFrames, bool isBarsBeats, bool isFrames) override;
    void clickChanged (bool) override;
    void snapChanged (bool) override;
    void loopChanged (bool) override;
    void midiTimecodeSyncChanged (bool) override;
    void punchInOutChanged (bool) override;
    void undoStatusChanged (bool canUndo, bool canRedo) override;
    void parameterChanged (int slot, const ParameterSetting&) override;
    void clearParameter (int slot) override;
    void markerChanged (int slot, const MarkerSetting&) override;
    void clearMarker (int slot) override;
    void auxBankChanged (int bank) override;

    bool showingPluginParams() override                 { return mode == 1; }
    bool showingMarkers() override                      { return mode == 3; }
    bool showingTracks() override                       { return true; }

private:
    //==============================================================================
    struct CallbackTimer  : public juce::Timer
    {
        explicit CallbackTimer (std::function<void()> f) : callback (std::move (f)) {}
        void timerCallback() override   { callback(); }
        std::function<void()> callback;
    };

    juce::Array<MackieXT*> extenders;
    int unitIndex = 0;
    int mode = 0;

    std::array<float, maxChannels> potPositions {};
    std::array<char, 10> timecodeCharacters {};
    bool showingBarsBeats = false, zoomMode = false, recordHeld = false, flipped = false;
    bool selectMode = false, cpuDisplayOn = false, shiftHeld = false;
    std::array<juce::uint8, maxChannels> meterLevels {};
    std::array<bool, maxChannels> recordArmLights {};
    std::array<std::array<char, 128>, maxUnits> lastSentDisplay {}, displayText {};
    juce::uint32 lastRewindPress = 0;
    std::array<std::array<int, 9>, maxUnits> faderValues {};
    std::array<float, maxChannels> auxLevels {};
    std::array<juce::String, maxChannels> auxNames;
    int lastBankStart = 0, auxBank = 0;
    juce::Array<int> auxTouched;

    CallbackTimer cpuMeterTimer { [this] { showCpuLoad(); } };
    CallbackTimer auxTimer { [this] { restoreAuxNames(); } };
    CallbackTimer settleTimer { [this] { settleTimer.stopTimer(); finishInitialising(); } };
    std::function<juce::uint32()> clock;

    static bool isValidUnit (int unit) noexcept         { return unit >= 0 && unit < maxUnits; }
    static bool isValidChannel (int c) noexcept         { return c >= 0 && c < maxChannels; }
    juce::uint8 sysExIdOf (int unit) const noexcept;
    MackieXT* findExtenderAt (int unit) const;

    void send (int unit, const std::vector<juce::uint8>&);
    void sendLight (int unit, int note, bool on);
    void sendFader (int unit, int strip, float position);
    void sendRing (int channel, float value);
    void sendFaderOrRing (int channel, float faderPosition, float ringValue);
    void showAssignmentCharacters (char left, char right);
    void finishInitialising();
    void showAuxOnStrip (int channel);

    void handleButton (int unit, int note, bool isPressed);
    void handleChannelButton (int channel, int note);
    void handlePotTurn (int channel, int value);
    void handleFaderMove (int unit, int strip, float position);
    void handleCursor (int direction);
    void toggleMasterPlugins();
    void sendUserKey (int keyCode);
    void touchAux (int channel);

    void timerCallback() override;
    void handleAsyncUpdate() override;

    void updateBankSizes();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MackieMCU)
};

} // namespace fervaline_engine

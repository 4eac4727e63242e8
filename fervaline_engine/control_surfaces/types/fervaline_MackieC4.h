#pragma once

#include "../fervaline_ControlSurface.h"
#include "fervaline_C4Translator.h"

#include <juce_events/juce_events.h>

#include <array>

namespace fervaline_engine
{

//==============================================================================
/**
    The Mackie C4: 32 V-Pots with push switches and LED rings in four rows of eight, one
    two-line LCD per row, and buttons that make it one of six tools: a track chooser (mode 0),
    a plug-in chooser (1), a plug-in parameter editor (2), a 16-channel mixer (3), an aux-send
    mixer (4) and a panel of 32 labelled functions (5). Each mode sets the width of the
    controller's fader bank.

    Pot p owns seven characters of the LCD of its row, at column (p % 8) x 7 of both lines.
    The surface remembers what each LCD line and ring last showed and sends only changes: LCD
    writes are collected and flushed by an asynchronous update, one message per line from the
    first to the last changed column. Every text goes through SurfaceText::toDeviceText.

    Nothing is read from the device or written to its LCDs until it answers the identity
    request; rings and lights go out at once.

    Owned by its ExternalController; message thread.
*/
class MackieC4  : public ControlSurface,
                  private juce::AsyncUpdater,
                  private juce::Timer
{
public:
    explicit MackieC4 (ExternalControllerManager&);
    ~MackieC4() override;

    static constexpr int numPots = C4Translator::numPots;

    /** The refresh that follows the device's connection query repeats this often until the
        device is online. */
    static constexpr int onlineRefreshMs = 500;

    /** Pot p's function in mode 5; before the first "/" is line 1, after it line 2. */
    static const char* getFunctionLabel (int pot) noexcept;

    //==============================================================================
    int getMode() const noexcept                        { return mode; }
    bool isDeviceOnline() const noexcept                { return isOnline; }
    int getTrackOffset() const noexcept                 { return trackOffset; }
    bool isPluginLocked() const noexcept                { return pluginLocked; }
    bool isLockPending() const noexcept                 { return lockPending; }
    float getPotValue (int pot) const noexcept          { return juce::isPositiveAndBelow (pot, numPots) ? potValues[(size_t) pot] : 0.0f; }

    /** The seven characters of the pot's segment on a line, as they are to be shown. */
    juce::String getDisplaySegment (int pot, int line) const;

    /** Sends the LCD changes now rather than at the next asynchronous update. */
    void flushDisplays()                                { handleUpdateNowIfNeeded(); }

    /** Rebuilds what the current mode shows on the LCDs, rings and lights. */
    void updateDisplayAndPots();

    //==============================================================================
    void initialiseDevice (bool isOnline) override;
    void shutDownDevice() override;
    void updateMiscFeatures() override;
    void acceptMidiMessage (const juce::MidiMessage&) override;
    void moveFader (int channel, float position) override;
    void moveMasterLevelFader (float, float) override   {}
    void movePanPot (int channel, float pan) override;
    void moveAux (int channel, const char* busName, float position) override;
    void clearAux (int channel) override;
    void updateSoloAndMute (int, int, bool) override    {}
    void soloCountChanged (bool) override               {}
    void playStateChanged (bool) override               { updateFunctionLights(); }
    void recordStateChanged (bool) override             { updateFunctionLights(); }
    void automationReadModeChanged (bool) override      { updateFunctionLights(); }
    void automationWriteModeChanged (bool) override     { updateFunctionLights(); }
    void faderBankChanged (int newStartChannel, const juce::StringArray& trackNames) override;
    void channelLevelChanged (int channel, float level) override;
    void trackSelectionChanged (int, bool) override     {}
    void trackRecordEnabled (int, bool) override        {}
    void masterLevelsChanged (float, float) override    {}
    void timecodeChanged (int, int, int, int, bool, bool) override  {}
    void clickChanged (bool) override                   { updateFunctionLights(); }
    void snapChanged (bool) override                    { updateFunctionLights(); }
    void loopChanged (bool) override                    { updateFunctionLights(); }
    void midiTimecodeSyncChanged (bool) override        { updateFunctionLights(); }
    void punchInOutChanged (bool) override              { updateFunctionLights(); }
    void parameterChanged (int slot, const ParameterSetting&) override;
    void clearParameter (int slot) override;
    void markerChanged (int, const MarkerSetting&) override     {}
    void clearMarker (int) override                     {}
    void auxBankChanged (int bank) override;

    bool followsPluginSelection() override              { return ! pluginLocked; }
    void selectedPluginChanged() override;
    bool showingPluginParams() override                 { return mode == 1 || mode == 2; }
    bool showingTracks() override                       { return mode == 3; }
    void pluginBypassChanged (bool isBypassed) override;

private:
    //==============================================================================
    using Line = std::array<char, 64>;
    using Lcd = std::array<Line, 2>;

    std::array<float, numPots> potValues {};
    std::array<int, numPots> ringValues {};
    std::array<Lcd, C4Translator::numLcds> lastSentDisplay {}, displayText {};
    int trackOffset = 0, selectedTrackChannel = 0, selectedAuxBank = 0;
    bool isOnline = false, pluginLocked = false, lockPending = false, metersOn = false;
    bool paramSourceBypassed = false;
    int mode = 0;

    // Stops the refresh that updateMiscFeatures brings back from re-entering it; one per
    // device, so that two C4s refresh independently.
    bool isRefreshing = false;

    void send (const std::vector<juce::uint8>&);
    void setMode (int newMode, int numChannels);
    void setDisplaySegment (int pot, int line, const juce::String& text);
    void clearSegment (int pot)                         { setDisplaySegment (pot, 0, {}); setDisplaySegment (pot, 1, {}); }
    void setPotValue (int pot, float value);
    void setPotLit (int pot, bool lit);
    void allRingsOff();
    void setMetersOn (bool);
    void updateModeLights();
    void updateFunctionLights();
    void refresh();
    void unlockToPending();
    void clearLock()                                    { pluginLocked = lockPending = false; }
    int getChannelStart() const;

    void handleButton (int note, bool isPressed);
    void handlePotPush (int pot);
    void handleEncoder (int pot, int steps);
    void performFunction (const juce::String& label);

    void handleAsyncUpdate() override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MackieC4)
};

} // namespace fervaline_engine

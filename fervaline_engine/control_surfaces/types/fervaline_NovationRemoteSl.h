#pragma once

#include "../fervaline_ControlSurface.h"

#include <juce_events/juce_events.h>

#include <array>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    The Novation ReMOTE SL keyboard controller: two displays of two 72-character lines (8
    cells of 9), 8 relative encoders, 8 pots, 8 faders and button rows, all sent as controller
    changes.

    The left half browses: the track list (left mode 0), the plug-ins of one track (1), and the
    controller's 16 parameter slots, the encoders being slots 0-7 (2) and the pots slots 8-15
    (3). The right half is the mixer of the 8-channel fader bank: track names on top and, under
    them, level, pan, mute or solo (right mode 0-3), which also decides what the faders and the
    two button rows do.

    Lines are numbered as the device numbers them: 1 left top, 2 right top, 3 left bottom,
    4 right bottom. A changed line is rebuilt by an asynchronous update and only the span from
    its first to its last changed character is sent; every text goes through
    SurfaceText::toDeviceText.

    Owned by its ExternalController; message thread, apart from wantsMessage (the MIDI input's
    thread), which reads only the message.
*/
class NovationRemoteSl  : public ControlSurface,
                          private juce::AsyncUpdater
{
public:
    explicit NovationRemoteSl (ExternalControllerManager&);
    ~NovationRemoteSl() override;

    static constexpr int numCells = 8, cellWidth = 9, lineLength = numCells * cellWidth;

    /** A text in a 9-character cell: cut to 9, or centred with the odd blank after it. */
    static juce::String fitToCell (const juce::String&);

    //==============================================================================
    int getLeftMode() const noexcept                    { return leftMode; }
    int getRightMode() const noexcept                   { return rightMode; }
    int getTrackListOffset() const noexcept             { return trackListOffset; }
    int getPluginListOffset() const noexcept            { return pluginListOffset; }
    int getSelectedChannel() const noexcept             { return selectedChannel; }
    bool isLockActive() const noexcept                  { return lockActive; }
    bool isLockPending() const noexcept                 { return lockPending; }
    bool isDeviceOnline() const noexcept                { return online; }

    /** The text of display line 1-4 as last sent. */
    juce::String getLastSentLine (int line) const       { return juce::isPositiveAndBelow (line - 1, 4) ? lastSentLines[(size_t) line - 1] : juce::String(); }

    /** Rebuilds and sends the changed lines now rather than at the next asynchronous update. */
    void flushDisplays()                                { handleUpdateNowIfNeeded(); }

    //==============================================================================
    void initialiseDevice (bool isOnline) override;
    void shutDownDevice() override;
    void updateMiscFeatures() override                  {}
    void acceptMidiMessage (const juce::MidiMessage&) override;
    void moveFader (int channel, float position) override;
    void moveMasterLevelFader (float, float) override   {}
    void movePanPot (int channel, float pan) override;
    void moveAux (int, const char*, float) override     {}
    void updateSoloAndMute (int channel, int flags, bool isBright) override;
    void soloCountChanged (bool anySoloTracks) override;
    void playStateChanged (bool) override               {}
    void recordStateChanged (bool isRecording) override;
    void automationReadModeChanged (bool) override      {}
    void automationWriteModeChanged (bool) override     {}
    void faderBankChanged (int newStartChannel, const juce::StringArray& trackNames) override;
    void channelLevelChanged (int, float) override      {}
    void trackSelectionChanged (int, bool) override     {}
    void trackRecordEnabled (int, bool) override        {}
    void masterLevelsChanged (float, float) override    {}
    void timecodeChanged (int, int, int, int, bool, bool) override  {}
    void clickChanged (bool) override                   {}
    void snapChanged (bool) override                    {}
    void loopChanged (bool) override                    {}
    void midiTimecodeSyncChanged (bool) override        {}
    void punchInOutChanged (bool) override              {}
    void parameterChanged (int slot, const ParameterSetting&) override;
    void clearParameter (int slot) override;
    void markerChanged (int, const MarkerSetting&) override     {}
    void clearMarker (int) override                     {}

    /** Every SysEx, and the controller changes that have an action here (and 37-39). */
    bool wantsMessage (const juce::MidiMessage&) override;
    bool eatsAllMessages() override                     { return false; }
    bool followsPluginSelection() override              { return ! lockActive; }
    void selectedPluginChanged() override;
    bool showingPluginParams() override                 { return leftMode == 2 || leftMode == 3; }
    bool showingTracks() override                       { return true; }

private:
    //==============================================================================
    int rightMode = 0, leftMode = 0;
    int selectedChannel = 0, trackListOffset = 0, pluginListOffset = 0;
    int tempoValue = 0;
    bool lockActive = false, lockPending = false;

    // Lines 1, 3, 2, 4: the order in which they are rebuilt and sent.
    bool line1Dirty = true, line3Dirty = true, line2Dirty = true, line4Dirty = true;

    std::array<bool, numCells> channelMuted {}, channelSoloed {};
    std::array<juce::String, numCells> channelNames;
    std::array<float, numCells> channelPans {}, channelLevelsDb {};
    std::array<ParameterSetting, 16> parameterSlots;
    bool online = true;
    std::array<juce::String, 4> lastSentLines;

    void send (const std::vector<juce::uint8>&);
    void sendController (int number, int value);
    void sendLight (int number, bool on)                { sendController (number, on ? 1 : 0); }
    void allLightsOff();
    void clearLeft();
    void clearRight();

    void setRightMode (int);
    void setLeftMode (int);
    void setLock (bool active, bool pending);

    /** Sets the dirty flags of the lines and, while online, triggers the update. */
    void markDirty (std::initializer_list<int> lines);

    void handleController (int number, int value);
    void choosePlugin (int cell);
    void changeListPage (int delta);

    juce::String buildLine (int line) const;
    void sendLine (int line, const juce::String& text);
    Track* findTrack (int channel) const;

    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NovationRemoteSl)
};

} // namespace fervaline_engine

#pragma once

#include "../fervaline_QuietControlSurface.h"
#include "../../model/automation/fervaline_AutomatableParameter.h"
#include "../../plugins/fervaline_AudioFilter.h"

#include <juce_events/juce_events.h>

#include <string>

namespace fervaline_engine
{

class AudioTrack;
class AuxSendFilter;
class EqualiserFilter;

//==============================================================================
/**
    The Frontier Design Group AlphaTrack: one touch-sensitive motor fader, three touch-sensitive
    push encoders, a touch strip, a display of two lines of 16 characters, transport and mode
    buttons, four function keys (eight with shift), a shift key and a footswitch. It works on one
    track, the first channel of its one-channel fader bank (which follows the track selection).

    Its six modes decide what the encoders and the display show: the track's pan, its aux sends,
    its equaliser (three parameters a page, one band at a time), a choice among its plug-ins,
    the chosen plug-in's parameters (three a page) and the automation modes. Flip hands the
    motor fader to an encoder's parameter. The parameter last touched or turned is the current
    one for 2 s (timer currentParameterTimer): the display shows it, and any encoder turned
    meanwhile moves it.

    The function keys and the footswitch are key presses with the codes the key-mapping editor
    names "AlphaTrack F1" .. "AlphaTrack F8" and "AlphaTrack Footswitch"; they reach the
    application through ApplicationServices.

    Unlike the Tranzport it sends lights and display text whether or not it has answered the
    identity request. The display is composed by an asynchronous update and sent whole when it
    differs from what was sent last; every text on it has gone through SurfaceText::toDeviceText.

    Owned by its ExternalController; message thread.
*/
class AlphaTrackControlSurface  : public QuietControlSurface,
                                  public juce::MultiTimer,
                                  private juce::AsyncUpdater
{
public:
    explicit AlphaTrackControlSurface (ExternalControllerManager&);
    ~AlphaTrackControlSurface() override;

    static constexpr int lineLength = 16, displayLength = 32;

    enum Mode { panMode, sendsMode, equaliserMode, pluginChoiceMode, pluginParametersMode, automationMode };

    /** The MultiTimer id that drops the current parameter, and its interval. */
    static constexpr int currentParameterTimer = 2, currentParameterMs = 2000;

    /** The key codes of F1 .. F8 (index 0 .. 7; after F7 the codes jump from 0x123009 to
        0x123010) and of the footswitch. */
    static int getFunctionKeyCode (int index) noexcept;
    static constexpr int footswitchKeyCode = 0x123011;

    /** The lights, by note. */
    enum Light
    {
        recordArmLight = 0x00, soloLight = 0x08, muteLight = 0x10, flipLight = 0x32, shiftLight = 0x46,
        writeLight = 0x4b, readLight = 0x4e, loopLight = 0x56, recordLight = 0x5f, anySoloLight = 0x73
    };

    //==============================================================================
    /** A send level (a fader position) as the sends page shows it: "%+.1f" decibels, or
        "-INF" at 0 and below -96 dB. */
    static juce::String formatLevel (float position);

    /** p from 0 to 1023 for a position 0..1, halves rounded to even. */
    static int toMotorPosition (float position) noexcept;

    //==============================================================================
    int getMode() const noexcept                        { return mode; }
    int getPage() const noexcept                        { return page; }
    int getFlipIndex() const noexcept                   { return flipIndex; }
    bool isShiftHeld() const noexcept                   { return shiftHeld; }
    bool isOnline() const noexcept                      { return online; }
    AutomatableParameter* getCurrentParameter() const noexcept  { return currentParameter.get(); }
    AudioFilter* getChosenPlugin() const noexcept       { return chosenPlugin.get(); }
    const juce::String& getTrackName() const noexcept   { return trackName; }

    /** Runs the display update now rather than at the next asynchronous update. */
    void flushDisplay()                                 { handleUpdateNowIfNeeded(); }

    //==============================================================================
    void initialiseDevice (bool isOnline) override;
    void shutDownDevice() override;
    void updateMiscFeatures() override;
    void acceptMidiMessage (const juce::MidiMessage&) override;
    void moveFader (int channel, float position) override;
    void movePanPot (int channel, float pan) override;
    void faderBankChanged (int newStartChannel, const juce::StringArray& trackNames) override;
    void updateSoloAndMute (int channel, int flags, bool isBright) override;
    void soloCountChanged (bool anySoloTracks) override;
    void recordStateChanged (bool isRecording) override;
    void automationReadModeChanged (bool isReading) override;
    void automationWriteModeChanged (bool isWriting) override;
    void trackRecordEnabled (int channel, bool isEnabled) override;
    void loopChanged (bool isLoopOn) override;
    void punchInOutChanged (bool isOn) override;
    void pluginBypassChanged (bool) override            { triggerAsyncUpdate(); }
    bool isControllingPlugin (Selectable*) override;

    /** Lets go of the chosen plug-in and the current parameter of the Edit followed before:
        they must not outlive their Edit. */
    void currentEditChanged (EditViewState*, TransportControl*) override;

    /** @internal */
    void timerCallback (int timerID) override;

private:
    //==============================================================================
    std::string lastDisplay;
    int mode = panMode;
    bool online = false, shiftHeld = false;
    int currentChannel = -1;
    juce::String trackName;
    int stripPosition = -1;
    bool stripMoved = true;
    float faderLevel = 0.0f, panPosition = 0.0f;
    int flipIndex = 0;
    bool automationReadOn = false, automationWriteOn = false;
    int page = 0;
    AutomatableParameter::Ptr currentParameter;
    AudioFilter::Ptr chosenPlugin;
    float workingValue = 0.0f;
    bool punchOn = false, loopOn = false;
    int lastFaderPosition = -1;

    //==============================================================================
    void send (const std::vector<juce::uint8>&);
    void sendLight (int note, bool on);
    void blankDisplayAndLights();

    Track* getChannelTrack() const;
    AudioTrack* getChannelAudioTrack() const;
    EqualiserFilter* getChannelEqualiser() const;
    juce::Array<AuxSendFilter*> getAuxSends() const;
    juce::Array<AudioFilter*> getChannelPlugins() const;
    AutomatableParameter* getEncoderParameter (int encoder) const;
    AutomatableParameter* getLevelParameter() const;
    AutomatableParameter* getFaderParameter() const;
    AutomatableParameter* getShownParameter() const;

    void makeCurrent (AutomatableParameter*);
    void dropCurrentParameter();
    void switchMode (int newMode);
    void choosePlugin (int encoder);
    void moveMotorFader();

    void handlePress (int note);
    void handleRelease (int note);
    void handleEncoderTurn (int encoder, int steps);
    void handleEncoderPush (int encoder);
    void handleFaderMove (float position);
    void handleStripPosition (int position);
    void pressFunctionKey (int index);
    void pressFootswitch();

    std::string composeDisplay();
    void composeParameterDisplay (std::string&, AutomatableParameter&) const;
    void composeModeDisplay (std::string&, Track&);

    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlphaTrackControlSurface)
};

} // namespace fervaline_engine

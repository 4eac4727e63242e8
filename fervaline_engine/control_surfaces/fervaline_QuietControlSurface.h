#pragma once

#include "fervaline_ControlSurface.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A surface that shows nothing of the Edit: every notification the host sends is taken and
    dropped. Types that drive only some of the device's lights and displays, or none yet,
    derive from it and override just those; the base keeps the notifications pure so that a
    full type cannot forget one.
*/
class QuietControlSurface  : public ControlSurface
{
public:
    using ControlSurface::ControlSurface;

    void initialiseDevice (bool) override                           {}
    void shutDownDevice() override                                  {}
    void updateMiscFeatures() override                              {}
    void acceptMidiMessage (const juce::MidiMessage&) override      {}
    void moveFader (int, float) override                            {}
    void moveMasterLevelFader (float, float) override               {}
    void movePanPot (int, float) override                           {}
    void moveAux (int, const char*, float) override                 {}
    void updateSoloAndMute (int, int, bool) override                {}
    void soloCountChanged (bool) override                           {}
    void playStateChanged (bool) override                           {}
    void recordStateChanged (bool) override                         {}
    void automationReadModeChanged (bool) override                  {}
    void automationWriteModeChanged (bool) override                 {}
    void faderBankChanged (int, const juce::StringArray&) override  {}
    void channelLevelChanged (int, float) override                  {}
    void trackSelectionChanged (int, bool) override                 {}
    void trackRecordEnabled (int, bool) override                    {}
    void masterLevelsChanged (float, float) override                {}
    void timecodeChanged (int, int, int, int, bool, bool) override  {}
    void clickChanged (bool) override                               {}
    void snapChanged (bool) override                                {}
    void loopChanged (bool) override                                {}
    void midiTimecodeSyncChanged (bool) override                    {}
    void punchInOutChanged (bool) override                          {}
    void parameterChanged (int, const ParameterSetting&) override   {}
    void clearParameter (int) override                              {}
    void markerChanged (int, const MarkerSetting&) override         {}
    void clearMarker (int) override                                 {}
};

} // namespace fervaline_engine

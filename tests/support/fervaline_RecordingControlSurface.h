/*
 * Turns the callbacks a control surface receives into text lines, so a test can compare what was
 * sent, how often and in what order. The notification overrides build a line and pass it to one
 * helper that appends it to a list; two queries read that list, one by operation and one as a
 * summary of the sequence. MIDI messages and raw channel levels go to lists of their own, and the
 * yes-or-no questions are answered from flags the test sets. A scope object hands such a surface
 * to a manager, switches its controller on, and starts the test with empty lists.
 */
#pragma once

#include "fervaline_engine/control_surfaces/fervaline_ControlSurface.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalController.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_test
{

//==============================================================================
/**
    A control surface that writes down every notification it gets, one line per call: the
    operation's name and its arguments separated by blanks (floats with three decimals, texts
    in quotes, name lists joined with "|"). Incoming messages are kept as they come.

    The description fields are the test's to set; by default it has 8 channels, 8 parameter
    controls, 4 marker slots and 6-character labels, no MIDI input of its own need (it is
    switched on by its controller's enable flag) and no feedback of its own.
*/
struct RecordingControlSurface  : public fervaline_engine::ControlSurface
{
    explicit RecordingControlSurface (fervaline_engine::ExternalControllerManager& m,
                                      const juce::String& name = "Recorder")
        : ControlSurface (m)
    {
        // These fields are inherited, so they are assigned in the body; a constructor's
        // initialiser list can only set the struct's own members.
        deviceDescription = name;
        needsMidiInput = false;
        numFaderChannels = 8;
        trackNameWidth = 6;
        numParameterControls = 8;
        parameterLabelWidth = 6;
        numMarkerSlots = 4;
        markerLabelWidth = 6;
        auxLabelWidth = 6;
    }

    //==============================================================================
    /** The calls whose line starts with the operation's name (and a blank or the end). */
    juce::StringArray callsTo (const juce::String& operation) const
    {
        juce::StringArray result;

        // The added blank keeps out an operation whose name merely begins with the one asked for.
        // Matches keep their call order, and an operation that was never called gives an empty
        // array.
        for (auto& c : calls)
            if (c == operation || c.startsWith (operation + " "))
                result.add (c);

        return result;
    }

    /** Every operation name in call order, repeats joined ("moveFader x8"). */
    juce::String describeOrder() const
    {
        // Only neighbouring repeats are joined. The lines "moveFader 0 0.500", "moveFader 1
        // 0.500", "clearAux 0", "moveFader 0 0.000" give "moveFader x2, clearAux, moveFader".
        juce::StringArray names;
        int repeats = 0;

        // Ends a run by adding its count to the last name. A single call gets no suffix, and with
        // repeats still 0 before the first name the empty array is not indexed.
        auto flush = [&]
        {
            if (repeats > 1)
                names.getReference (names.size() - 1) << " x" << repeats;
        };

        for (auto& c : calls)
        {
            // A line without arguments has no blank and comes back whole, as with
            // "shutDownDevice".
            auto name = c.upToFirstOccurrenceOf (" ", false, false);

            if (! names.isEmpty() && names[names.size() - 1].upToFirstOccurrenceOf (" ", false, false) == name)
            {
                // The count is written only when the run ends, so the stored name stays bare while
                // it is being compared.
                ++repeats;
                continue;
            }

            flush();
            names.add (name);
            repeats = 1;
        }

        // The last run has no following name to end it, so its count is added here.
        flush();
        return names.joinIntoString (", ");
    }

    // Empties the three records only; the answer flags and the description fields keep what the
    // test gave them.
    void clear()            { calls.clear(); received.clear(); levels.clear(); }

    juce::StringArray calls;
    juce::Array<juce::MidiMessage> received;
    juce::Array<float> levels;      // every channelLevelChanged level, unrounded
    // By default every message is wanted and eatsAllMessages() says no.
    bool answerWantsMessage = true, answerEatsAll = false;

    //==============================================================================
    static juce::String f (float v)     { return juce::String (v, 3); }
    static juce::String b (bool v)      { return v ? "1" : "0"; }

    // Lines must begin with the operation's name, followed by one blank if there are arguments,
    // because callsTo() and describeOrder() split them there.
    void record (const juce::String& line)     { calls.add (line); }

    void initialiseDevice (bool online) override        { record ("initialiseDevice " + b (online)); }
    void shutDownDevice() override                      { record ("shutDownDevice"); }
    void updateMiscFeatures() override                  { record ("updateMiscFeatures"); }
    // Leaves no line in calls, so incoming messages don't show up in describeOrder().
    void acceptMidiMessage (const juce::MidiMessage& m) override   { received.add (m); }
    void moveFader (int c, float p) override            { record ("moveFader " + juce::String (c) + " " + f (p)); }
    void moveMasterLevelFader (float l, float r) override   { record ("moveMasterLevelFader " + f (l) + " " + f (r)); }
    void movePanPot (int c, float p) override           { record ("movePanPot " + juce::String (c) + " " + f (p)); }
    // The bus name is read as UTF-8, since a juce::String made directly from a char pointer
    // expects plain ASCII.
    void moveAux (int c, const char* bus, float p) override { record ("moveAux " + juce::String (c) + " \"" + juce::String::fromUTF8 (bus) + "\" " + f (p)); }
    void clearAux (int c) override                      { record ("clearAux " + juce::String (c)); }
    void updateSoloAndMute (int c, int flags, bool bright) override { record ("updateSoloAndMute " + juce::String (c) + " " + juce::String (flags) + " " + b (bright)); }
    void soloCountChanged (bool any) override           { record ("soloCountChanged " + b (any)); }
    void playStateChanged (bool p) override             { record ("playStateChanged " + b (p)); }
    void recordStateChanged (bool r) override           { record ("recordStateChanged " + b (r)); }
    void automationReadModeChanged (bool r) override    { record ("automationReadModeChanged " + b (r)); }
    void automationWriteModeChanged (bool w) override   { record ("automationWriteModeChanged " + b (w)); }
    void faderBankChanged (int start, const juce::StringArray& names) override
    {
        // Start 8 with the names A and B gives "faderBankChanged 8 A|B"; an empty list leaves the
        // line ending in a blank.
        record ("faderBankChanged " + juce::String (start) + " " + names.joinIntoString ("|"));
    }
    // Both lists grow by one per call, so the level at index n belongs to line n of callsTo
    // ("channelLevelChanged"). Compare levels when three decimals are too coarse.
    void channelLevelChanged (int c, float l) override  { levels.add (l); record ("channelLevelChanged " + juce::String (c) + " " + f (l)); }
    void trackSelectionChanged (int c, bool s) override { record ("trackSelectionChanged " + juce::String (c) + " " + b (s)); }
    void trackRecordEnabled (int c, bool e) override    { record ("trackRecordEnabled " + juce::String (c) + " " + b (e)); }
    void masterLevelsChanged (float l, float r) override    { record ("masterLevelsChanged " + f (l) + " " + f (r)); }
    // The second number is called bb because a parameter named b would hide the b() helper used in
    // the body.
    void timecodeChanged (int a, int bb, int c, int d, bool barsBeats, bool frames) override
    {
        record ("timecodeChanged " + juce::String (a) + " " + juce::String (bb) + " " + juce::String (c) + " "
                  + juce::String (d) + " " + b (barsBeats) + " " + b (frames));
    }
    void clickChanged (bool on) override                { record ("clickChanged " + b (on)); }
    void snapChanged (bool on) override                 { record ("snapChanged " + b (on)); }
    void loopChanged (bool on) override                 { record ("loopChanged " + b (on)); }
    void midiTimecodeSyncChanged (bool on) override     { record ("midiTimecodeSyncChanged " + b (on)); }
    void punchInOutChanged (bool on) override           { record ("punchInOutChanged " + b (on)); }
    void undoStatusChanged (bool u, bool r) override    { record ("undoStatusChanged " + b (u) + " " + b (r)); }
    void parameterChanged (int slot, const fervaline_engine::ParameterSetting& p) override
    {
        // Slot 2 with label Gain, text -6 dB and value 0.5 gives: parameterChanged 2 "Gain" "-6
        // dB" 0.500
        record ("parameterChanged " + juce::String (slot) + " \"" + juce::String::fromUTF8 (p.label) + "\" \""
                  + juce::String::fromUTF8 (p.valueText) + "\" " + f (p.value));
    }
    void clearParameter (int slot) override             { record ("clearParameter " + juce::String (slot)); }
    void markerChanged (int slot, const fervaline_engine::MarkerSetting& m) override
    {
        // Slot 0 with label Verse, number 1 and the flag off gives: markerChanged 0 "Verse" 1 0
        record ("markerChanged " + juce::String (slot) + " \"" + juce::String::fromUTF8 (m.label) + "\" "
                  + juce::String (m.number) + " " + b (m.syncFlag));
    }
    void clearMarker (int slot) override                { record ("clearMarker " + juce::String (slot)); }
    void auxBankChanged (int bank) override             { record ("auxBankChanged " + juce::String (bank)); }
    // The message itself is ignored, and neither this question nor the next one is recorded.
    bool wantsMessage (const juce::MidiMessage&) override   { return answerWantsMessage; }
    bool eatsAllMessages() override                     { return answerEatsAll; }
    void selectedPluginChanged() override               { record ("selectedPluginChanged"); }
    void aboutToBeDeleted() override                    { record ("aboutToBeDeleted"); }
    void pluginBypassChanged (bool b2) override         { record ("pluginBypassChanged " + b (b2)); }
};

//==============================================================================
/** A RecordingControlSurface in a switched-on controller of the manager for the scope; the
    controller goes again at the end unless the manager went first. */
struct ScopedRecordingSurface
{
    explicit ScopedRecordingSurface (fervaline_engine::ExternalControllerManager& m, const juce::String& name = "Recorder")
        : manager (&m)
    {
        // The surface is handed over by unique_ptr; from here on this object holds plain pointers
        // and owns neither the controller nor the surface.
        controller = m.addController (std::make_unique<RecordingControlSurface> (m, name));
        controller->setEnabled (true);
        surface = dynamic_cast<RecordingControlSurface*> (controller->getSurface());
        // Drops whatever was recorded while the controller was added and enabled, so the test sees
        // only what follows.
        surface->clear();
    }

    ~ScopedRecordingSurface()
    {
        // The current instance is compared first, so a manager that has already gone is never
        // dereferenced. The list check then covers a controller the test has removed itself; it
        // compares pointers without touching the controller.
        if (fervaline_engine::ExternalControllerManager::getInstanceWithoutCreating() == manager
              && manager->getControllers().contains (controller))
            manager->deleteController (controller);
    }

    // Lets a test write recorder->callsTo ("moveFader") on the scope object itself.
    RecordingControlSurface* operator->() const noexcept    { return surface; }

    fervaline_engine::ExternalControllerManager* manager;
    fervaline_engine::ExternalController* controller = nullptr;
    RecordingControlSurface* surface = nullptr;
};

} // namespace fervaline_test

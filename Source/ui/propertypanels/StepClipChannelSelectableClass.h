#pragma once

#include "LabeledPropertyComp.h"
#include "SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/model/clips/fervaline_StepClip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

#include <juce_audio_utils/juce_audio_utils.h>

#include <optional>

//==============================================================================
/**
    The panel class of a step clip's channels: note, velocity and MIDI channel, a keyboard to
    pick the note, buttons that rewrite the channels' steps in every pattern, the groove and
    name, inserting and deleting channels, and routing them to a plug-in.

    Keeps no state; message thread.
*/
class StepClipChannelSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    using Channel = fervaline_engine::StepClip::Channel;

    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** The selected channels still alive, in selection order, each once. */
    static juce::Array<Channel*> getSelectedStepChannels (const fervaline_engine::SelectableList&);

    //==============================================================================
    /** A note's name with octave (sharps, the user's middle-C octave). */
    static juce::String getNoteName (int note, bool useSharps);

    /** A note name with octave in any case, sharp or flat, else a decimal number (clamped to
        0 .. 127); none for text that is neither. */
    static std::optional<int> parseNoteText (const juce::String&);

    /** parseNoteText for the Note row's number box: NaN (the box keeps its value) for none. */
    static double noteTextToValue (int context, const juce::String&);

    /** Sounds the channel's note on its track for a second; nothing off an audio track. */
    static void testChannelNote (Channel&);

    //==============================================================================
    /** Turns a test note's guide notes off after a second, then deletes itself (or at
        shut-down). It does not keep the track alive: a counted track outliving its Edit would
        be destroyed against a dead Edit, so a track gone meanwhile is simply skipped. */
    class NoteTester  : private juce::Timer,
                        private juce::DeletedAtShutdown
    {
    public:
        NoteTester (fervaline_engine::AudioTrack&, int midiChannel);
        ~NoteTester() override;

        static constexpr int durationMs = 1000;

        /** The testers whose time has not come, oldest first. */
        static const juce::Array<NoteTester*>& getPending();

        /** When the second is up: the note-off, then the tester goes. */
        void finish();

        int getIntervalMs() const           { return getTimerInterval(); }

    private:
        fervaline_engine::SafeSelectable<fervaline_engine::AudioTrack> track;
        const int midiChannel;

        void timerCallback() override       { finish(); }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteTester)
    };

    //==============================================================================
    /** "<" and ">": sends "Shift Notes" with false (left) or true (right) to the selection's
        panel class. */
    class ShiftNotesPropertyComponent  : public LabeledPropertyComp
    {
    public:
        explicit ShiftNotesPropertyComponent (const fervaline_engine::SelectableList&);

        juce::TextButton& getButton (bool right) const;

    private:
        class Shifters;
        Shifters* shifters;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShiftNotesPropertyComponent)
    };

    /** Ten buttons that send "Note On Every" with the intervals 1 .. 8, 16 and 32. */
    class NoteTogglerPropertyComponent  : public LabeledPropertyComp
    {
    public:
        explicit NoteTogglerPropertyComponent (const fervaline_engine::SelectableList&);

        static juce::Array<int> getIntervals()  { return { 1, 2, 3, 4, 5, 6, 7, 8, 16, 32 }; }

        /** The button of the interval at that index. */
        juce::Button* getButton (int index) const;

    private:
        class Togglers;
        Togglers* togglers;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteTogglerPropertyComponent)
    };

    /** A keyboard under a marker strip: the strip shows and picks the first channel's note
        (testing it once per new note), a key click sets note and velocity and tests it. */
    class KeySelectorComponent  : public PropertyComp,
                                  private juce::MidiKeyboardState::Listener,
                                  private juce::ChangeListener
    {
    public:
        explicit KeySelectorComponent (const fervaline_engine::SelectableList&);
        ~KeySelectorComponent() override;

        static constexpr int markerHeight = 15, lowestKey = 12;

        juce::MidiKeyboardComponent& getKeyboard()      { return keyboard; }
        juce::MidiKeyboardState& getKeyboardState()     { return state; }

        /** The note picked from the strip; nothing for the last one picked or above 127. */
        void setNote (int note);

        /** The x of the marker over a note, in this component. */
        float getMarkerX (int note) const;

        void refresh() override                         { repaint(); }
        /** @internal */
        void resized() override;
        /** @internal */
        void paint (juce::Graphics&) override;
        /** @internal */
        void mouseDown (const juce::MouseEvent&) override;
        /** @internal */
        void mouseDrag (const juce::MouseEvent&) override;

    private:
        juce::MidiKeyboardState state;
        juce::MidiKeyboardComponent keyboard;
        int lastNote = -1;

        void pickNoteAt (int x);
        void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int note, float velocity) override;
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override  { repaint(); }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeySelectorComponent)
    };

    //==============================================================================
    juce::String getSelectionDescription (const fervaline_engine::SelectableList&) override;
    bool canBeSelectedTogether (fervaline_engine::Selectable* alreadySelected, fervaline_engine::Selectable* newObject) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
    void selectOtherObjects (const SelectOtherObjectsParams&) override;

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};

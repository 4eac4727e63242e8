/*
 * Provides the test doubles and text helpers that MIDI tests use in place of a real clip and
 * selection managers. MidiTestClip answers the clip interface from public fields, so a test sets a
 * field and the next call sees it. MidiTestSelectionHost tracks one held selection and counts the
 * calls it receives. describeMessages turns a sequence into lines that can be compared, and
 * PrintTo sits in namespace juce because GoogleTest finds it through the namespace of the
 * argument's type.
 */
#pragma once

#include <fervaline_engine/midi/fervaline_MidiList.h>

#include <ostream>

namespace fervaline_test
{

//==============================================================================
/** A clip at a settable place on a constant-tempo timeline, with its own undo manager. */
struct MidiTestClip  : public fervaline_engine::MidiClipContext
{
    // At the default 120 bpm one beat lasts 0.5 s, which makes expected times easy to work out.
    explicit MidiTestClip (double bpm = 120.0) : converter (bpm) {}

    const fervaline_engine::BeatTimeConverter& getTimeConverter() const override   { return converter; }
    juce::UndoManager* getUndoManager() const override      { return &undoManager; }
    double getClipStartTime() const override                { return start; }
    double getClipEndTime() const override                  { return end; }
    double getClipOffset() const override                   { return offset; }
    Quantisation getQuantisation() const override           { return quantisation; }
    bool sendsBankChanges() const override                  { return sendBankChange; }
    void setHasOverlappingNotes (bool b) override           { overlapping = b; }
    fervaline_engine::SelectedMidiEvents* getPlaybackSelection() const override    { return playbackSelection; }
    void restartUndoTransactionTimer() override             { ++undoTimerRestarts; }
    // A constant shift, not a real groove; with the default 0 times pass through unchanged.
    double applyGroove (double t) const override            { return t + grooveShift; }

    fervaline_engine::ConstantTempoConverter converter;
    // Mutable because the const getter hands out a non-const pointer to it.
    mutable juce::UndoManager undoManager;
    // The offset is in seconds, like start and end.
    double start = 0.0, end = 100.0, offset = 0.0, grooveShift = 0.0;
    Quantisation quantisation;
    bool sendBankChange = false, overlapping = false;
    fervaline_engine::SelectedMidiEvents* playbackSelection = nullptr;
    int undoTimerRestarts = 0;
};

//==============================================================================
/** Selection managers reduced to one flag: held or not. */
struct MidiTestSelectionHost  : public fervaline_engine::MidiSelectionHost,
                                public fervaline_engine::MidiSelectionHost::Manager
{
    // Compares addresses, so another selection with equal content does not count as held.
    bool isHeldByAnyManager (const fervaline_engine::SelectedMidiEvents& s) const override { return held == &s; }

    void deselectFromAllManagers (fervaline_engine::SelectedMidiEvents& s) override
    {
        // Counts each request, including those for a selection that is not held.
        ++deselections;

        if (held == &s)
        {
            // Cleared before the callback, so a selection that asks during it already finds itself
            // not held.
            held = nullptr;
            s.selectedStateChanged (false);
        }
    }

    void holdingManagerChanged (fervaline_engine::SelectedMidiEvents&) override    { ++managerChanges; }
    // Just forgets the pointer. The object is going away, so it gets no selectedStateChanged call.
    void selectionDeleted (fervaline_engine::SelectedMidiEvents& s) override       { if (held == &s) held = nullptr; }

    void selectOnly (fervaline_engine::SelectedMidiEvents& s) override
    {
        // Set before the callback, so the selection finds itself held while it reacts.
        held = &s;
        s.selectedStateChanged (true);
    }

    // Not owned; selectionDeleted keeps it from dangling.
    fervaline_engine::SelectedMidiEvents* held = nullptr;
    int deselections = 0, managerChanges = 0;
};

//==============================================================================
/** The messages of a sequence as comparable text, one per message: "t=0.500 on ch1 60 100". */
inline juce::StringArray describeMessages (const juce::MidiMessageSequence& seq)
{
    juce::StringArray result;

    for (auto* h : seq)
    {
        const auto& m = h->message;
        juce::String d;

        // The flags make a note-on with velocity 0 print as "on" with velocity 0, not as "off", so
        // tests can tell the two apart. The cast makes the 8-bit velocity print as a number.
        if (m.isNoteOn (true))            d << "on ch" << m.getChannel() << " " << m.getNoteNumber() << " " << (int) m.getVelocity();
        else if (m.isNoteOff (false))     d << "off ch" << m.getChannel() << " " << m.getNoteNumber();
        else if (m.isController())        d << "cc ch" << m.getChannel() << " " << m.getControllerNumber() << " " << m.getControllerValue();
        else if (m.isProgramChange())     d << "pc ch" << m.getChannel() << " " << m.getProgramChangeNumber();
        else if (m.isPitchWheel())        d << "pw ch" << m.getChannel() << " " << m.getPitchWheelValue();
        else if (m.isChannelPressure())   d << "cp ch" << m.getChannel() << " " << m.getChannelPressureValue();
        else if (m.isAftertouch())        d << "at ch" << m.getChannel() << " " << m.getNoteNumber() << " " << m.getAfterTouchValue();
        else if (m.isSysEx())             d << "sysex " << juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0);
        else                              d << "other";

        // Three decimals hide rounding noise: 0.5 prints as "t=0.500".
        result.add ("t=" + juce::String (m.getTimeStamp(), 3) + " " + d);
    }

    return result;
}

} // namespace fervaline_test

namespace juce
{
    /** Lets failed comparisons show the messages. */
    inline void PrintTo (const StringArray& lines, std::ostream* os)    { *os << lines.joinIntoString (" | "); }
}

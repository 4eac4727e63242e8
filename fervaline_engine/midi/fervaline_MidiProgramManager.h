#pragma once

#include "../utilities/fervaline_SingletonHolder.h"
#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Names MIDI programs and banks. Set 0 is the built-in General MIDI table; the numbered sets
    (1-based) are the program sets a MIDI output can name (the MIDI work loads them from the
    user's program files).

    Process-wide, re-creatable; message thread.
*/
class MidiProgramManager  : public juce::DeletedAtShutdown
{
public:
    MidiProgramManager();
    ~MidiProgramManager() override;

    FERVALINE_DECLARE_SINGLETON (MidiProgramManager, SingletonPolicy::recreatable)

    /** A named set of program names for 16 banks of 128 programs. */
    struct ProgramSet
    {
        juce::String name;
        bool zeroBased = false;
        juce::StringArray bankNames;            // empty entries fall back to "Bank n"
        std::map<int, juce::String> programNames;   // key: bank * 128 + program
    };

    static constexpr int numBanks = 16;

    /** Appends a set; its index is the new number of sets. */
    void addProgramSet (const ProgramSet&);
    void clearProgramSets();
    int getNumProgramSets() const noexcept          { return (int) sets.size(); }

    /** The 1-based index of the set of that name; 0 when there is none. */
    int getProgramSetIndex (const juce::String& name) const;

    /** Set 0 (or an unknown set) gives the General MIDI name; empty outside 0 .. 127. */
    juce::String getProgramName (int setIndex, int bank, int program) const;

    /** The set's name for the bank, else "Bank" and the bank number counted from 1. */
    juce::String getBankName (int setIndex, int bank) const;

    bool isZeroBased (int setIndex) const;

    /** The translated General MIDI Level 1 instrument name; empty outside 0 .. 127. */
    static juce::String getGeneralMidiProgramName (int program);

private:
    std::vector<ProgramSet> sets;

    const ProgramSet* getSet (int setIndex) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiProgramManager)
};

} // namespace fervaline_engine

#pragma once

#include "../utilities/fervaline_SingletonHolder.h"
#include <juce_events/juce_events.h>

#include <array>
#include <map>

namespace fervaline_engine
{

//==============================================================================
/**
    The process's program-name sets, so that MIDI outputs, tracks and the MIDI editors can show
    "Acoustic Grand Piano" instead of a number. Set index 0 is the built-in General MIDI set; the
    user's sets follow from index 1 and live in the user setting "MidiProgramManager". Sets start
    empty, from a device list of the embedded "patchnames.zip", from a program-set file
    (".fvlnmidi") or from a MIDI Name Document ("midnam"); they export as program-set files.

    Bank indexes lie in 0..15: every bank operation refuses any other (getters give the empty
    or default answer, setters do nothing).

    Process-wide, re-creatable; message thread.
*/
class MidiProgramManager  : public juce::DeletedAtShutdown
{
public:
    /** Reads the stored sets; adds and saves a "Custom" set unless the setting says one was made. */
    MidiProgramManager();
    ~MidiProgramManager() override;

    FERVALINE_DECLARE_SINGLETON (MidiProgramManager, SingletonPolicy::recreatable)

    static constexpr int numBanks = 16;

    //==============================================================================
    /** One bank: its name, its number (bank select high x 256 + low) and its program names. */
    struct Bank
    {
        juce::String name;
        int number = 0;
        std::map<int, juce::String> programs;

        /** Reads name, low + high x 256 and the programs into the map, which is not emptied. */
        void loadFrom (const juce::XmlElement&);
        std::unique_ptr<juce::XmlElement> createXml() const;
    };

    /** A named set of exactly 16 banks. */
    struct ProgramSet
    {
        /** Banks named "Bank 1" to "Bank 16", numbered 0, 256, 512, ... */
        ProgramSet();

        juce::String name;
        bool zeroBased = false;
        std::array<Bank, numBanks> banks;

        /** Reads the set whatever the element's tag: at most 16 bank children go to banks 0, 1,
            ...; banks the element does not reach keep their contents. */
        void loadFrom (const juce::XmlElement&);
        std::unique_ptr<juce::XmlElement> createXml() const;
    };

    //==============================================================================
    /** "General MIDI", then every set's name: the position is the set index. */
    juce::StringArray getProgramSetNames() const;

    /** The 1-based index of the first set with exactly that name; 0 when there is none. */
    int getProgramSetIndex (const juce::String& name) const;

    /** "Custom" when a set of that name exists, else "General MIDI". */
    juce::String getDefaultProgramSetName() const;

    juce::String getBankName (int setIndex, int bank) const;
    int getBankNumber (int setIndex, int bank) const;
    juce::String getProgramName (int setIndex, int bank, int program) const;
    bool isZeroBased (int setIndex) const;

    /** "Patch" and the program number (mod 128), one more when the set counts from zero. */
    static juce::String getDefaultProgramName (int program, bool zeroBased);

    /** The translated General MIDI instrument name; empty outside 0 .. 127. */
    static juce::String getGeneralMidiProgramName (int program);

    /** The translated General MIDI percussion name of a key ("Acoustic Bass Drum" for 35 to "Open
        Triangle" for 81); empty outside 35 .. 81. */
    static juce::String getGeneralMidiPercussionName (int note);

    //==============================================================================
    // Edits of a stored set; they wait for saveSets.
    void setProgramName (int setIndex, int bank, int program, const juce::String& name);
    void clearProgramName (int setIndex, int bank, int program);
    void setBankName (int setIndex, int bank, const juce::String& name);
    void setBankNumber (int setIndex, int bank, int number);
    void setZeroBased (int setIndex, bool zeroBased);

    //==============================================================================
    // Structural changes save at once.
    void addNewProgramSet (const juce::String& name);
    void addNewProgramSet (const juce::String& name, const juce::XmlElement& setToLoad);
    void deleteProgramSet (int setIndex);

    /** Stores every set in the user setting. */
    void saveSets() const;

    //==============================================================================
    /** "patchnames.zip" in the engine's temporary folder, written from the embedded archive when
        it is missing or is not that archive. */
    juce::File getPatchNamesZipFile() const;

    /** The archive's device names (entry names without extension), sorted ignoring case. */
    juce::StringArray getZipProgramSetNames() const;

    /** The program-set text of the device of exactly that name; empty when there is none. */
    juce::String getZipProgramSetText (const juce::String& name) const;

    //==============================================================================
    /** Writes the set as a program-set file (through a temporary file); false when the set does
        not exist or the file cannot be written. */
    bool exportProgramSet (int setIndex, const juce::File&) const;

    /** Merges a program-set file or a midnam file into the set, keeping its name; saves in every
        case. False when nothing could be read. */
    bool importProgramSet (int setIndex, const juce::File&);

    /** A program-set element made from a MIDI Name Document, or null when the file has no
        MasterDeviceNames or no named patches. */
    static std::unique_ptr<juce::XmlElement> convertMidnamToProgramSet (const juce::File&);

private:
    juce::OwnedArray<ProgramSet> sets;

    ProgramSet* getSet (int setIndex) const;
    Bank* getBank (int setIndex, int bank) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiProgramManager)
};

} // namespace fervaline_engine

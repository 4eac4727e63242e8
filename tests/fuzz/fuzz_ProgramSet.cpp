// Program-set (".fvlnmidi") and MIDI Name Document (".midnam") files imported into a set: every
// file imports or is refused; a refused one changes nothing in the set, and whatever the set
// holds afterwards comes back, name for name, from the stored setting at the next start.
// The first byte of the input picks the kind of file, the rest is the file.

#include "fervaline_FuzzTarget.h"

#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // Puts the kind byte in front of the text, without the terminating zero. Only the lowest bit
    // of that byte counts in runOne: 'm' is 109, odd, and gives ".midnam"; 'p' is 112, even, and
    // gives ".fvlnmidi".
    juce::MemoryBlock withKind (char kind, const char* text)
    {
        juce::MemoryBlock b (&kind, 1);
        b.append (text, std::strlen (text));
        return b;
    }

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        return {
            withKind ('p', "<ProgramSet name=\"Synth\" zeroBased=\"1\">"
                           "<bank name=\"Pianos\" low=\"1\" high=\"2\"><program number=\"0\" name=\"Grand\"/>"
                           "<program number=\"5\" name=\"Caf\xc3\xa9\"/></bank><bank name=\"Pads\"/></ProgramSet>"),
            withKind ('m', "<?xml version=\"1.0\"?><MIDINameDocument><MasterDeviceNames><Manufacturer>Maker</Manufacturer>"
                           "<Model>Box</Model><PatchBank Name=\"A\"><MIDICommands><ControlChange Control=\"0\" Value=\"1\"/>"
                           "<ControlChange Control=\"32\" Value=\"3\"/></MIDICommands><PatchNameList>"
                           "<Patch Number=\"1\" Name=\"Zero\" ProgramChange=\"0\"/><Patch Name=\"Two\" ProgramChange=\"2\"/>"
                           "</PatchNameList></PatchBank></MasterDeviceNames></MIDINameDocument>"),
            withKind ('m', "<MIDINameDocument><MasterDeviceNames><Manufacturer>M</Manufacturer>"
                           "<PatchNameList Name=\"L\"><Patch Name=\"P\" ProgramChange=\"7\"/></PatchNameList>"
                           "<PatchBank Name=\"B\"><UsesPatchNameList Name=\"L\"/></PatchBank>"
                           "</MasterDeviceNames></MIDINameDocument>"),
        };
    }

    /** Everything the set holds that a user sees. */
    juce::StringArray snapshot (int set)
    {
        auto& m = *MidiProgramManager::getInstance();
        juce::StringArray s;
        // The name must stay the first entry, because runOne reads it back as after[0].
        s.add (m.getProgramSetNames()[set]);
        s.add (m.isZeroBased (set) ? "zero-based" : "one-based");

        for (int bank = 0; bank < MidiProgramManager::numBanks; ++bank)
        {
            s.add (m.getBankName (set, bank) + " / " + juce::String (m.getBankNumber (set, bank)));

            for (int program = 0; program < 128; ++program)
                s.add (m.getProgramName (set, bank, program));
        }

        return s;
    }

    juce::String firstDifference (const juce::StringArray& a, const juce::StringArray& b)
    {
        // Indexing a StringArray past its end gives an empty string, so lists of different length
        // can be compared up to the longer one.
        for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
            if (a[i] != b[i])
                return "line " + juce::String (i) + ": " + a[i].quoted() + " became " + b[i].quoted();

        return {};
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        // Without a first byte there is no kind to read, and size - 1 below would wrap round to a
        // huge length.
        if (size == 0)
            return;

        // The order matters: the old manager goes first, then the stored setting is blanked, and
        // only then is a new manager made, so nothing from the previous input is loaded.
        MidiProgramManager::resetForTests();
        GlobalFunctions::setUserSettingNode (SettingKeys::midiProgramManager, juce::XmlElement ("NONE"));
        auto& manager = *MidiProgramManager::getInstance();
        manager.addNewProgramSet ("Imported");
        auto set = manager.getProgramSetIndex ("Imported");
        // Index 0 counts as a failure here, as a negative one does.
        fervaline_fuzz::require (set > 0, "a new set was not made");

        // An input of a single byte gives an empty file, which is imported like any other.
        auto file = fervaline_fuzz::writeInput ((data[0] & 1) != 0 ? "input.midnam" : "input.fvlnmidi", data + 1, size - 1);
        auto before = snapshot (set);
        auto imported = manager.importProgramSet (set, file);
        auto after = snapshot (set);

        if (! imported)
            fervaline_fuzz::require (before == after, "a refused file changed the set: " + firstDifference (before, after));

        // A file can carry a set name of its own, such as "Synth" in the first seed. The name must
        // stay "Imported", since the set is looked up by it after the restart.
        fervaline_fuzz::require (after[0] == "Imported", "the import renamed the set");

        // Stands in for a restart. No save is asked for first, so the changes must already be in
        // the setting by now. The manager reference from above is not used past this point.
        MidiProgramManager::resetForTests();
        auto reopened = snapshot (MidiProgramManager::getInstance()->getProgramSetIndex ("Imported"));
        // This holds for a refused file as well: the new, unchanged set must also come back.
        fervaline_fuzz::require (reopened == after, "the stored set comes back otherwise: " + firstDifference (after, reopened));

        MidiProgramManager::resetForTests();
    }
}

FERVALINE_FUZZ_TARGET ("ProgramSet", makeSeeds, runOne)

/*
 * Feeds malformed, foreign and very large program-set files to the MidiProgramManager and checks
 * the result, the log and the processor time. Each case adds a set, imports a generated file into
 * it and reads back program 0 of bank 0, which tells an import from a refusal. The manager is a
 * singleton, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>
#include <support/fervaline_LogCapture.h>
#include <support/fervaline_ServicesTest.h>
#include <support/fervaline_TestSupport.h>

using namespace fervaline_engine;

namespace
{
    class HostileProgramSetTest  : public fervaline_test::ServicesTest
    {
    protected:
        void SetUp() override
        {
            ServicesTest::SetUp();
            // The reset follows the base class's set-up and, in TearDown, precedes its tear-down,
            // so the manager is reset while the services are up.
            MidiProgramManager::resetForTests();
        }

        void TearDown() override
        {
            MidiProgramManager::resetForTests();
            ServicesTest::TearDown();
        }

        // The file stays in the test's data folder after the import; the end of the test reads
        // "latin1.midnam" a second time, so no other case may write to that name.
        juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            auto f = appDataFolder.getChildFile (name);
            f.replaceWithData (bytes.getData(), bytes.getSize());
            return f;
        }
    };

    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    /** Bytes as they stand, not taken as UTF-8. */
    juce::MemoryBlock rawBytes (const char* bytes)
    {
        // The length comes from strlen, so the text can't contain a zero byte.
        return { bytes, std::strlen (bytes) };
    }

    // The patches are shared out by integer division: 100000 in one list, or 20000 / 20000 = 1 in
    // each of 20000 lists. Numbering restarts at 0 in each list, and in the long list it runs far
    // beyond the 0 to 127 of a MIDI program change.
    juce::MemoryBlock midnamWithManyPatches (int numPatches, int numBanks)
    {
        juce::MemoryOutputStream out;
        out << "<MIDINameDocument><MasterDeviceNames><Manufacturer>Many</Manufacturer>";

        for (int b = 0; b < numBanks; ++b)
        {
            out << "<PatchNameList Name=\"L" << b << "\">";

            for (int i = 0; i < numPatches / numBanks; ++i)
                out << "<Patch Name=\"P" << i << "\" ProgramChange=\"" << i << "\"/>";

            out << "</PatchNameList>";
        }

        out << "</MasterDeviceNames></MIDINameDocument>";
        return out.getMemoryBlock();
    }

    juce::MemoryBlock programSetWithManyPrograms (int numPrograms)
    {
        juce::MemoryOutputStream out;
        out << "<ProgramSet name=\"Big\"><bank name=\"B\" low=\"0\" high=\"0\">";

        for (int i = 0; i < numPrograms; ++i)
            out << "<program number=\"" << i << "\" name=\"P" << i << "\"/>";

        out << "</bank></ProgramSet>";
        return out.getMemoryBlock();
    }
}

//==============================================================================
// Program-set and midnam files from outside: each imports or is refused with an error line,
// quickly, with text that is not UTF-8 read as Latin-1 (never read past its end).
TEST_F (HostileProgramSetTest, HostileFilesImportOrAreRefusedQuickly)
{
    // Bytes before the markup send the reader to its fallback; "Caf\xe9" is Latin-1, and the
    // lead byte at the very end would take the toolkit's UTF-8 reading past the end of the data.
    juce::MemoryOutputStream latin1;
    latin1.write ("\x01junk", 5);
    latin1 << "<MIDINameDocument><MasterDeviceNames><Manufacturer>Caf\xe9</Manufacturer><Model>Tidal</Model>"
              "<PatchNameList Name=\"A\"><Patch Name=\"Zero\" ProgramChange=\"0\"/></PatchNameList>"
              "</MasterDeviceNames></MIDINameDocument>";
    latin1.write ("\xf0", 1);

    // A refused file leaves the default name "Patch 0" in place. An empty errorLine means that the
    // log must hold no error at all.
    struct Case
    {
        const char* name;
        const char* fileName;
        juce::MemoryBlock bytes;
        bool imports;
        const char* programZero;    // bank 0, program 0 after the import
        const char* errorLine;
    };

    // Latin-1 bytes are accepted in a midnam but refused in a program set. In the instruction
    // case, the bank comes after two nodes that aren't elements, and it must still be found.
    const Case cases[] =
    {
        { "a midnam of Latin-1 text after junk", "latin1.midnam", latin1.getMemoryBlock(), true, "Zero", "" },
        { "a program set without a bank", "empty.fvlnmidi", bytesOf ("<ProgramSet name=\"x\"/>"), false, "Patch 0",
          "*** ERROR: The file holds no bank of program names" },
        { "some other XML", "other.fvlnmidi", bytesOf ("<EDIT><TRACK/></EDIT>"), false, "Patch 0",
          "*** ERROR: The file holds no bank of program names" },
        { "a program set of Latin-1 text", "latin1.fvlnmidi", rawBytes ("<ProgramSet><bank><program number=\"0\" name=\"Caf\xe9\"/></bank></ProgramSet>"),
          false, "Patch 0", "*** ERROR: The file is not a readable set of program names" },
        { "an instruction before text", "pi.fvlnmidi", bytesOf ("<ProgramSet><?x?>a<bank><program number=\"0\" name=\"PI\"/></bank></ProgramSet>"),
          true, "PI", "" },
        { "a midnam of 100000 patches in one list", "many.midnam", midnamWithManyPatches (100000, 1), true, "P0", "" },
        { "a midnam of 20000 lists", "lists.midnam", midnamWithManyPatches (20000, 20000), true, "P0", "" },
        { "a program set of 100000 programs", "many.fvlnmidi", programSetWithManyPrograms (100000), true, "P0", "" },
    };

    auto& manager = *MidiProgramManager::getInstance();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The case name is also the set's name and the key for finding its index, so it has to be
        // unique in the table.
        manager.addNewProgramSet (c.name);
        auto set = manager.getProgramSetIndex (c.name);
        fervaline_test::LogCapture log;

        // Processor time of this thread doesn't grow while other processes keep the machine busy.
        // Writing the file is inside the measured span too.
        auto start = fervaline_test::getThreadCpuMilliseconds();
        EXPECT_EQ (manager.importProgramSet (set, writeBytes (c.fileName, c.bytes)), c.imports);
        // A generous bound of the thread's processor time: the old building was quadratic (100000 programs hung).
        EXPECT_LT (fervaline_test::getThreadCpuMilliseconds() - start, 10000.0);

        EXPECT_EQ (manager.getProgramName (set, 0, 0), c.programZero);
        // The set keeps the name it was added under, even when the file brings its own, such as
        // "Big".
        EXPECT_EQ (manager.getProgramSetNames()[set], c.name);

        if (juce::String (c.errorLine).isNotEmpty())
            EXPECT_TRUE (log.contains (c.errorLine)) << log.getLines().joinIntoString ("\n");
        else
            EXPECT_FALSE (log.hasError()) << log.getLines().joinIntoString ("\n");
    }

    // The Latin-1 midnam's set name is read letter for letter.
    auto converted = MidiProgramManager::convertMidnamToProgramSet (appDataFolder.getChildFile ("latin1.midnam"));
    ASSERT_NE (converted, nullptr);
    // The name joins manufacturer and model with a space; the single byte 0xe9 has become the
    // two-byte UTF-8 form of the same letter.
    EXPECT_EQ (converted->getStringAttribute ("name"), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 Tidal")));
}

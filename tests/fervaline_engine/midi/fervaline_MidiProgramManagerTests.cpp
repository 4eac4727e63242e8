/*
 * Tests the manager that names MIDI programs and banks, from defaults and edits through to
 * settings, files and the embedded archive. The fixture gives each test a fresh manager, and
 * calling resetForTests in the middle of a test acts as a restart, because the next manager() call
 * loads from the settings again. Sets are addressed by index, with General MIDI at 0, so tests
 * look up an index by name after adding a set. Files are written under appDataFolder, and the
 * outside programs xmllint and unzip check the results independently of the code under test.
 */
#include <gtest/gtest.h>

#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>
#include <fervaline_engine/midi/fervaline_PatchNamesArchive.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>
#include <support/fervaline_ServicesTest.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>
#include <support/fervaline_TestSupport.h>

using namespace fervaline_engine;

namespace
{
    // parseXML returns null for malformed text and callers dereference the result at once, so this
    // is for well-formed literals.
    std::unique_ptr<juce::XmlElement> xmlOf (const juce::String& text)    { return juce::parseXML (text); }

    // Bank i is called "B" plus i and holds one program, number 0, called "P" plus i. The index in
    // the names shows which banks a load kept. The upper-case BANK tag differs on purpose from the
    // lower-case one used elsewhere.
    juce::String programSetWithBanks (int numBanks)
    {
        juce::String text ("<ProgramSet name=\"Many\">");

        for (int i = 0; i < numBanks; ++i)
            text << "<BANK name=\"B" << i << "\" low=\"" << i << "\" high=\"0\"><Program number=\"0\" name=\"P" << i << "\"/></BANK>";

        return text + "</ProgramSet>";
    }

    // A MIDI Name Document written after the public format: a device-wide patch list named A, and a
    // channel name set whose bank A selects high 1, low 2 and names programs 0 and 1.
    const char* const midnamText = R"(<?xml version="1.0" encoding="UTF-8"?>
<MIDINameDocument>
  <Author>Test</Author>
  <MasterDeviceNames>
    <Manufacturer>Brightwater</Manufacturer>
    <Model>Tidal</Model>
    <Model>8</Model>
    <PatchNameList Name="A">
      <Patch Number="1" Name="From List" ProgramChange="1"/>
      <Patch Number="9" Name="" ProgramChange="9"/>
    </PatchNameList>
    <ChannelNameSet Name="All">
      <PatchBank Name="A">
        <MIDICommands>
          <ControlChange Control="0" Value="1"/>
          <ControlChange Control="32" Value="2"/>
          <ControlChange Control="7" Value="99"/>
        </MIDICommands>
        <PatchNameList>
          <Patch Number="0" Name="Zero" ProgramChange="0"/>
          <Patch Number="1" Name="Later One" ProgramChange="1"/>
        </PatchNameList>
      </PatchBank>
      <PatchBank Name="Empty"/>
    </ChannelNameSet>
  </MasterDeviceNames>
</MIDINameDocument>
)";
}

//==============================================================================
class MidiProgramManagerTest  : public fervaline_test::ServicesTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first; the reset then drops any manager left from before, so
        // the next manager() call starts with this test's services.
        ServicesTest::SetUp();
        MidiProgramManager::resetForTests();
    }

    void TearDown() override
    {
        // Reverse order of SetUp: the manager goes while the base fixture is still up.
        MidiProgramManager::resetForTests();
        ServicesTest::TearDown();
    }

    // Looks the instance up on each call. A reference kept across resetForTests could refer to an
    // object that is gone.
    MidiProgramManager& manager()    { return *MidiProgramManager::getInstance(); }

    juce::File writeFile (const juce::String& name, const juce::String& text)
    {
        auto f = appDataFolder.getChildFile (name);
        f.replaceWithText (text);
        return f;
    }

    static bool xmllintAccepts (const juce::File& f)
    {
        // Starting from -1 means that a run which leaves the code unset counts as a rejection.
        int exitCode = -1;
        fervaline_test::runProgram ({ "xmllint", "--noout", f.getFullPathName() }, exitCode);
        return exitCode == 0;
    }
};

TEST_F (MidiProgramManagerTest, GeneralMidiAndDefaultNames)
{
    for (int p = 0; p < 128; ++p)
        EXPECT_EQ (manager().getProgramName (0, 0, p), juce::String (juce::MidiMessage::getGMInstrumentName (p))) << p;

    EXPECT_EQ (manager().getProgramName (0, 0, 0), "Acoustic Grand Piano");
    // Programs run from 0 to 127; a General MIDI lookup on either side of that gives no name.
    EXPECT_EQ (manager().getProgramName (0, 0, 128), "");
    EXPECT_EQ (manager().getProgramName (0, 0, -1), "");

    manager().addNewProgramSet ("Kit");
    auto kit = manager().getProgramSetIndex ("Kit");
    // Index 0 is General MIDI, so an added set must come after it.
    ASSERT_GT (kit, 0);

    struct Case { bool zeroBased; int program; const char* expected; };
    // An unnamed program gets "Patch" and a number. The number is the program itself, or one more
    // when the set is zero-based: 5 gives "Patch 5" or "Patch 6". Programs wrap at 128, so 133 is
    // treated as 5.
    const Case cases[] = { { false, 5, "Patch 5" }, { true, 5, "Patch 6" }, { false, 133, "Patch 5" }, { true, 127, "Patch 128" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        manager().setZeroBased (kit, c.zeroBased);
        EXPECT_EQ (manager().getProgramName (kit, 0, c.program), c.expected);
    }

    // The last case left the set zero-based, which is why the default name for program 5 is "Patch
    // 6" from here on.
    manager().setProgramName (kit, 2, 5, "Big Room");
    EXPECT_EQ (manager().getProgramName (kit, 2, 5), "Big Room");
    EXPECT_EQ (manager().getProgramName (kit, 1, 5), "Patch 6");   // another bank
    manager().clearProgramName (kit, 2, 5);
    EXPECT_EQ (manager().getProgramName (kit, 2, 5), "Patch 6");
}

TEST_F (MidiProgramManagerTest, BanksAreNamedAndNumberedAndIndexesOutsideTheSixteenAreRefused)
{
    manager().addNewProgramSet ("Synth");
    auto synth = manager().getProgramSetIndex ("Synth");

    EXPECT_EQ (manager().getBankName (synth, 3), "Bank 4");
    manager().setBankName (synth, 3, "");
    EXPECT_EQ (manager().getBankName (synth, 3), "Bank 4");
    manager().setBankName (synth, 3, "Drums");
    EXPECT_EQ (manager().getBankName (synth, 3), "Drums");

    EXPECT_EQ (manager().getBankNumber (0, 5), 5);          // General MIDI: the index
    // An added set starts with the bank index in the high byte: bank 5 has number 5 * 256 = 1280.
    EXPECT_EQ (manager().getBankNumber (synth, 5), 5 * 256);

    MidiProgramManager::ProgramSet set;
    set.loadFrom (*xmlOf (R"(<ProgramSet name="X"><bank name="Hi" high="1" low="2"/></ProgramSet>)"));
    // The number is high * 256 + low, here 1 * 256 + 2 = 258. Writing splits it into the same two
    // attributes.
    EXPECT_EQ (set.banks[0].number, 258);
    auto written = set.createXml();
    // The full sixteen banks are written although the XML named just one.
    ASSERT_EQ (written->getNumChildElements(), 16);
    EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("low"), "2");
    EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("high"), "1");

    // These are the indexes just outside 0..15 on both sides, and one far outside. The setters
    // must ignore them without touching a neighbouring bank, and the getters fall back to no name,
    // number 0 or the default patch name.
    for (int bank : { -1, 16, 1000 })
    {
        SCOPED_TRACE (bank);
        manager().setBankName (synth, bank, "Nope");
        manager().setBankNumber (synth, bank, 7);
        manager().setProgramName (synth, bank, 1, "Nope");
        manager().clearProgramName (synth, bank, 1);
        EXPECT_EQ (manager().getBankName (synth, bank), "");
        EXPECT_EQ (manager().getBankName (0, bank), "");
        EXPECT_EQ (manager().getBankNumber (synth, bank), 0);
        EXPECT_EQ (manager().getProgramName (synth, bank, 1), "Patch 1");
    }

    // A file of 20 banks fills the sixteen and leaves the rest; tags match in any case.
    MidiProgramManager::ProgramSet many;
    // Banks 0 to 15 are taken; B16 to B19 have no slot, and writing past the array must not
    // happen.
    many.loadFrom (*xmlOf (programSetWithBanks (20)));
    EXPECT_EQ (many.banks[15].name, "B15");
    EXPECT_EQ (many.banks[15].programs.at (0), "P15");
    EXPECT_EQ (many.createXml()->getNumChildElements(), 16);
}

TEST_F (MidiProgramManagerTest, SetsSurviveARestartAndOldSettingsGetACustomSet)
{
    // With no stored settings, a "Custom" set is created next to General MIDI and becomes the
    // default.
    EXPECT_EQ (manager().getProgramSetNames().joinIntoString ("|"), "General MIDI|Custom");
    EXPECT_EQ (manager().getDefaultProgramSetName(), "Custom");

    manager().addNewProgramSet ("Mine");
    auto mine = manager().getProgramSetIndex ("Mine");
    manager().setProgramName (mine, 1, 7, "Seven");
    manager().setZeroBased (mine, true);
    manager().saveSets();

    // Drops the manager, so the checks below see what saveSets stored. The index in mine still
    // fits because the sets come back in the same order.
    MidiProgramManager::resetForTests();
    EXPECT_EQ (manager().getProgramSetNames().joinIntoString ("|"), "General MIDI|Custom|Mine");
    EXPECT_EQ (manager().getProgramName (mine, 1, 7), "Seven");
    EXPECT_TRUE (manager().isZeroBased (mine));

    // The deletion survives the reset without a saveSets call in between. "Custom" is not made
    // again, since the settings record that it was created once, and the default falls back to
    // General MIDI.
    manager().deleteProgramSet (manager().getProgramSetIndex ("Custom"));
    MidiProgramManager::resetForTests();
    EXPECT_EQ (manager().getProgramSetNames().joinIntoString ("|"), "General MIDI|Mine");
    EXPECT_EQ (manager().getDefaultProgramSetName(), "General MIDI");

    // Settings from before the flag: their sets first, then a new "Custom".
    services.setUserSettingNode (SettingKeys::midiProgramManager.name,
                                *xmlOf (R"(<MidiProgramManager><ProgramSet name="Old"/></MidiProgramManager>)"));
    // The node was replaced while the old manager was still alive; the reset makes the next call
    // read it.
    MidiProgramManager::resetForTests();
    EXPECT_EQ (manager().getProgramSetNames().joinIntoString ("|"), "General MIDI|Old|Custom");
    // Loading stores the flag, which keeps a later start from adding "Custom" again.
    EXPECT_TRUE (services.getUserSettingNode (SettingKeys::midiProgramManager.name)->getBoolAttribute ("createdRootGroup"));
}

TEST_F (MidiProgramManagerTest, ExportAndImportRoundTripAndImportMergesKeepingTheName)
{
    manager().addNewProgramSet ("Source");
    auto source = manager().getProgramSetIndex ("Source");
    // The ampersand and quotes need escaping in an XML attribute, so this name tests both the
    // writer and the reader.
    manager().setProgramName (source, 0, 3, "Three & \"quoted\"");
    manager().setBankName (source, 0, "First");

    auto file = appDataFolder.getChildFile ("out.fvlnmidi");
    ASSERT_TRUE (manager().exportProgramSet (source, file));
    EXPECT_TRUE (xmllintAccepts (file));
    // No set has index 99. The export reports failure and must not leave a file behind.
    EXPECT_FALSE (manager().exportProgramSet (99, appDataFolder.getChildFile ("none.fvlnmidi")));
    EXPECT_FALSE (appDataFolder.getChildFile ("none.fvlnmidi").exists());

    manager().addNewProgramSet ("Target");
    auto target = manager().getProgramSetIndex ("Target");
    // Program 9 is not named in the exported file, so it shows whether the import merges or
    // replaces.
    manager().setProgramName (target, 0, 9, "Kept");
    ASSERT_TRUE (manager().importProgramSet (target, file));

    // The file carries the name "Source", but the target keeps its own.
    EXPECT_EQ (manager().getProgramSetNames()[target], "Target");
    EXPECT_EQ (manager().getProgramName (target, 0, 3), "Three & \"quoted\"");
    EXPECT_EQ (manager().getProgramName (target, 0, 9), "Kept");
    EXPECT_EQ (manager().getBankName (target, 0), "First");

    // A file that is neither XML nor a midnam imports nothing, and the control: xmllint rejects it.
    auto junk = writeFile ("junk.fvlnmidi", "<ProgramSet name=\"x\"><bank></ProgramSet>");
    // The bank tag is never closed, so parsing fails. The earlier import must still be intact
    // afterwards.
    EXPECT_FALSE (manager().importProgramSet (target, junk));
    EXPECT_FALSE (xmllintAccepts (junk));
    EXPECT_EQ (manager().getProgramName (target, 0, 3), "Three & \"quoted\"");
}

TEST_F (MidiProgramManagerTest, MidnamFilesConvertInTheirMergeOrder)
{
    // Shared by the plain and the damaged input, which must convert to the same set. An ASSERT in
    // here leaves the lambda, not the test.
    auto check = [] (const juce::XmlElement& set)
    {
        // The manufacturer and both Model elements are joined with spaces.
        EXPECT_EQ (set.getStringAttribute ("name"), "Brightwater Tidal 8");
        EXPECT_FALSE (set.hasAttribute ("zeroBased"));
        ASSERT_EQ (set.getNumChildElements(), 1);   // "Empty" names no patch and is dropped
        auto* bank = set.getChildElement (0);
        EXPECT_EQ (bank->getStringAttribute ("name"), "A");
        // Controller 0 gives the high byte and controller 32 the low byte; controller 7 in the
        // same command list is ignored.
        EXPECT_EQ (bank->getIntAttribute ("high"), 1);
        EXPECT_EQ (bank->getIntAttribute ("low"), 2);
        // The device-wide list is merged first, so program 1 keeps "From List" and the bank's
        // "Later One" is dropped. "Zero" is new and goes after it. Patch 9 has no name and is left
        // out, which leaves two programs.
        ASSERT_EQ (bank->getNumChildElements(), 2);
        EXPECT_EQ (bank->getChildElement (0)->getStringAttribute ("name"), "From List");
        EXPECT_EQ (bank->getChildElement (0)->getIntAttribute ("number"), 1);
        EXPECT_EQ (bank->getChildElement (1)->getStringAttribute ("name"), "Zero");
    };

    auto plain = writeFile ("plain.midnam", midnamText);
    auto converted = MidiProgramManager::convertMidnamToProgramSet (plain);
    ASSERT_NE (converted, nullptr);
    check (*converted);

    // Junk before the declaration, and zero bytes inside, still convert.
    juce::MemoryOutputStream junk;
    // Two control bytes and seven letters make the 9 bytes. The second escape ends at "g", which
    // is not a hex digit.
    junk.write ("\x01\x02garbage", 9);
    junk << midnamText;
    junk.writeByte (0);
    auto junkFile = appDataFolder.getChildFile ("junk.midnam");
    // Written as raw data, so the control bytes and the zero byte reach the file unchanged.
    junkFile.replaceWithData (junk.getData(), junk.getDataSize());
    converted = MidiProgramManager::convertMidnamToProgramSet (junkFile);
    ASSERT_NE (converted, nullptr);
    check (*converted);

    // Each of these must give null and not an empty set; the second has a device and a list, but
    // no patch in it.
    const char* unconvertible[] = {
        "<MIDINameDocument><Author/></MIDINameDocument>",    // no MasterDeviceNames
        "<MIDINameDocument><MasterDeviceNames><PatchNameList Name=\"A\"/></MasterDeviceNames></MIDINameDocument>",
        "not xml at all",
        "",
    };

    for (auto* text : unconvertible)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (MidiProgramManager::convertMidnamToProgramSet (writeFile ("bad.midnam", text)), nullptr);
    }

    manager().addNewProgramSet ("Device");
    auto device = manager().getProgramSetIndex ("Device");
    // The importer accepts a midnam file directly. Bank A lands in slot 0 with number 1 * 256 + 2
    // = 258, and the set keeps the name it was given.
    ASSERT_TRUE (manager().importProgramSet (device, plain));
    EXPECT_EQ (manager().getBankNumber (device, 0), 258);
    EXPECT_EQ (manager().getProgramName (device, 0, 0), "Zero");
    EXPECT_EQ (manager().getProgramSetNames()[device], "Device");
}

TEST_F (MidiProgramManagerTest, TheEmbeddedArchiveListsItsDevicesAndIsWrittenAgainWhenReplaced)
{
    auto names = manager().getZipProgramSetNames();
    EXPECT_EQ (names.joinIntoString ("|"), "Brightwater Tidal 8|Kestrel Module K2|Orrin Drum Box 5");

    auto zip = manager().getPatchNamesZipFile();
    ASSERT_TRUE (zip.existsAsFile());
    EXPECT_EQ (zip.getFileName(), "patchnames.zip");
    EXPECT_EQ (zip.getParentDirectory(), getTempFolderHolder()->getTempFolder());

    // A separate zip program reads the extracted file, so the check does not depend on the
    // application's own zip reader.
    int exitCode = -1;
    auto listing = fervaline_test::runProgram ({ "unzip", "-l", zip.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << listing;
    EXPECT_TRUE (listing.contains ("Kestrel Module K2.fvlnmidi")) << listing;

    auto text = manager().getZipProgramSetText ("Kestrel Module K2");
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr) << text;
    manager().addNewProgramSet ("K2", *xml);
    auto k2 = manager().getProgramSetIndex ("K2");
    EXPECT_EQ (manager().getBankName (k2, 1), "Strings");
    // 256 is high byte 1 and low byte 0. It differs from the default for slot 2, which would be
    // 512, so the number must have come from the archive.
    EXPECT_EQ (manager().getBankNumber (k2, 2), 256);
    EXPECT_EQ (manager().getProgramName (k2, 0, 0), "Concert Grand");
    // The device name has to match in full; the first word alone finds nothing.
    EXPECT_EQ (manager().getZipProgramSetText ("Kestrel"), "");

    // A damaged file, and one of the right size that is not the archive, are both written again.
    const juce::MemoryBlock embedded (PatchNamesArchive::getData(), PatchNamesArchive::getSize());

    // First 10 zero bytes, then as many zero bytes as the archive has. The second round would pass
    // a check of the file size alone, so the contents must be compared as well.
    for (bool sameSize : { false, true })
    {
        SCOPED_TRACE (sameSize);
        juce::MemoryBlock other (sameSize ? embedded.getSize() : 10, true);
        ASSERT_TRUE (zip.replaceWithData (other.getData(), other.getSize()));

        // This call makes the manager notice the wrong file and write it again, so it must come
        // before the file is read back below.
        EXPECT_EQ (manager().getZipProgramSetNames().size(), 3);
        juce::MemoryBlock now;
        ASSERT_TRUE (zip.loadFileAsData (now));
        EXPECT_TRUE (now == embedded);
    }
}

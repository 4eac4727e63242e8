#include "support/fervaline_UnwritableFolder.h"
#include "../support/WindowTest.h"

#include "projects/LoopLibrary.h"
#include "ui/ColourScheme.h"
#include "ui/propertypanels/PropertyId.h"
#include "ui/tags/AddToLibraryDialogue.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

namespace
{
    using fervaline_engine::LoopInfo;
    namespace Keys = fervaline_engine::SettingKeys;

    // Lists a WAV file's RIFF chunks by id, then the text of its "fvli" chunk, without our code.
    const char* const riffWalker = R"PY(
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
pos, ids, text = 12, [], ""
while pos + 8 <= len(data):
    cid, size = data[pos:pos + 4].decode("latin-1"), struct.unpack("<I", data[pos + 4:pos + 8])[0]
    ids.append(cid)
    if cid == "fvli":
        text = data[pos + 8:pos + 8 + size].rstrip(b"\0").decode("utf-8")
    pos += 8 + size + (size & 1)
print(" ".join(ids))
print(text)
)PY";

    juce::StringArray run (const juce::StringArray& command)
    {
        int exitCode = -1;
        auto out = runProgram (command, exitCode);
        EXPECT_EQ (exitCode, 0) << command.joinIntoString (" ") << "\n" << out;
        return juce::StringArray::fromLines (out);
    }

    class AddToLibraryDialogueTest  : public WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
            services.clearUserSettings();
            userLoops = appDataFolder.getChildFile ("user loops");
            LoopLibrary::setLoopPaths (appDataFolder.getChildFile ("loops").getFullPathName());
            fervaline_engine::GlobalFunctions::setSettingValue (Keys::userLoopPaths, userLoops.getFullPathName());
            ASSERT_TRUE (pumpUntil ([&] { return library->isLoaded(); }));
        }

        juce::File makeSource (const juce::String& name, double seconds = 0.5)
        {
            auto f = appDataFolder.getChildFile (name);
            EXPECT_TRUE (runSox ({ "-n", "-r", "22050", "-c", "2", "-b", "16", f.getFullPathName(),
                                   "synth", juce::String (seconds), "sine", "440" }));
            return f;
        }

        /** Runs the dialogue's OK on the file with that name typed (when not null) and those tags
            typed in; the file it gave back. */
        juce::File add (const juce::File& source, const char* name, const juce::StringArray& newTags = {})
        {
            auto result = source;
            AddToLibraryDialogue dialog (result, nullptr);

            if (name != nullptr)
                dialog.setProperty (PropertyId (AddToLibraryDialogue::nameRow).getDisplayText(), juce::String (name));

            for (auto& t : newTags)
                dialog.setProperty (PropertyId (AddToLibraryDialogue::newTagRow).getDisplayText(), t);

            dialog.okButtonPressed();
            return result;
        }

        bool wasAsked (const juce::String& title)
        {
            for (auto& item : services.getShownItems())
                if (item.title == title)
                    return true;

            return false;
        }

        juce::File userLoops;
        juce::SharedResourcePointer<LoopLibrary> library;
    };
}

//==============================================================================
// A new loop, the same loop again ("Update loop": Update rewrites it in place, Create new makes a
// numbered file), a changed name (always a new file) and a name with no legal character.
TEST_F (AddToLibraryDialogueTest, NamesDecideBetweenNewUpdatedAndRefusedLoops)
{
    const auto source = makeSource ("take.wav");

    const auto groove = add (source, "Groove", { "Funk" });
    EXPECT_EQ (groove, userLoops.getChildFile ("Groove.wav"));
    ASSERT_TRUE (groove.existsAsFile());
    EXPECT_EQ (getTags (library->findLoop (groove.getFullPathName())), juce::StringArray ({ "Funk" }));
    EXPECT_FALSE (wasAsked ("Update loop"));

    // The loop is replaced by a plain file of another length under the library's item, so that
    // an update shows: it must come back a whole loop with the loop info again.
    ASSERT_TRUE (runSox ({ "-n", "-r", "22050", "-c", "1", "-b", "16", groove.getFullPathName(), "synth", "0.25", "sine", "220" }));
    ASSERT_TRUE (LoopLibrary::getTagsFromWav (groove).isEmpty());

    struct Case { const char* what; const char* name; int answer; juce::File expected; bool asked; };
    const Case cases[] = {
        { "same name, Create new", nullptr,  0, userLoops.getChildFile ("Groove (2).wav"), true },
        { "same name, Update",     nullptr,  1, groove,                                    true },
        { "a new name",            "Other",  1, userLoops.getChildFile ("Other.wav"),      false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        services.clearShownItems();
            services.addAnswer (c.answer);

        EXPECT_EQ (add (groove, c.name), c.expected);
        EXPECT_EQ (wasAsked ("Update loop"), c.asked);
        EXPECT_TRUE (c.expected.existsAsFile());
        EXPECT_TRUE (library->findLoop (c.expected.getFullPathName()).isValid());

    }

    // Nothing but characters a file name cannot hold: refused, the dialogue stays, nothing written.
    services.clearShownItems();
    const auto filesBefore = userLoops.getNumberOfChildFiles (juce::File::findFiles);
    EXPECT_EQ (add (source, "//??**"), source);
    EXPECT_TRUE (wasAsked ("Error"));
    EXPECT_EQ (userLoops.getNumberOfChildFiles (juce::File::findFiles), filesBefore);
}

// Names with separators or 300 characters stay one file inside the user loop folder.
TEST_F (AddToLibraryDialogueTest, AnyNameStaysInsideTheUserLoopFolder)
{
    const auto source = makeSource ("take.wav");

    for (auto name : { juce::String ("../../escape"), juce::String ("~"), juce::String::repeatedString ("x", 300) })
    {
        SCOPED_TRACE (name.substring (0, 20));
        const auto written = add (source, name.toRawUTF8());
        EXPECT_EQ (written.getParentDirectory(), userLoops);
        EXPECT_TRUE (written.existsAsFile());
        EXPECT_LE (written.getFileName().length(), 255);
    }

    // Getting a file name by hand: a "~" name is not the home folder.
    EXPECT_EQ (AddToLibraryDialogue::getNewLoopFile (userLoops, "~").getParentDirectory(), userLoops);
}

// The loop file as outside tools read it: sndfile-info finds the ACID chunk with beats, tempo
// and root note; soxi the source's channels and rate and the in-to-out length; a RIFF walker
// the loop info with the chosen tags and markers reset.
TEST_F (AddToLibraryDialogueTest, TheLoopCarriesAcidDataAndTheLoopInfo)
{
    const auto source = makeSource ("take.wav", 1.0);
    LoopInfo info;
    info.setNumBeats (4.0);
    info.setIntProperty ("numerator", 4);
    info.setIntProperty ("denominator", 4);
    info.setIntProperty ("rootNote", 62);
    info.setInMarker (2205);
    info.setOutMarker (13230);

    const auto target = userLoops.getChildFile ("Riff.wav");
    userLoops.createDirectory();
    ASSERT_TRUE (AddToLibraryDialogue::writeLoopFile ({ source, target, info, { "Guitar", "Live" } }).wasOk());

    const auto acid = run ({ "sndfile-info", target.getFullPathName() }).joinIntoString ("\n");
    auto field = [&acid] (const juce::String& name)
    {
        return acid.fromFirstOccurrenceOf ("\nacid :", false, false).fromFirstOccurrenceOf ("\n  " + name, false, false)
                   .fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    };

    EXPECT_TRUE (acid.contains ("\nacid : 24")) << acid;
    EXPECT_EQ (field ("Root note"), "0x3E");                   // 62
    EXPECT_EQ (field ("Beats"), "4");
    EXPECT_EQ (field ("Meter"), "4/4");
    EXPECT_EQ (field ("Tempo"), "480.000000");                  // 4 beats in the 0.5 s from in to out

    EXPECT_EQ (run ({ "soxi", "-c", target.getFullPathName() })[0], "2");
    EXPECT_EQ (run ({ "soxi", "-r", target.getFullPathName() })[0], "22050");
    EXPECT_EQ (run ({ "soxi", "-s", target.getFullPathName() })[0], "11025");

    const auto riff = run ({ "python3", "-c", riffWalker, target.getFullPathName() });
    EXPECT_TRUE (riff[0].contains ("fvli") && riff[0].contains ("acid") && riff[0].contains ("data")) << riff[0];
    auto xml = juce::parseXML (riff[1]);
    ASSERT_NE (xml, nullptr) << riff[1];
    const auto written = juce::ValueTree::fromXml (*xml);
    EXPECT_EQ ((int) written["inMarker"], 0);
    EXPECT_EQ ((int) written["outMarker"], -1);
    EXPECT_EQ (written.getChildWithName ("TAGS").getNumChildren(), 2);
    EXPECT_EQ (LoopLibrary::getTagsFromWav (target), juce::StringArray ({ "Guitar", "Live" }));
}

// How much of the source a loop takes: from in to out, all of it for out -1, nothing when out
// lies before in.
TEST_F (AddToLibraryDialogueTest, TheLoopRunsFromTheInToTheOutMarker)
{
    const auto source = makeSource ("take.wav", 0.5);
    userLoops.createDirectory();

    struct Case { juce::int64 in, out, samples; };
    const Case cases[] = { { 0, -1, 11025 }, { 1000, -1, 10025 }, { 100, 600, 500 }, { 600, 100, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.in) + " to " + juce::String (c.out));
        LoopInfo info;
        info.setInMarker (c.in);
        info.setOutMarker (c.out);
        const auto target = userLoops.getChildFile ("cut.wav");
        ASSERT_TRUE (AddToLibraryDialogue::writeLoopFile ({ source, target, info, {} }).wasOk());
        EXPECT_EQ (run ({ "soxi", "-s", target.getFullPathName() })[0], juce::String (c.samples));
    }
}

// A folder that cannot be written says so; a source no reader opens writes and says nothing;
// neither leaves a file behind.
TEST_F (AddToLibraryDialogueTest, FailuresLeaveNoHalfLoop)
{
    const auto source = makeSource ("take.wav");
    userLoops.createDirectory();

    {
        ScopedUnwritableFolder unwritable (userLoops);

        if (! unwritable.isUnwritable())
            FERVALINE_SKIP_UNLESS_PROMISED ("no folder could be made unwritable");

        add (source, "Locked");
        EXPECT_TRUE (wasAsked ("Unable to add Loop"));
    }

    EXPECT_EQ (userLoops.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    services.clearShownItems();
    auto text = appDataFolder.getChildFile ("notes.wav");
    text.replaceWithText ("not audio");
    EXPECT_EQ (add (text, "Notes"), text);
    EXPECT_FALSE (wasAsked ("Unable to add Loop"));
    EXPECT_EQ (userLoops.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

} // namespace fervaline_test

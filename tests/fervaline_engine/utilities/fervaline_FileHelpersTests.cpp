/*
 * Checks the helpers that classify files by extension, find unused file names and translate
 * between stretch mode numbers and names, along with the list that carries dragged files inside a
 * juce::var. Most tests walk a table of inputs and expected results. Those that need real files
 * work in a scratch folder whose lifetime is tied to a local object. The Melodyne check is shared
 * by the whole process, so the test that sets it also puts it back to null.
 */
#include <gtest/gtest.h>

#include "fervaline_engine/utilities/fervaline_FileDragList.h"
#include "fervaline_engine/utilities/fervaline_FileHelpers.h"
#include "fervaline_engine/utilities/fervaline_StretchModes.h"

using namespace fervaline_engine;

namespace
{
    struct ScratchFolder
    {
        ScratchFolder()   { folder.createDirectory(); }
        ~ScratchFolder()  { folder.deleteRecursively(); }

        // Creates an empty file, because makeUniqueFilename only looks for another name when the
        // given file exists.
        juce::File make (const juce::String& name) const
        {
            auto f = folder.getChildFile (name);
            f.create();
            return f;
        }

        // createTempFile only picks an unused name; the folder itself is made in the constructor,
        // which runs after this initialiser.
        juce::File folder { juce::File::createTempFile ("fervaline_files") };
    };
}

TEST (FileHelpers, FileKindsFollowTheirExtensions)
{
    struct Case { const char* name; bool project, edit, archive, preset, midi; };

    // The last row has no dot and therefore no extension, so the bare word does not count as a
    // project.
    const Case cases[] = {
        { "a.fervaline",     true,  false, false, false, false },
        { "a.fervalineedit", false, true,  false, false, false },
        { "a.fvlnedit",      false, true,  false, false, false },
        { "a.fvlnarch",      false, false, true,  false, false },
        { "a.fvlnpreset",    false, false, false, true,  false },
        { "a.mid",           false, false, false, false, true },
        { "a.rmi",           false, false, false, false, true },
        { "a.rmid",          false, false, false, false, true },
        { "a.midi",          false, false, false, false, true },
        { "a.wav",           false, false, false, false, false },
        { "fervaline",       false, false, false, false, false },
    };

    // None of these files is created: the answer depends on the name alone.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = folder.getChildFile (c.name);
        EXPECT_EQ (isProjectFile (f), c.project);
        EXPECT_EQ (isEditFile (f), c.edit);
        EXPECT_EQ (isArchiveFile (f), c.archive);
        EXPECT_EQ (isPresetFile (f), c.preset);
        EXPECT_EQ (isMidiFile (f), c.midi);
    }
}

TEST (FileHelpers, UniqueNamesContinueTheNumber)
{
    ScratchFolder scratch;

    struct Case { const char* existing; juce::StringArray alsoExisting; const char* expected; };

    // A number at the end is raised by one and otherwise 1 is added, going on until the name is
    // free: with 1 and 2 taken, the result is 3. A missing space before the number is put in, so
    // "Mix9" gives "Mix 10", but a name that is all number gets none.
    const Case cases[] = {
        { "Vocals.wav", {}, "Vocals 1.wav" },
        { "Vocals.wav", { "Vocals 1.wav", "Vocals 2.wav" }, "Vocals 3.wav" },
        { "Take #3.wav", {}, "Take 4.wav" },
        { "Mix 9.flac", {}, "Mix 10.flac" },
        { "Mix9", {}, "Mix 10" },
        { "2024.wav", {}, "2025.wav" },
        { "Bass #.wav", {}, "Bass 1.wav" },        // "#" is not legal in a name
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.existing);
        auto f = scratch.make (c.existing);

        for (auto& other : c.alsoExisting)
            scratch.make (other);

        auto unique = makeUniqueFilename (f);
        EXPECT_EQ (unique.getFileName(), c.expected);
        EXPECT_EQ (unique.getParentDirectory(), scratch.folder);
        EXPECT_FALSE (unique.exists());

        // Files left from one case could push up the number expected in the next.
        scratch.folder.deleteRecursively();
        scratch.folder.createDirectory();
    }

    // Three inputs come back unchanged: a file that does not exist, a folder even though it
    // exists, and an empty File.
    auto missing = scratch.folder.getChildFile ("Nothing.wav");
    EXPECT_EQ (makeUniqueFilename (missing), missing);
    EXPECT_EQ (makeUniqueFilename (scratch.folder), scratch.folder);
    EXPECT_EQ (makeUniqueFilename (juce::File()), juce::File());
}

TEST (FileHelpers, RandomlyNamedFilesStayInTheirFolder)
{
    ScratchFolder scratch;

    // Separators and illegal characters in the suffix must not lead out of the folder; the result
    // is always a direct child of it.
    for (auto* name : { "_take", "../../escape", "/etc/passwd", "a:b*c?" })
    {
        SCOPED_TRACE (name);
        auto f = createRandomlyNamedFile (scratch.folder, name, ".wav");
        EXPECT_EQ (f.getParentDirectory(), scratch.folder);
        EXPECT_EQ (f.getFileExtension(), ".wav");
        // Only a name is returned; nothing is created on disk.
        EXPECT_FALSE (f.exists());
        EXPECT_TRUE (juce::CharacterFunctions::isDigit (f.getFileName()[0]));
    }

    // An extension given without its dot gets one, and the part before the suffix consists of
    // digits alone.
    auto f = createRandomlyNamedFile (scratch.folder, "_x", "wav");
    EXPECT_TRUE (f.getFileName().endsWith ("_x.wav"));
    EXPECT_TRUE (f.getFileName().upToFirstOccurrenceOf ("_", false, false).containsOnly ("0123456789"));

    // Holds only if the drive with the temp folder has room to spare.
    EXPECT_FALSE (isDiskSpaceLow (scratch.folder));
}

TEST (FileHelpers, DragListTravelsInAVar)
{
    juce::File a ("/tmp/a.wav"), b ("/tmp/b.wav");

    auto v = FileDragList::toVar ({ a, b }, 7);
    auto list = FileDragList::getFromVar (v);
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->tag, 7);
    EXPECT_EQ (list->files, juce::Array<juce::File> ({ a, b }));

    juce::Component source;
    juce::DragAndDropTarget::SourceDetails details (FileDragList::toVar (a, 2), &source, {});
    auto fromDrag = FileDragList::getFromDragSource (details);
    ASSERT_NE (fromDrag, nullptr);
    EXPECT_EQ (fromDrag->files.size(), 1);

    // A var of another kind must give null: plain text holds no object at all, and a DynamicObject
    // is an object but not a drag list.
    juce::DragAndDropTarget::SourceDetails other (juce::var ("some text"), &source, {});
    EXPECT_EQ (FileDragList::getFromDragSource (other), nullptr);
    EXPECT_EQ (FileDragList::getFromVar (juce::var (new juce::DynamicObject())), nullptr);
}

//==============================================================================
TEST (StretchModes, NumbersStayAndNamesAreOurOwn)
{
    struct Case { int mode; const char* name; };

    const Case cases[] = {
        { 0, "" }, { 1, "" }, { 5, "ARA Plug-in" }, { 6, "Time-Stretch (Pro)" }, { 7, "Time-Stretch (Efficient)" },
        { 8, "Time-Stretch (Mobile)" }, { 9, "Time-Stretch (Monophonic)" }, { 10, "" }, { -1, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        EXPECT_EQ (getStretchModeName (c.mode), c.name);
    }

    // The old modes 1 to 4 all become 6. The rest pass through, even 10, which has no name.
    for (int mode = 0; mode <= 10; ++mode)
        EXPECT_EQ (upgradeStretchMode (mode), mode >= 1 && mode <= 4 ? 6 : mode) << mode;

    EXPECT_TRUE (isMelodyneMode (5));
    EXPECT_FALSE (isMelodyneMode (6));
}

TEST (StretchModes, MelodyneIsOfferedOnlyWhenKnown)
{
    const juce::StringArray stretchers { "Time-Stretch (Pro)", "Time-Stretch (Efficient)", "Time-Stretch (Mobile)", "Time-Stretch (Monophonic)" };

    // Set explicitly rather than assumed, since the check is global. Without one, the ARA entry is
    // missing from the list and its name maps to 0.
    setMelodyneAvailabilityCheck (nullptr);
    EXPECT_EQ (getStretchModeNames (false), stretchers);
    EXPECT_EQ (getStretchModeFromName ("ARA Plug-in"), 0);

    setMelodyneAvailabilityCheck ([] { return true; });
    // Passing true leaves the ARA entry out even though it is available; passing false gives the
    // four stretchers plus that one.
    EXPECT_EQ (getStretchModeNames (true), stretchers);
    EXPECT_EQ (getStretchModeNames (false).size(), 5);
    EXPECT_EQ (getStretchModeFromName ("ARA Plug-in"), 5);

    struct Case { const char* name; int mode; };
    // Matching is case-sensitive, and a name that is not found gives 0.
    const Case cases[] = { { "Time-Stretch (Pro)", 6 }, { "Time-Stretch (Efficient)", 7 }, { "Time-Stretch (Mobile)", 8 },
                           { "Time-Stretch (Monophonic)", 9 }, { "time-stretch (pro)", 0 }, { "", 0 }, { "Warp", 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (getStretchModeFromName (c.name), c.mode);
    }

    setMelodyneAvailabilityCheck (nullptr);
}

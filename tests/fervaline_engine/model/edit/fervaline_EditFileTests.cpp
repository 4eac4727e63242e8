/*
 * Takes whole Edits through opening, saving, autosaving, closing and failing to save, and judges
 * them mainly by the files left on disk. A save writes a temporary version beside the file and
 * renames it into place, while writeToFile writes to a given path directly; the tests follow both
 * ways, and ScopedRenameOverride makes chosen renames fail. Many tests save once to bring the file
 * level with the Edit, backdate it, make one change and save again, so that the modification time
 * tells whether the second save wrote. Dialogs take their answers from the fixture's queue, which
 * has to be filled before the save that asks.
 */
#include "fervaline_EditFileTestFixture.h"

#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackList.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/plugins/ARA/fervaline_ARADocumentHolder.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace fervaline_engine;

namespace
{
    class EditFileSaving  : public fervaline_test::EditFileTest {};

    // Looks at direct children only and returns the first of the type, so callers pass the very
    // track whose clip or filter they want.
    juce::ValueTree firstChildOfType (const juce::ValueTree& v, const juce::Identifier& type)
    {
        return v.getChildWithName (type);
    }

    // Taking the array by reference keeps its length, so zeros inside the text survive:
    // "\xff\xfe\x00\x01<EDIT" gives 9 bytes, where a length found by searching for the end would
    // be 2. N - 1 leaves out the terminating zero.
    template <size_t N>
    juce::MemoryBlock bytesOfLiteral (const char (&text)[N])
    {
        return { text, N - 1 };
    }

    /** Whether two Edit trees hold the same, whatever order a load gave the non-track children. */
    bool areSameEdits (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        // Sorting changes the order of the children, so it is done on copies and the Edits being
        // compared stay as they are.
        auto sortedA = a.createCopy(), sortedB = b.createCopy();
        TrackList::sortEditChildren (sortedA, nullptr);
        TrackList::sortEditChildren (sortedB, nullptr);
        return sortedA.isEquivalentTo (sortedB);
    }

    /** An Edit whose root holds a chain of elements, so that the deepest is `depth` levels down
        (the root counting as the first); `inside` goes into every start tag. */
    juce::String nestedEditText (int depth, const juce::String& inside = {})
    {
        juce::MemoryOutputStream text;
        text << "<EDIT>";

        // Both loops run depth - 1 times, as the root is the first level: a depth of 3 gives
        // <EDIT><a><a></a></a></EDIT>, and a depth of 1 only the root. inside follows the tag name
        // directly, so attributes have to begin with a space.
        for (int i = 1; i < depth; ++i)
            text << "<a" << inside << ">";

        for (int i = 1; i < depth; ++i)
            text << "</a>";

        text << "</EDIT>";
        return text.toString();
    }

    // Goes by the name property in the state tree and returns the first match, or null. Most
    // callers dereference the result at once, so they have to ask for the track's current name.
    AudioTrack* audioTrackNamed (Edit& e, const juce::String& name)
    {
        for (auto* t : collectAudioTracks (e))
            if (t->state[IDs::name].toString() == name)
                return t;

        return nullptr;
    }
}

//==============================================================================
TEST_F (EditFileSaving, SavedFileIsWellFormedAndReopensAsTheSameTree)
{
    auto file = writeFile (sampleEditText());
    auto edit = open (file);
    edit->markAsChanged();
    ASSERT_TRUE (quietSave (*edit));
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    EXPECT_FALSE (edit->getTempVersionFile().exists());

    EXPECT_EQ (xmllint (file), juce::String());
    // The sample text has no XML declaration and none of the stamps checked below, so finding them
    // shows that the save really wrote the file.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("EDIT"));
    EXPECT_EQ (xml->getStringAttribute ("appVersion"), Edit::applicationVersion);
    EXPECT_EQ (xml->getStringAttribute ("modifiedBy"), "Tester");
    // The expected id is the one that open passes to the constructor.
    EXPECT_EQ (xml->getStringAttribute ("mediaId"), ProjectItemID (77, projectNumber).toString());
    EXPECT_TRUE (xml->hasAttribute ("lastSignificantChange"));

    auto reopened = open (file);
    // The trees are compared after sorting, because loading may order the non-track children
    // differently from the Edit that was saved.
    EXPECT_TRUE (areSameEdits (reopened->state, edit->state))
        << reopened->state.toXmlString() << "\nversus\n" << edit->state.toXmlString();
    EXPECT_FALSE (log.hasError());
}

TEST_F (EditFileSaving, LoadingParsesTheFileOnce)
{
    auto file = writeFile (sampleEditText());
    // The counter is static and may already have counted other reads, so only its difference
    // across a step means anything.
    auto before = EditFileReader::getNumParses();
    auto edit = open (file);
    EXPECT_EQ (EditFileReader::getNumParses() - before, 1);

    // A save that finds the file's own bytes needs no parse at all.
    ASSERT_TRUE (quietSave (*edit, true));
    before = EditFileReader::getNumParses();
    ASSERT_TRUE (quietSave (*edit));
    EXPECT_EQ (EditFileReader::getNumParses() - before, 0);
}

TEST_F (EditFileSaving, ASecondSaveWithoutChangeLeavesBytesAndTimeAlone)
{
    auto file = writeFile (sampleEditText());
    auto edit = open (file);
    // This first save turns the hand-written text into the form the Edit writes; the saves after
    // it are measured against that.
    ASSERT_TRUE (quietSave (*edit));

    auto bytes = bytesOf (file);
    auto time = backdate (file);
    auto stamp = juce::parseXML (file)->getStringAttribute ("lastSignificantChange");

    // Marking alone changes nothing in the tree. The save has to succeed, clear the mark and still
    // leave the file untouched.
    edit->markAsChanged();
    ASSERT_TRUE (quietSave (*edit));
    EXPECT_EQ (bytesOf (file), bytes);
    EXPECT_EQ (file.getLastModificationTime(), time);
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    EXPECT_FALSE (edit->getTempVersionFile().exists());

    // Nor does opening the saved file again and saving it.
    edit = open (file);
    edit->markAsChanged();
    ASSERT_TRUE (quietSave (*edit));
    EXPECT_EQ (bytesOf (file), bytes);
    EXPECT_EQ (file.getLastModificationTime(), time);

    // Forced, the file is written again without a new significant-change time.
    ASSERT_TRUE (quietSave (*edit, true));
    EXPECT_NE (file.getLastModificationTime(), time);
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("lastSignificantChange"), stamp);
}

TEST_F (EditFileSaving, OnlyChangesTheUserWouldMissRewriteTheFile)
{
    struct Case
    {
        const char* name;
        std::function<void (Edit&)> change;
        bool significant;
    };

    // The kinds of change are much like those in the EditFileComparison tests, but here they are
    // made on a live Edit and go through a real save. The kick's start goes from 1.000011 to
    // 1.000012, both 1.0000 at four places, so it does not count; moving it to 1.5 does.
    Case cases[] =
    {
        { "scrolling", [] (Edit& e) { e.getViewState().state.setProperty ("viewleft", 12.5, nullptr); }, false },
        { "zooming", [] (Edit& e) { e.getViewState().state.setProperty ("viewright", 80.0, nullptr); }, false },
        { "input assignment", [] (Edit& e) { audioTrackNamed (e, "Bass")->state.setProperty (IDs::inputDevice, "in 2", nullptr); }, false },
        { "input devices", [] (Edit& e) { e.inputDeviceState.setProperty ("device", "usb", nullptr); }, false },
        { "marker colour", [] (Edit& e) { firstChildOfType (e.findMarkerTrack (0)->state, IDs::CLIP)
                                              .setProperty (IDs::colour, "ffff0000", nullptr); }, false },
        { "fifth decimal", [] (Edit& e) { firstChildOfType (audioTrackNamed (e, "Drums")->state, IDs::CLIP)
                                              .setProperty (IDs::start, "1.000012", nullptr); }, false },
        { "track renamed", [] (Edit& e) { audioTrackNamed (e, "Drums")->state.setProperty (IDs::name, "Kit", nullptr); }, true },
        { "clip moved", [] (Edit& e) { firstChildOfType (audioTrackNamed (e, "Drums")->state, IDs::CLIP)
                                           .setProperty (IDs::start, "1.5", nullptr); }, true },
        { "plug-in state", [] (Edit& e) { firstChildOfType (audioTrackNamed (e, "Drums")->state, IDs::FILTER)
                                              .setProperty (IDs::state, "BBBB", nullptr); }, true },
        { "ARA document", [] (Edit& e) { e.getARADocument()->getState().setProperty ("data", "edited", nullptr); }, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = writeFile (sampleEditText());
        auto edit = open (file);
        // Without this save the next one would also meet the differences between the hand-written
        // text and the Edit, and every case would look significant.
        ASSERT_TRUE (quietSave (*edit));
        auto time = backdate (file);

        c.change (*edit);
        edit->markAsChanged();
        ASSERT_TRUE (quietSave (*edit));
        // The backdated time stays unless the file was written again. The mark is cleared in both
        // cases, since a save that finds nothing worth writing has succeeded too.
        EXPECT_EQ (file.getLastModificationTime() != time, c.significant);
        EXPECT_FALSE (edit->hasChangedSinceSaved());

        // What was written is what the Edit holds.
        if (c.significant)
        {
            // Checked for written files only: after an insignificant change the file rightly keeps
            // the older value and would differ from the Edit.
            EXPECT_TRUE (areSameEdits (open (file)->state, edit->state));
        }
    }
}

TEST_F (EditFileSaving, FirstSaveOfANewFileAndFvlneditFilesWork)
{
    // With exists false the Edit is opened on a path that has no file yet, and its first save has
    // to create one.
    struct Case { const char* name; bool exists; };
    Case cases[] = { { "New.fervalineedit", false }, { "Old.fvlnedit", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = folder.getChildFile (c.name);

        if (c.exists)
            file.replaceWithText (sampleEditText());

        auto edit = open (file);
        // The temporary version's name is the whole file name, extension included, behind ".tmp_",
        // and it lies in the same folder.
        EXPECT_EQ (edit->getTempVersionFile(), folder.getChildFile (juce::String (".tmp_") + c.name));

        if (c.exists)
        {
            EXPECT_NE (audioTrackNamed (*edit, "Drums"), nullptr);
        }

        edit->markAsChanged();
        ASSERT_TRUE (quietSave (*edit));
        EXPECT_EQ (xmllint (file), juce::String());
        EXPECT_TRUE (areSameEdits (open (file)->state, edit->state));
    }
}

TEST_F (EditFileSaving, TemporaryVersionsOfTwoExtensionsNeverMeet)
{
    // If the extension were dropped, two Edits named Song in one folder would share a temporary
    // version, and saving or closing one could take away the other's.
    EXPECT_NE (Edit::getTempVersionOfFile (folder.getChildFile ("Song.fervalineedit")),
               Edit::getTempVersionOfFile (folder.getChildFile ("Song.fvlnedit")));
    EXPECT_EQ (Edit::getTempVersionOfFile (folder.getChildFile ("A.fervalineedit")),
               folder.getChildFile (".tmp_A.fervalineedit"));
    // An empty path stays empty instead of turning into a lone ".tmp_" name.
    EXPECT_EQ (Edit::getTempVersionOfFile ({}), juce::File());
}

TEST_F (EditFileSaving, AutosaveWritesTheTemporaryVersionOnlyAfterAChange)
{
    auto file = writeFile (sampleEditText());
    auto edit = open (file);
    auto temp = edit->getTempVersionFile();

    // Having nothing to write is a success, not a failure, so the result is true although no file
    // appears.
    EXPECT_TRUE (edit->saveTempVersion (false));
    EXPECT_FALSE (temp.exists());

    edit->markAsChanged();
    EXPECT_TRUE (edit->saveTempVersion (false));
    EXPECT_EQ (xmllint (temp), juce::String());
    // An autosave leaves the Edit's own file exactly as it was; only the temporary version
    // receives the change.
    EXPECT_EQ (file.loadFileAsString(), sampleEditText());

    // Destroying the Edit removes the temporary version it wrote itself. The next test shows the
    // opposite for one that it did not write.
    edit = nullptr;
    EXPECT_FALSE (temp.exists());
}

TEST_F (EditFileSaving, ATemporaryVersionLeftByACrashOutlivesAnEditThatDidNotWriteIt)
{
    // Closed, saved without a change, or closed discarding changes: the recovered work stays.
    struct Case { const char* name; std::function<void (Edit&)> use; };
    Case cases[] =
    {
        { "closed", [] (Edit&) {} },
        { "saved without a change", [] (Edit& e) { e.markAsChanged(); EXPECT_TRUE (quietSave (e)); } },
        { "closed without saving", [this] (Edit& e) { collectAudioTracks (e)[0]->state.setProperty (IDs::name, "Kit", nullptr);
                                                       // The answer is queued before the save that asks,
                                                       // and that save returns true because discarding lets
                                                       // the closing go on.
                                                       services.addAnswer (2);     // "Discard changes"
                                                       EXPECT_TRUE (e.save (true, true, false, true)); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = writeFile (sampleEditText());
        auto edit = open (file);
        // Brings the file level with the Edit, so that "saved without a change" has nothing to
        // write and no reason to replace the temporary version.
        ASSERT_TRUE (quietSave (*edit));
        auto temp = edit->getTempVersionFile();
        // Planted behind the Edit's back, after its own save, so the Edit has no record of having
        // written this file.
        temp.replaceWithText ("<EDIT><TRACK name=\"recovered\"/></EDIT>");
        auto recovered = bytesOf (temp);

        c.use (*edit);
        // The destructor has to run before the check, as it is the step that removes a temporary
        // version the Edit does own.
        edit = nullptr;
        EXPECT_EQ (bytesOf (temp), recovered);
        // Removed by hand because the next case uses the same file name and would otherwise start
        // with this one beside it.
        temp.deleteFile();
    }
}

//==============================================================================
TEST_F (EditFileSaving, AReadOnlyFileOrFolderIsRefusedAndKept)
{
    struct Case { const char* name; bool folderReadOnly; };
    Case cases[] = { { "read-only file", false }, { "read-only folder", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sub = folder.getChildFile (c.name);
        sub.createDirectory();
        auto file = sub.getChildFile ("Song.fervalineedit");
        file.replaceWithText (sampleEditText());

        // Opened while everything is still writable, so that only the save meets the changed
        // permissions.
        auto edit = open (file);
        ::chmod ((c.folderReadOnly ? sub : file).getFullPathName().toRawUTF8(), c.folderReadOnly ? 0555 : 0444);

        services.clearShownItems();
        // Answers the message about the failed save, which appears because the first argument of
        // save is true.
        services.addAnswer (0);
        log.clear();
        edit->markAsChanged();

        // A refused save has to leave three things in place: the file's old text, the Edit's mark
        // as changed, and an error that names the file.
        EXPECT_FALSE (edit->save (true, true, false, false));
        EXPECT_EQ (file.loadFileAsString(), sampleEditText());
        EXPECT_TRUE (edit->hasChangedSinceSaved());
        EXPECT_TRUE (log.contains ("*** ERROR: Can't write to edit file: " + file.getFullPathName()));
        // The song itself is the single entry, so no temporary version was left beside it; the
        // search includes hidden files.
        EXPECT_EQ (sub.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);

        auto shown = services.getShownItems();
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown[0].title, "Save edit");
        EXPECT_TRUE (shown[0].text.startsWith ("Unable to save edit \"\" to file: " + file.getFullPathName()));
        EXPECT_TRUE (shown[0].text.endsWith ("\n\n(File or directory is read-only)"));

        // writeToFile runs in both cases, but its result counts only for the read-only file. In a
        // read-only folder an existing file can still be written in place, so there either result
        // is accepted. The permissions are restored below so that the folder can be cleaned up.
        EXPECT_FALSE (edit->writeToFile (file) && ! c.folderReadOnly);
        ::chmod (sub.getFullPathName().toRawUTF8(), 0755);
        ::chmod (file.getFullPathName().toRawUTF8(), 0644);
    }
}

TEST_F (EditFileSaving, AFailedMoveKeepsTheOldFileAndTheTemporaryVersion)
{
    auto file = writeFile (sampleEditText());
    auto edit = open (file);
    auto temp = edit->getTempVersionFile();
    audioTrackNamed (*edit, "Drums")->state.setProperty (IDs::name, "Kit", nullptr);
    edit->markAsChanged();

    {
        // Only the rename whose source is the temporary version fails; any other goes to the real
        // call. The block ends the override, so the save further down works normally.
        EditFileWriter::ScopedRenameOverride failing ([&] (const juce::File& source, const juce::File& target)
        {
            return source != temp && ::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
        });

        EXPECT_FALSE (quietSave (*edit));
    }

    // The old file is whole and the Edit still counts as changed, while the new work lies complete
    // in the temporary version.
    EXPECT_EQ (file.loadFileAsString(), sampleEditText());
    EXPECT_TRUE (edit->hasChangedSinceSaved());
    EXPECT_TRUE (log.contains ("*** ERROR: Can't write to edit file: " + file.getFullPathName()));
    ASSERT_TRUE (temp.existsAsFile());
    EXPECT_TRUE (temp.loadFileAsString().contains ("name=\"Kit\""));

    // The newest copy survives the Edit, until a save succeeds.
    edit = nullptr;
    // At this point the temporary version is the only place that holds the new name, so destroying
    // the Edit may not remove it as it would after an autosave.
    EXPECT_TRUE (temp.existsAsFile());

    edit = open (file);
    edit->markAsChanged();
    // Forced, so that the file is written whatever the comparison finds; once that has succeeded
    // the temporary version is no longer needed and is gone.
    EXPECT_TRUE (quietSave (*edit, true));
    EXPECT_FALSE (temp.exists());
}

TEST_F (EditFileSaving, ClosingAsksAndDiscardOrCancelLeaveTheFile)
{
    struct Case { int answer; bool result; bool written; };
    // Answer 2 discards, 0 cancels and 1 saves. The result says whether closing may go on, so
    // discarding returns true with the file unwritten, while cancelling returns false.
    Case cases[] = { { 2, true, false }, { 0, false, false }, { 1, true, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        auto file = writeFile (sampleEditText());
        auto edit = open (file);
        // No markAsChanged here: changing the tree is enough to make the closing question appear.
        audioTrackNamed (*edit, "Drums")->state.setProperty (IDs::name, "Kit", nullptr);

        services.clearShownItems();
        services.addAnswer (c.answer);
        EXPECT_EQ (edit->save (true, true, false, true), c.result);
        EXPECT_EQ (file.loadFileAsString().contains ("Kit"), c.written);
        EXPECT_FALSE (edit->getTempVersionFile().exists());

        auto shown = services.getShownItems();
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown[0].title, "Closing Edit");
        EXPECT_EQ (shown[0].text, "Do you want to save your changes to \"\" before closing it?");
    }
}

//==============================================================================
TEST_F (EditFileSaving, BadFilesOpenAsNewEditsAndTheirBytesSurvive)
{
    // Cutting the text in half leaves a proper beginning whose root element is never closed.
    auto truncated = sampleEditText().substring (0, sampleEditText().length() / 2);

    struct Case { const char* name; juce::MemoryBlock content; };
    // Each content fails in its own way. The byte E9 opens a three-byte UTF-8 sequence but is
    // followed by an ordinary letter, and the deeply nested text is well-formed XML that is
    // refused for its depth alone.
    Case cases[] =
    {
        { "not XML", bytesOfLiteral ("RIFF....WAVEfmt this is no Edit") },
        { "truncated", juce::MemoryBlock (truncated.toRawUTF8(), truncated.getNumBytesAsUTF8()) },
        { "unclosed root", bytesOfLiteral ("<EDIT><TRACK name=\"a\"/>") },
        { "another root", bytesOfLiteral ("<PROJECT><TRACK/></PROJECT>") },
        { "not UTF-8", bytesOfLiteral ("<EDIT name=\"\xe9t\xe9\"/>") },
        { "UTF-16 noise", bytesOfLiteral ("\xff\xfe\x00\x01<EDIT") },
        { "nested too deep", juce::MemoryBlock (nestedEditText (100000).toRawUTF8(), nestedEditText (100000).getNumBytesAsUTF8()) },
    };

    // Saved, or written straight over by a tool.
    struct Way { const char* name; std::function<bool (Edit&, const juce::File&)> write; };
    Way ways[] =
    {
        { "saved", [] (Edit& e, const juce::File&) { e.markAsChanged(); return quietSave (e); } },
        { "written", [] (Edit& e, const juce::File& f) { return e.writeToFile (f); } },
    };

    for (auto& c : cases)
    {
        for (auto& way : ways)
        {
            // Case and way together give each pass its own file, and the wildcard at the end
            // counts only what belongs to that name.
            auto name = juce::String (c.name) + " " + way.name;
            SCOPED_TRACE (name);
            auto file = folder.getChildFile (name + ".fervalineedit");
            file.replaceWithData (c.content.getData(), c.content.getSize());
            auto original = bytesOf (file);
            log.clear();

            auto edit = open (file);
            EXPECT_TRUE (log.hasError());
            // An unreadable file still yields a usable Edit, with the eight audio tracks of a new
            // one, and opening it alone does not touch the file.
            EXPECT_EQ (collectAudioTracks (*edit).size(), 8);
            EXPECT_EQ (bytesOf (file), original);

            ASSERT_TRUE (way.write (*edit, file));
            EXPECT_EQ (xmllint (file), juce::String());

            // The first write puts the original bytes aside under this name, so content the reader
            // could not understand is not lost when the new Edit takes its place.
            auto kept = folder.getChildFile (name + " (unreadable).fervalineedit");
            ASSERT_TRUE (kept.existsAsFile());
            EXPECT_EQ (bytesOf (kept), original);

            // Only the first save keeps a copy.
            collectAudioTracks (*edit)[0]->state.setProperty (IDs::name, "next", nullptr);
            ASSERT_TRUE (quietSave (*edit));
            // The two are the file and its one kept copy. A further copy would raise the count,
            // while a temporary version begins with ".tmp_" and would not match.
            EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, name + "*").size(), 2);
        }
    }
}

TEST_F (EditFileSaving, FilesPastTheReadersLimitsAreUnreadable)
{
    // Too large: refused by its size, before anything is read (the file is sparse).
    auto huge = writeFile ({}, "huge.fervalineedit");
    // truncate extends the empty file to one byte past the limit without any data being written.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), EditFileReader::maxFileSize + 1), 0);
    EXPECT_EQ (EditFileReader::read (huge).outcome, EditFileReader::Outcome::unreadable);
    huge.deleteFile();

    const auto limit = EditFileReader::maxNestingDepth;

    struct Case { const char* name; juce::String text; bool readable; };
    // The cases keep to the limit or go one past it, so a single level counted wrongly changes the
    // outcome. An empty element inside the deepest <a> would be at limit + 1 if it counted, yet
    // the text is readable. The quoted "/>" would make a scan that ignores quotes take each <a>
    // for an empty element and miss the depth.
    Case cases[] =
    {
        { "at the limit", nestedEditText (limit), true },
        { "one deeper", nestedEditText (limit + 1), false },
        { "empty elements do not nest", nestedEditText (limit) .replace ("<a>", "<a><b/><c x=\"1\"/>"), true },
        { "quoted markup does not hide a level", nestedEditText (limit + 1, " x=\"/>\" y='>'"), false },
        { "comments and CDATA do not nest", nestedEditText (limit).replace ("</a>", "<!-- <a> --><![CDATA[<a>]]></a>"), true },
        { "a declaration and an instruction", "<?xml version=\"1.0\"?><!DOCTYPE EDIT><?app x?>" + nestedEditText (limit), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto read = EditFileReader::read (writeFile (c.text, "deep.fervalineedit"));
        EXPECT_EQ (read.outcome == EditFileReader::Outcome::read, c.readable) << read.error;
    }
}

TEST_F (EditFileSaving, AFolderInPlaceOfTheFileIsNeverTouched)
{
    // A folder that carries the Edit file's name, with a file inside that would be lost if a save
    // replaced the folder.
    auto dir = folder.getChildFile ("Song.fervalineedit");
    dir.createDirectory();
    dir.getChildFile ("inside.txt").replaceWithText ("mine");

    auto edit = open (dir);
    EXPECT_TRUE (log.hasError());
    log.clear();

    edit->markAsChanged();
    // Both ways of writing have to refuse, and the refusal may not leave a temporary version
    // behind.
    EXPECT_FALSE (quietSave (*edit));
    EXPECT_FALSE (edit->writeToFile (dir));
    EXPECT_TRUE (log.contains ("*** ERROR: Can't write to edit file: " + dir.getFullPathName()));
    EXPECT_TRUE (dir.isDirectory());
    EXPECT_EQ (dir.getChildFile ("inside.txt").loadFileAsString(), "mine");
    EXPECT_FALSE (edit->getTempVersionFile().exists());
}

TEST_F (EditFileSaving, AnEditWithoutAFileDoesNotSave)
{
    Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber));
    edit.markAsChanged();
    EXPECT_FALSE (quietSave (edit));
    // Even a forced autosave has no path to go to. Both calls return false without logging an
    // error, unlike a save to a path that can't be written.
    EXPECT_FALSE (edit.saveTempVersion (true));
    EXPECT_FALSE (log.hasError());
}

TEST_F (EditFileSaving, AnEditFileThatIsALinkKeepsItsLink)
{
    // The real file lies in another folder than the link, so the temporary version beside the link
    // is not beside the file it has to replace.
    auto real = folder.getChildFile ("elsewhere").getChildFile ("Real.fervalineedit");
    real.getParentDirectory().createDirectory();
    real.replaceWithText (sampleEditText());
    auto link = folder.getChildFile ("Link.fervalineedit");
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    auto edit = open (link);
    audioTrackNamed (*edit, "Drums")->state.setProperty (IDs::name, "Kit", nullptr);
    ASSERT_TRUE (quietSave (*edit));

    // Renaming over the link's own path would turn it into a plain file and leave the real one out
    // of date, so both ends are checked.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (real.loadFileAsString().contains ("name=\"Kit\""));

    // Leading to another file system, where the temporary version beside the link can't be renamed.
    auto temp = edit->getTempVersionFile();
    EditFileWriter::ScopedRenameOverride acrossFileSystems ([&] (const juce::File& source, const juce::File& target)
    {
        if (source == temp)
        {
            // EXDEV is what rename reports when source and target are on different file systems.
            // The save gets round this failure, while in the failed-move test, whose override sets
            // no errno, it gives up.
            errno = EXDEV;
            return false;
        }

        return ::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    });

    // The track is looked up by its new name, as the first part of the test renamed it to Kit.
    audioTrackNamed (*edit, "Kit")->state.setProperty (IDs::name, "Far", nullptr);
    ASSERT_TRUE (quietSave (*edit));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (real.loadFileAsString().contains ("name=\"Far\""));
    EXPECT_FALSE (temp.exists());
    // Getting the content across may need a helper file beside the target; only the real file may
    // remain there.
    EXPECT_EQ (real.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

TEST_F (EditFileSaving, ASavedFileKeepsItsPermissions)
{
    // 0664 is the telling value: with the common umask of 022 a newly made file can't be writable
    // by its group, so the mode has to be carried over from the old file.
    for (mode_t mode : { 0600, 0640, 0664 })
    {
        SCOPED_TRACE (mode);
        auto file = writeFile (sampleEditText());
        ::chmod (file.getFullPathName().toRawUTF8(), mode);
        auto edit = open (file);
        audioTrackNamed (*edit, "Drums")->state.setProperty (IDs::name, "Kit", nullptr);

        // Moved over by a save, and written over straight.
        for (auto write : { +[] (Edit& e, const juce::File&) { return quietSave (e); },
                            +[] (Edit& e, const juce::File& f) { return e.writeToFile (f); } })
        {
            ASSERT_TRUE (write (*edit, file));

            struct stat info;
            ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
            // The mask drops the bits for the file's type, which st_mode also holds, and keeps the
            // permission bits.
            EXPECT_EQ (info.st_mode & 07777, mode);
        }
    }
}

TEST_F (EditFileSaving, WritingAnUnchangedEditLeavesItUnchanged)
{
    // The file holds a controller mapping, whose channel has to be there again after the forced
    // save at the end.
    auto file = writeFile ("<EDIT mediaId=\"1234/4d\"><TRACK mediaId=\"1234/1\"/><CONTROLLERMAPPINGS>"
                           "<MAP id=\"65543\" channel=\"3\" param=\"Gone &gt;&gt; Drive\" filterid=\"0/9\"/>"
                           "</CONTROLLERMAPPINGS></EDIT>");
    auto edit = open (file);
    // Opening may leave the Edit marked for a moment, so messages are run until the mark has gone;
    // the assert then tells a timeout from a real start.
    fervaline_test::pumpUntil ([&] { return ! edit->hasChangedSinceSaved(); });     // the change resetter
    ASSERT_FALSE (edit->hasChangedSinceSaved());

    // Both writes are forced, so they really happen on an unchanged Edit, and neither may mark it
    // as changed.
    EXPECT_TRUE (edit->saveTempVersion (true));
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    EXPECT_TRUE (quietSave (*edit, true));
    EXPECT_FALSE (edit->getTempVersionFile().exists());
    fervaline_test::pumpFor (100);      // fixed: nothing may mark it changed afterwards
    EXPECT_FALSE (edit->hasChangedSinceSaved());
    EXPECT_TRUE (file.loadFileAsString().contains ("channel=\"3\""));

    // A real change counts until the save has written it.
    collectAudioTracks (*edit)[0]->state.setProperty (IDs::name, "Kit", nullptr);
    // Changing the tree sets the mark at once, without markAsChanged and without messages being
    // run.
    EXPECT_TRUE (edit->hasChangedSinceSaved());
    EXPECT_TRUE (quietSave (*edit));
    EXPECT_FALSE (edit->hasChangedSinceSaved());
}

// After a write, a save compares only what changed since: a change deep in a track is still
// found and written, a change set back to the written value still counts as none, and a binary
// value changed in place (no change message) is still seen, as the walk of the whole tree sees it.
TEST_F (EditFileSaving, ChangesAfterAWriteAreAllFoundByTheNextSave)
{
    auto file = writeFile (sampleEditText());
    auto edit = open (file);
    // Forced, so that a write has surely happened and the steps start from a file level with the
    // Edit.
    ASSERT_TRUE (quietSave (*edit, true));
    auto filter = [&] { return firstChildOfType (audioTrackNamed (*edit, "Drums")->state, IDs::FILTER); };

    // Nothing the save keeps holds a changed node (some models copy a node they find shared).
    auto node = filter();
    // The count includes the local handle. It is compared after each save, so a log or kept copy
    // that held on to the node would show.
    const auto holders = node.getReferenceCount();

    struct Step { const char* name; std::function<void()> change; bool written; };
    // The steps build on one another and can't be reordered: "set back" returns to the BBBB that
    // the step before it wrote, and "binary in place" appends to the blob that "binary value"
    // created. "nothing again" then shows that the value changed in place also reached the kept
    // copy, or it would be found a second time.
    const Step steps[] = {
        { "nothing",            [] {}, false },
        { "deep value",         [&] { filter().setProperty (IDs::state, "BBBB", nullptr); }, true },
        { "set back",           [&] { filter().setProperty (IDs::state, "CCCC", nullptr);
                                      filter().setProperty (IDs::state, "BBBB", nullptr); }, false },
        { "binary value",       [&] { filter().setProperty ("blob", juce::var (juce::MemoryBlock ("ab", 2)), nullptr); }, true },
        { "binary in place",    [&] { filter()["blob"].getBinaryData()->append ("c", 1); }, true },
        { "nothing again",      [] {}, false },
        { "child added",        [&] { filter().appendChild (juce::ValueTree ("FACEPLATE", { { "width", "1" } }), nullptr); }, true },
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        // Backdated anew for each step, as a step that wrote has given the file a current time.
        auto time = backdate (file);
        s.change();
        edit->markAsChanged();
        ASSERT_TRUE (quietSave (*edit));
        EXPECT_EQ (file.getLastModificationTime() != time, s.written);
        // Checked after each step, written or not: no step leaves a difference between the file
        // and the Edit, so a missed change would show here as well as in the time.
        EXPECT_TRUE (areSameEdits (open (file)->state, edit->state));
        EXPECT_EQ (node.getReferenceCount(), holders);
    }
}

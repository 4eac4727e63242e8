/*
 * Tests the project file format and the Project and ProjectManager classes that read and write it.
 * Files reach a test in three ways: saved by a Project, assembled or patched byte by byte, or
 * written by a Python script that knows the format independently; the same script reads saved
 * files back as JSON. The ProjectTest fixture supplies the scratch folder, the helpers that make
 * files and listed projects, and the host whose edit references can be set. Projects are reference
 * counted, so the tests that patch or lock a saved file first reset the manager and drop their own
 * pointer.
 */
#include "fervaline_ProjectTestFixture.h"

#include <fervaline_engine/project/fervaline_ProjectFiles.h>
#include <fervaline_engine/project/fervaline_SearchOperation.h>

#include <sys/stat.h>

using namespace fervaline_engine;
using fervaline_test::ProjectTest;

namespace
{
    /** Writes a project file by hand, field by field, so that tests can damage any part. */
    struct FileBuilder
    {
        // Bytes gather here until writeTo() puts them on disk. The setters return *this so that a
        // whole file can be spelled out in one chain.
        juce::MemoryOutputStream out;

        // Writes exactly four bytes with no terminator, so m must point to at least four
        // characters.
        FileBuilder& magic (const char* m = "FP01")   { out.write (m, 4); return *this; }
        // writeInt stores four little-endian bytes, whatever the host's own byte order.
        FileBuilder& i32 (int v)                      { out.writeInt (v); return *this; }
        // writeString ends the UTF-8 text with a zero byte, so text ("name") takes five bytes.
        FileBuilder& text (const juce::String& s)     { out.writeString (s); return *this; }

        juce::File writeTo (const juce::File& f)
        {
            // juce deletes the target when it is given no bytes, so a builder that was left empty
            // leaves no file at this path.
            f.replaceWithData (out.getData(), out.getDataSize());
            return f;
        }
    };

    juce::MemoryBlock loadData (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }

    /** The file's bytes, for comparing before and after. */
    std::string fileBytes (const juce::File& f)
    {
        auto m = loadData (f);
        // An empty block may have no data pointer to build a string from, so it becomes an empty
        // string here. A missing file therefore compares equal to an empty one.
        return m.isEmpty() ? std::string() : std::string (static_cast<const char*> (m.getData()), m.getSize());
    }

    // Runs the script on the file and parses what it prints. A failed run is reported with the
    // script's output, and text that is not JSON comes back as a void var, so the caller's checks
    // fail too.
    juce::var readWithPython (const juce::File& f)
    {
        // Starts as a failure, so that a run which never sets it is not taken for a success.
        int exitCode = -1;
        auto script = fervaline_test::getTestSourceFolder().getChildFile ("fervaline_engine/project/read_fervaline.py");
        auto output = fervaline_test::runProgram ({ "/usr/bin/python3", script.getFullPathName(), f.getFullPathName() }, exitCode);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can't be used in a function
        // that returns a value.
        EXPECT_EQ (exitCode, 0) << output;
        return juce::JSON::parse (output);
    }
}

TEST_F (ProjectTest, AFreshProjectIsInvalidUntilItGetsANumberAndThenSavesAnEmptyFile)
{
    auto f = folder.getChildFile ("New.fervaline");
    Project::Ptr p = new Project (f);
    EXPECT_FALSE (p->isValid());
    // Without a valid number save() must refuse and also leave no file behind, which the next line
    // checks.
    EXPECT_FALSE (p->save());
    EXPECT_FALSE (f.exists());

    p->createNewProjectId();
    ASSERT_TRUE (p->isValid());
    EXPECT_TRUE (p->save());

    auto parsed = readWithPython (f);
    EXPECT_EQ ((int) parsed["project"], p->getProjectId());
    EXPECT_EQ (parsed["items"].size(), 0);
    EXPECT_EQ (parsed["words"].getDynamicObject()->getProperties().size(), 0);
}

// A project written before it is on the manager's list (an example set, a project made by a
// tool) keeps its items' files; once listed, they resolve. The listed case is the control.
TEST_F (ProjectTest, ItemsMadeBeforeTheProjectIsListedKeepTheirFiles)
{
    for (bool listedFirst : { false, true })
    {
        SCOPED_TRACE (listedFirst ? "listed first" : "listed after");
        // Each pass has its own name, hence its own folder and files, so the second pass can't
        // pick up what the first one left.
        const juce::String name (listedFirst ? "Listed" : "Unlisted");
        auto f = folder.getChildFile (name).getChildFile (name + ".fervaline");
        auto inside = makeFile (f.getParentDirectory().getChildFile ("Song.fervalineedit"), "<EDIT/>");
        auto outside = makeFile (folder.getChildFile ("elsewhere").getChildFile (name + ".wav"));
        auto* pm = ProjectManager::getInstance();

        Project::Ptr p = listedFirst ? makeListedProject (name) : Project::Ptr (new Project (f));

        if (! listedFirst)
            p->createNewProjectId();

        auto a = p->createNewItem (inside, "edit", "Song", {}, 1, false);
        auto b = p->createNewItem (outside, "wave", "Take", {}, 5, false);
        ASSERT_TRUE (a != nullptr && b != nullptr);
        // A file inside the project's folder is stored relative to that folder, one outside it by
        // its full path. Neither form may depend on whether the project was listed when the item
        // was made.
        EXPECT_EQ (a->getStoredFileName(), "Song.fervalineedit");
        EXPECT_EQ (b->getStoredFileName(), outside.getFullPathName());
        ASSERT_TRUE (p->save());
        // Lets go of this pointer before the manager is asked for the file. In the listed pass the
        // project is already on the list, and adding it again must still return a project.
        p = nullptr;

        auto listed = pm->addProjectToFolder (f, true, -1, pm->getActiveProjectsFolder());
        ASSERT_NE (listed, nullptr);
        auto edit = listed->getProjectItemForID (a->getID());
        auto take = listed->getProjectItemForID (b->getID());
        ASSERT_TRUE (edit != nullptr && take != nullptr);
        // The relative name has to be resolved against the project's folder again, while the
        // absolute one must come back untouched.
        EXPECT_EQ (edit->getSourceFile(), inside);
        EXPECT_EQ (take->getSourceFile(), outside);
    }
}

TEST_F (ProjectTest, ASavedProjectReadsBackTheSameInAnIndependentReader)
{
    auto p = makeListedProject ("Reader");
    ASSERT_NE (p, nullptr);
    // The accented letter takes two bytes in UTF-8 (c3 a9), so a length counted in characters
    // instead of bytes would show up here.
    p->setDescription (juce::CharPointer_UTF8 ("Caf\xc3\xa9 session"));

    auto audio = makeFile (p->getDirectory().getChildFile ("Imported/kick drum.wav"));
    auto outside = makeFile (folder.getChildFile ("elsewhere/Lead vocal.wav"));
    auto a = p->createNewItem (audio, "wave", "Kick drum", "Punchy kick", 5, false);
    auto b = p->createNewItem (outside, "wave", "Lead vocal take", "", 5, false);
    auto c = p->createNewEdit();
    ASSERT_TRUE (a != nullptr && b != nullptr && c != nullptr);
    a->setLength (2.5);
    // Named properties travel inside the whole description, which is why the loop below compares
    // getWholeDescription() and not the plain text.
    a->setNamedProperty ("marks", "1 2");
    ASSERT_TRUE (p->save());

    auto parsed = readWithPython (p->getFile());
    EXPECT_EQ ((int) parsed["project"], p->getProjectId());
    EXPECT_EQ (parsed["properties"]["name"].toString(), "Reader");
    EXPECT_EQ (parsed["properties"]["description"].toString(), p->getProjectDescription());

    auto* items = parsed["items"].getArray();
    ASSERT_EQ (items->size(), 3);
    const ProjectItem::Ptr expected[] = { c, a, b };   // the Edit goes to the top

    for (int i = 0; i < 3; ++i)
    {
        auto item = (*items)[i];
        SCOPED_TRACE (expected[i]->getName());
        EXPECT_EQ ((int) item["number"], expected[i]->getID().getItemNumber());
        EXPECT_EQ (item["name"].toString(), expected[i]->getName());
        EXPECT_EQ (item["type"].toString(), expected[i]->getType());
        EXPECT_EQ (item["description"].toString(), expected[i]->getWholeDescription());
        EXPECT_EQ (item["path"].toString(), expected[i]->getStoredFileName());
        EXPECT_DOUBLE_EQ ((double) item["length"], expected[i]->getLength());
    }

    EXPECT_EQ ((*items)[1]["path"].toString(), "Imported/kick drum.wav");
    EXPECT_EQ ((*items)[2]["path"].toString(), outside.getFullPathName());

    auto words = parsed["words"];
    // The item has "kick" in both its name and its description, yet its number is listed once
    // under the word. Words are kept in lower case: "Kick drum" is found as "kick".
    EXPECT_EQ (words["kick"].size(), 1);
    EXPECT_EQ ((int) words["kick"][0], a->getID().getItemNumber());
    EXPECT_EQ ((int) words["vocal"][0], b->getID().getItemNumber());
    EXPECT_TRUE (words["punchy"].isArray());
    EXPECT_FALSE (words["the"].isArray());

    // The words come out of the script as a JSON object, so their order in the file is checked
    // through a separate list. It must match a case-sensitive sort.
    juce::StringArray order;

    for (auto& w : *parsed["wordOrder"].getArray())
        order.add (w.toString());

    auto sorted = order;
    sorted.sort (false);
    EXPECT_EQ (order, sorted);
}

TEST_F (ProjectTest, ItemIDsAndPropertiesRoundTripThroughTheFileLazily)
{
    auto p = makeListedProject ("Round");
    juce::Array<ProjectItemID> ids;

    for (int i = 0; i < 50; ++i)
        ids.add (p->createNewItem (makeFile (p->getDirectory().getChildFile ("f" + juce::String (i) + ".txt")),
                                   "wave", "Item " + juce::String (i), {}, 5, false)->getID());

    // The bar also separates the named properties in an item's description; in a project property
    // it is ordinary text and must survive as it is.
    p->setProjectProperty ("custom", "value with | bar");
    p->markChanged();
    ASSERT_TRUE (p->save());
    auto f = p->getFile();
    auto number = p->getProjectId();

    Project::Ptr reopened = new Project (f);
    ASSERT_TRUE (reopened->isValid());
    EXPECT_EQ (reopened->getProjectId(), number);
    // The order counts as well as the content: the wave items stay in the order they were made,
    // which the index lookups below rely on.
    EXPECT_EQ (reopened->getAllItemIDs(), ids);
    EXPECT_EQ (reopened->getProjectProperty ("custom"), "value with | bar");

    // Right item number, wrong project: the lookup has to compare both halves of the ID, or this
    // would find index 3.
    ProjectItemID wrongProject (ids[3].getItemNumber(), number + 1);
    EXPECT_EQ (reopened->findItemIndex (wrongProject.getItemNumber(), wrongProject.getProjectNumber()), -1);
    EXPECT_EQ (reopened->findItemIndex (ids[3].getItemNumber(), number), 3);
    EXPECT_EQ (reopened->getProjectItemForID (ids[7])->getName(), "Item 7");
}

TEST_F (ProjectTest, DamagedFilesOpenAsNoProjectWithALoggedError)
{
    fervaline_test::LogCapture log;

    // The expected outcome of opening the built file: whether it yields a valid project, and
    // whether an error is logged. A zero offset or an empty file gives an invalid project without
    // an error.
    struct Case { const char* name; std::function<void (FileBuilder&)> build; bool valid; bool logged; };

    // The layout in bytes: magic at 0, project number at 4, index offset at 8, search offset at
    // 12, property count at 16. With no properties the index follows at 20, starting with its item
    // count, and the search part at 24, which gives the offsets 20 and 24 and a file of 28 bytes.
    // Each damaged case departs from that: for example, 1000 items can't fit in 28 bytes, and a
    // property count of 0x7fffffff has to be stopped by the end of the file.
    const Case cases[] =
    {
        { "good empty project",     [] (FileBuilder& b) { b.magic().i32 (77).i32 (20).i32 (24).i32 (0).i32 (0).i32 (0); }, true, false },
        { "wrong magic",            [] (FileBuilder& b) { b.magic ("FP02").i32 (77).i32 (20).i32 (24).i32 (0).i32 (0).i32 (0); }, false, true },
        { "truncated header",       [] (FileBuilder& b) { b.magic().i32 (77).i32 (20); }, false, true },
        { "index offset 0",         [] (FileBuilder& b) { b.magic().i32 (77).i32 (0).i32 (24).i32 (0).i32 (0).i32 (0); }, false, false },
        { "search offset 0",        [] (FileBuilder& b) { b.magic().i32 (77).i32 (20).i32 (0).i32 (0).i32 (0).i32 (0); }, false, false },
        { "index beyond the file",  [] (FileBuilder& b) { b.magic().i32 (77).i32 (5000).i32 (24).i32 (0).i32 (0).i32 (0); }, false, true },
        { "huge property count",    [] (FileBuilder& b) { b.magic().i32 (77).i32 (20).i32 (24).i32 (0x7fffffff).i32 (0).i32 (0); }, false, true },
        { "property beyond file",   [] (FileBuilder& b) { b.magic().i32 (77).i32 (40).i32 (44).i32 (1).text ("name").i32 (1000000); }, false, true },
        { "negative item count",    [] (FileBuilder& b) { b.magic().i32 (77).i32 (20).i32 (24).i32 (0).i32 (-5).i32 (0); }, false, true },
        { "item count beyond file", [] (FileBuilder& b) { b.magic().i32 (77).i32 (20).i32 (24).i32 (0).i32 (1000).i32 (0); }, false, true },
        { "empty file",             [] (FileBuilder&) {}, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Errors add up in the capture, so without this a logged case would make the next quiet
        // one fail.
        log.clear();
        FileBuilder b;
        c.build (b);
        auto f = b.writeTo (folder.getChildFile ("damaged.fervaline"));
        auto before = fileBytes (f);

        Project::Ptr p = new Project (f);
        EXPECT_EQ (p->isValid(), c.valid);
        EXPECT_EQ (p->getNumItems(), 0);
        EXPECT_EQ (log.hasError(), c.logged) << log.getLines().joinIntoString ("\n");

        // Marked as changed and then released, the project has every reason to write itself out; a
        // damaged file must still keep its bytes. The valid case is left out of the comparison, as
        // it may be rewritten.
        p->markChanged();
        p = nullptr;

        if (! c.valid)
        {
            EXPECT_EQ (fileBytes (f), before);   // never rewritten
        }
    }
}

TEST_F (ProjectTest, ItemRecordsCutShortOrPointingOutsideAreDroppedNotMisread)
{
    fervaline_test::LogCapture log;
    auto p = makeListedProject ("Cut");

    for (int i = 0; i < 3; ++i)
        p->createItemWithID ("f" + juce::String (i) + ".wav", "wave", "Item " + juce::String (i), {}, 5,
                             ProjectItemID (100 + i, p->getProjectId()));
    ASSERT_TRUE (p->save());
    auto f = p->getFile();
    auto number = p->getProjectId();
    // The manager and this test both let go before the bytes are patched, so that no open project
    // can save over the damage. The file and the number are fetched first, while p still exists.
    ProjectManager::resetForTests();
    p = nullptr;

    // Point the second entry beyond the file and the third one at a record cut short by the end.
    auto data = loadData (f);
    auto* bytes = static_cast<char*> (data.getData());
    int indexOffset;
    // The index offset sits at byte 8, after the magic and the project number. Copying straight
    // into an int relies on a little-endian host, matching the file.
    std::memcpy (&indexOffset, bytes + 8, 4);
    // The first offset lies outside the file altogether. The second lies inside it, but with three
    // bytes left there, too few for even one integer.
    int beyond = (int) data.getSize() + 100, cutShort = (int) data.getSize() - 3;
    // The index is a four-byte count followed by eight-byte entries, each an item number and then
    // a record offset. The second entry's offset is therefore at 4 + 8 + 4 = 16 bytes into the
    // index, the third one's at 4 + 16 + 4 = 24.
    std::memcpy (bytes + indexOffset + 4 + 8 + 4, &beyond, 4);
    std::memcpy (bytes + indexOffset + 4 + 16 + 4, &cutShort, 4);
    f.replaceWithData (data.getData(), data.getSize());

    Project::Ptr reopened = new Project (f);
    ASSERT_TRUE (reopened->isValid());
    EXPECT_EQ (reopened->getProjectId(), number);
    EXPECT_EQ (reopened->getNumItems(), 2);            // the entry beyond the file is not listed
    EXPECT_TRUE (log.hasError());
    EXPECT_EQ (reopened->getProjectItemAt (0)->getName(), "Item 0");
    // The cut record's offset looked plausible, so its entry was still counted on opening. The
    // fault shows when the record itself is read, and the result is null rather than an item with
    // garbage in it.
    EXPECT_EQ (reopened->getProjectItemAt (1), nullptr);
    EXPECT_FALSE (reopened->loadAllProjectItems());

    // The rewritten file lists only what it holds.
    reopened->markChanged();
    ASSERT_TRUE (reopened->save());
    // Saving dropped the unreadable entry from the open project as well, so the count in memory
    // and the one in the file agree again.
    EXPECT_EQ (reopened->getNumItems(), 1);
    auto parsed = readWithPython (f);
    EXPECT_EQ (parsed["items"].size(), 1);
}

TEST_F (ProjectTest, AFileListing20000ItemsOpensEmptyAndIsNeverOverwritten)
{
    fervaline_test::LogCapture log;
    // The same 28 bytes as an empty project, except for the item count. Unlike a count of 1000,
    // which makes the project invalid, 20000 reaches Project::maxItems and leaves it valid but
    // empty and read-only.
    auto f = FileBuilder().magic().i32 (77).i32 (20).i32 (24).i32 (0).i32 (20000).i32 (0)
                          .writeTo (folder.getChildFile ("big.fervaline"));
    auto before = fileBytes (f);

    Project::Ptr p = new Project (f);
    EXPECT_TRUE (p->isValid());
    EXPECT_EQ (p->getNumItems(), 0);
    EXPECT_TRUE (p->isReadOnly());
    EXPECT_TRUE (log.hasError());
    // An item accepted here would make the project look worth saving, and a save would replace the
    // long list with a short one.
    EXPECT_EQ (p->createNewItem (makeFile (folder.getChildFile ("a.wav")), "wave", "a", {}, 5, false), nullptr);
    p->markChanged();
    EXPECT_FALSE (p->save());
    EXPECT_EQ (fileBytes (f), before);
}

TEST_F (ProjectTest, AReadOnlyFileIsNeverWrittenAndRefusesItems)
{
    auto p = makeListedProject ("Locked");
    auto f = p->getFile();
    // The writable project must be gone before the mode changes, so that what follows is seen
    // through a Project that found the file locked when it opened it.
    ProjectManager::resetForTests();
    p = nullptr;

    ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0444), 0);
    auto before = fileBytes (f);

    Project::Ptr locked = new Project (f);
    EXPECT_TRUE (locked->isValid());
    EXPECT_TRUE (locked->isReadOnly());
    EXPECT_EQ (locked->getDescription(), "Read-Only Project");
    EXPECT_EQ (locked->createNewItem (makeFile (folder.getChildFile ("x.wav")), "wave", "x", {}, 5, false), nullptr);
    EXPECT_FALSE (locked->removeProjectItem (false, ProjectItemID (1, locked->getProjectId())));
    // Even a project marked as changed must refuse to save; without the mark, a false result could
    // simply mean there was nothing to write.
    locked->markChanged();
    EXPECT_FALSE (locked->save());
    EXPECT_EQ (fileBytes (f), before);

    ::chmod (f.getFullPathName().toRawUTF8(), 0644);
}

TEST_F (ProjectTest, AFailedMoveOnSaveKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    fervaline_test::LogCapture log;
    auto p = makeListedProject ("Stuck");
    auto f = p->getFile();

    // Something took the project file's place that a rename cannot replace.
    f.deleteFile();
    // A rename can't put a file where a directory stands, and the file inside it keeps a plain
    // delete from clearing the way. It also shows whether a save threw away what it found there.
    f.createDirectory();
    makeFile (f.getChildFile ("keep.txt"), "precious");

    p->setDescription ("changed");
    EXPECT_FALSE (p->save());
    // The change must stay pending after the failure, or the later save would have nothing to
    // write.
    EXPECT_TRUE (p->hasChanged());
    EXPECT_TRUE (log.hasError());
    EXPECT_EQ (f.getChildFile ("keep.txt").loadFileAsString(), "precious");
    EXPECT_TRUE (p->getDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());

    // Once the way is clear the next save succeeds.
    f.deleteRecursively();
    EXPECT_TRUE (p->save());
    // A second Project reads the file from disk, so the check doesn't rest on what p still holds
    // in memory.
    EXPECT_EQ (Project (f).getProjectDescription(), "changed");
}

TEST_F (ProjectTest, SavingReplacesTheFileAtomicallyAndKeepsReadingItems)
{
    auto p = makeListedProject ("Atomic");
    auto item = p->createNewItem (makeFile (p->getDirectory().getChildFile ("a.wav")), "wave", "A", {}, 5, false);
    ASSERT_TRUE (p->save());

    struct stat before, after;
    ::stat (p->getFile().getFullPathName().toRawUTF8(), &before);
    item->setDescription ("new text");
    // Nobody calls save() here: the item's change marks the project, and the save is expected to
    // happen while messages are pumped.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! p->hasChanged(); }));
    ::stat (p->getFile().getFullPathName().toRawUTF8(), &after);

    // The new file is complete before it takes the old one's place, so both exist for a moment and
    // can't share an inode number. Writing into the old file would have kept the number.
    EXPECT_NE (before.st_ino, after.st_ino);   // a new file renamed into place
    EXPECT_TRUE (p->getDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());
    EXPECT_EQ (Project (p->getFile()).getProjectItemAt (0)->getItemDescription(), "new text");
}

TEST_F (ProjectTest, PropertyAndIndexOperationsKeepTheirLimits)
{
    auto p = makeListedProject ("Limits");
    // The stored name is cut to 64 characters, while the file is renamed with all 100. The
    // manager's list has to follow the rename, or it would point to a path that no longer exists.
    p->setName (juce::String::repeatedString ("n", 100));
    EXPECT_EQ (p->getName().length(), 64);
    EXPECT_EQ (p->getFile().getFileNameWithoutExtension().length(), 100);
    EXPECT_EQ (ProjectManager::getInstance()->getActiveProjectsFolder().getChild (0)["file"].toString(),
               p->getFile().getFullPathName());

    p->setDescription (juce::String::repeatedString ("d", 600));
    EXPECT_EQ (p->getProjectDescription().length(), 512);

    // The four items share one file name, which createItemWithID() accepts; the reuse of an item
    // for the same file belongs to createNewItem().
    for (int i = 0; i < 4; ++i)
        p->createItemWithID ("f.wav", "wave", juce::String (i), {}, 5, ProjectItemID (i + 1, p->getProjectId()));

    // Target positions are clamped to the list. From 0 1 2 3, moving index 0 to 99 gives 1 2 3 0;
    // moving index 3 to -5 then gives 0 1 2 3 again.
    p->moveItem (0, 99);
    EXPECT_EQ (p->getProjectItemAt (3)->getName(), "0");
    p->moveItem (3, -5);
    EXPECT_EQ (p->getProjectItemAt (0)->getName(), "0");
}

TEST_F (ProjectTest, NewItemsReuseTheItemOfTheSameFileAndType)
{
    auto p = makeListedProject ("Reuse");
    auto f = makeFile (p->getDirectory().getChildFile ("loop.wav"));
    auto a = p->createNewItem (f, "wave", "Loop", {}, 5, false);
    // The same file and type give back the very same object, although another name was asked for.
    EXPECT_EQ (p->createNewItem (f, "wave", "Loop again", {}, 5, false), a);

    // The type is part of the match, so one file can stand behind two items, each with its own
    // number.
    auto other = p->createNewItem (f, "video", "Loop video", {}, 8, false);
    EXPECT_NE (other, a);
    EXPECT_EQ (p->getNumItems(), 2);
    EXPECT_NE (other->getID().getItemNumber(), a->getID().getItemNumber());
}

TEST_F (ProjectTest, NewEditsAreNumberedAfterTheHighestOne)
{
    auto p = makeListedProject ("Demo");
    auto e1 = p->createNewEdit();
    auto e2 = p->createNewEdit();
    ASSERT_TRUE (e1 != nullptr && e2 != nullptr);
    EXPECT_EQ (e1->getName(), "Demo Edit 1");
    EXPECT_EQ (e2->getName(), "Demo Edit 2");
    EXPECT_EQ (e2->getSourceFile().getFileName(), "Demo Edit 2.fervalineedit");
    // A new edit goes to the top, so the second one pushes the first down.
    EXPECT_EQ (p->getProjectItemAt (0), e2);
    EXPECT_EQ (e2->getCategory(), 1);
}

TEST_F (ProjectTest, ItemsBroughtInMayNotPointOutsideTheProject)
{
    fervaline_test::LogCapture log;
    auto p = makeListedProject ("Merge");
    // Absolute paths, a home path, a drive letter and climbs out of the folder. Backslashes count
    // as separators on this platform too: Audio\..\..\x.wav enters one folder and climbs two,
    // ending above the project.
    const char* paths[] = { "/etc/passwd", "../outside.wav", "Audio\\..\\..\\x.wav", "C:\\Windows\\a.wav", "~/a.wav" };

    for (auto* path : paths)
    {
        SCOPED_TRACE (path);
        // The same number 5 is used throughout: a refused item must not occupy it, since the
        // accepted one below needs it.
        EXPECT_EQ (p->createItemWithID (path, "wave", "x", {}, 5, ProjectItemID (5, p->getProjectId())), nullptr);
    }

    EXPECT_NE (p->createItemWithID ("Audio\\a.wav", "wave", "ok", {}, 5, ProjectItemID (5, p->getProjectId())), nullptr);
    // The path is fine this time; the refusal comes from number 5 now being taken.
    EXPECT_EQ (p->createItemWithID ("b.wav", "wave", "clash", {}, 5, ProjectItemID (5, p->getProjectId())), nullptr);
    EXPECT_TRUE (log.hasError());
}

TEST_F (ProjectTest, UnusedItemsAreThoseNoEditRefersTo)
{
    auto p = makeListedProject ("Unused");
    auto edit = p->createNewEdit();
    auto used = p->createNewItem (makeFile (p->getDirectory().getChildFile ("used.wav")), "wave", "used", {}, 5, false);
    auto spare = p->createNewItem (makeFile (p->getDirectory().getChildFile ("spare.wav")), "wave", "spare", {}, 5, false);
    // Tells the host which items this edit uses, keyed by the edit file's full path. The spare
    // item is left out on purpose.
    host.editUses[edit->getSourceFile().getFullPathName()] = { used->getID() };

    auto unused = p->findUnusedItems();
    EXPECT_TRUE (unused.contains (spare->getID()));
    // Nothing refers to the edit itself, so it counts as unused like any other item.
    EXPECT_TRUE (unused.contains (edit->getID()));
    EXPECT_FALSE (unused.contains (used->getID()));
}

TEST_F (ProjectTest, OrphanedItemsAreTheUnusedMaterialButNeverAnEdit)
{
    auto p = makeListedProject ("Orphans");
    auto edit = p->createNewEdit();
    auto spare = p->createNewItem (makeFile (p->getDirectory().getChildFile ("spare.wav")), "wave", "spare", {}, 5, false);

    // Built on the same idea as findUnusedItems(), but an edit is left out, since it is normal
    // that nothing refers to it. The last check shows the two answers differ for the same edit.
    auto orphans = p->findOrphanedItems();
    EXPECT_TRUE (orphans.contains (spare->getID()));
    EXPECT_FALSE (orphans.contains (edit->getID()));
    EXPECT_TRUE (p->findUnusedItems().contains (edit->getID()));
}

TEST_F (ProjectTest, AFileWrittenByAnIndependentWriterOpensWithItsItemsAndIndex)
{
    auto dir = folder.getChildFile ("Written");
    auto f = dir.getChildFile ("Written.fervaline");
    makeFile (dir.getChildFile ("Audio/kick.wav"));

    // In a raw string both backslashes reach the JSON parser, which turns them into one, so the
    // stored path is Audio\kick.wav. The category is carried in the description behind the bar, as
    // Deep|MediaObjectCategory|5.
    auto layout = R"({ "project": 4660, "properties": { "name": "Written", "description": "From Python" },
                     "items": [ { "number": 60, "name": "Kick", "type": "wave", "description": "Deep|MediaObjectCategory|5",
                                  "path": "Audio\\kick.wav", "length": 1.25 },
                                { "number": -2, "name": "Main", "type": "edit", "description": "", "path": "Main.fervalineedit",
                                  "length": 0 } ],
                     "words": { "kick": [ 60 ], "deep": [ 60 ], "main": [ -2 ] } })";

    int exitCode = -1;
    auto script = fervaline_test::getTestSourceFolder().getChildFile ("fervaline_engine/project/read_fervaline.py");
    auto output = fervaline_test::runProgram ({ "/usr/bin/python3", script.getFullPathName(), "write", f.getFullPathName(), layout }, exitCode);
    ASSERT_EQ (exitCode, 0) << output;

    auto* pm = ProjectManager::getInstance();
    auto p = pm->addProjectToFolder (f, true, -1, pm->getActiveProjectsFolder());
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getProjectId(), 0x1234);
    EXPECT_EQ (p->getName(), "Written");
    EXPECT_EQ (p->getProjectDescription(), "From Python");

    // IDs are written in hex with the project first: 4660 is 0x1234 and item 60 is 0x3c. Item -2
    // becomes fffffffe below, its 32-bit pattern.
    auto kick = pm->getProjectItem (ProjectItemID ("1234/3c"));
    ASSERT_NE (kick, nullptr);
    EXPECT_EQ (kick->getItemDescription(), "Deep");
    EXPECT_EQ (kick->getCategory(), 5);
    EXPECT_DOUBLE_EQ (kick->getLength(), 1.25);
    EXPECT_EQ (kick->getSourceFile(), dir.getChildFile ("Audio/kick.wav"));   // a Windows-style stored path

    auto edit = pm->getProjectItem (ProjectItemID ("1234/fffffffe"));
    ASSERT_NE (edit, nullptr);
    // The description of this item names no category, so the 1 has to be worked out from something
    // else in its record.
    EXPECT_EQ (edit->getCategory(), 1);

    juce::Array<ProjectItemID> found;
    // The word appears in the description only, not in the name, so the search must cover both.
    p->searchItems (found, *createSearchOperation ("deep"));
    EXPECT_EQ (found, juce::Array<ProjectItemID> ({ kick->getID() }));
}

TEST_F (ProjectTest, TheLargestProjectSavesAndReopensWhole)
{
    auto p = makeListedProject ("Large");

    // Numbers run from 1 to maxItems - 1, which is 19999 items and the most a project takes. The
    // next one is refused, because a file that lists 20000 would open empty and read-only.
    for (int i = 1; i < Project::maxItems; ++i)
        p->createItemWithID ("a.wav", "wave", "Item " + juce::String (i), {}, 5, ProjectItemID (i, p->getProjectId()));

    EXPECT_EQ (p->getNumItems(), Project::maxItems - 1);
    EXPECT_EQ (p->createItemWithID ("a.wav", "wave", "one too many", {}, 5, ProjectItemID (Project::maxItems, p->getProjectId())), nullptr);
    ASSERT_TRUE (p->save());

    Project reopened (p->getFile());
    EXPECT_FALSE (reopened.isReadOnly());
    EXPECT_EQ (reopened.getAllItemIDs(), p->getAllItemIDs());
    // Numbering began at 1, so the last index, maxItems - 2, holds "Item 19999".
    EXPECT_EQ (reopened.getProjectItemAt (Project::maxItems - 2)->getName(), "Item 19999");
}

/*
 * Tests how the clipboard counts, names and removes its content, and how a copied selection
 * reaches it. Entries are XML elements, and a clip set with clips shows one item per clip, so item
 * indices and entry indices can differ. Removed elements wait in a queue that is emptied later by
 * the message loop, which is why some checks pump messages first. The last tests link the
 * clipboard to project items and to the selection manager.
 */
#include "../project/fervaline_ProjectTestFixture.h"
#include "fervaline_engine/project/fervaline_Project.h"
#include "fervaline_engine/selection/fervaline_Clipboard.h"
#include "fervaline_engine/selection/fervaline_SelectableClass.h"
#include "fervaline_engine/selection/fervaline_SelectableUpdateTimer.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
struct ChangeCounter  : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override    { ++count; }
    int count = 0;
};

/** A fresh clipboard per test (with a project manager for the source checks). */
class ClipboardTest  : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        SelectableUpdateTimer::getInstance();
        clipboard = Clipboard::getInstance();
        // Starts each test from an empty clipboard, as the tests compare exact item and entry
        // counts.
        clipboard->clear();
        clipboard->addChangeListener (&changes);
    }

    void TearDown() override
    {
        // The listener is taken off while the clipboard still exists; after deleteInstance the
        // clipboard pointer must not be used.
        clipboard->removeChangeListener (&changes);
        Clipboard::deleteInstance();
        ProjectTest::TearDown();
    }

    // The text must be well-formed XML, since parseXML returns null otherwise and the result is
    // dereferenced at once.
    void add (const juce::String& xml)      { clipboard->addEntry (*juce::parseXML (xml)); }

    juce::StringArray names() const
    {
        juce::StringArray s;

        for (int i = 0; i < clipboard->getNumItems(); ++i)
            s.add (clipboard->getItemName (i));

        return s;
    }

    Clipboard* clipboard = nullptr;
    ChangeCounter changes;
};

// Adds one FILTER element whatever is selected, so a test can recognise what came from this class.
struct CopyingClass  : public SelectableClass
{
    void addClipboardEntriesFor (AddClipboardEntryParams& p) override
    {
        p.list.add (new juce::XmlElement ("FILTER"));
    }
};

struct Thing  : public Selectable
{
    // The notice is sent from this destructor, while the object is still a complete Thing.
    ~Thing() override                           { notifyListenersOfDeletion(); }
    juce::String getDescription() override      { return "thing"; }
};
}

//==============================================================================
TEST_F (ClipboardTest, ClipSetsOfSeveralClipsShowOneItemPerClip)
{
    add ("<TRACKSET name=\"3 Tracks\"><TRACK/><TRACK/><TRACK/></TRACKSET>");
    add ("<CLIPSET><CLIP name=\"first\"/><CLIP name=\"'quoted'\"/></CLIPSET>");

    // The track set counts as one item despite its three tracks, and the clip set counts as two,
    // which makes three.
    EXPECT_EQ (clipboard->getNumItems(), 3);
    // Names are shown in single quotes. Quotes already present are not doubled, as the third name
    // shows.
    EXPECT_EQ (names(), juce::StringArray ({ "'3 Tracks'", "'first'", "'quoted'" }));
    // Index 3 is one past the end and gives the fallback name.
    EXPECT_EQ (clipboard->getItemName (3), "Unnamed Item");
    // The type is compared without regard to case.
    EXPECT_TRUE (clipboard->hasContentOfType ("clipset"));
    EXPECT_FALSE (clipboard->hasContentOfType ("AUTOMATIONSET"));

    // Removing item 1 takes out only the first clip; it is deleted later, in one batch.
    clipboard->removeItem (1);
    ASSERT_EQ (clipboard->getNumEntries(), 2);
    EXPECT_EQ (clipboard->getEntry (1)->getNumChildElements(), 1);
    EXPECT_EQ (names(), juce::StringArray ({ "'3 Tracks'", "'quoted'" }));
    EXPECT_EQ (clipboard->getNumElementsAwaitingDeletion(), 1);

    // The only clip left now takes its whole entry with it.
    clipboard->removeItem (1);
    EXPECT_EQ (clipboard->getNumEntries(), 1);
    // The clip removed earlier and the clip set removed now are both waiting.
    EXPECT_EQ (clipboard->getNumElementsAwaitingDeletion(), 2);
    EXPECT_TRUE (pumpUntil ([this] { return clipboard->getNumElementsAwaitingDeletion() == 0; }, 5000));

    // Indices past the end do nothing.
    clipboard->removeItem (5);
    clipboard->removeItem (-1);
    EXPECT_EQ (clipboard->getNumItems(), 1);
    EXPECT_TRUE (pumpUntil ([this] { return changes.count > 0; }));
}

TEST_F (ClipboardTest, AClipSetWithoutClipsIsOneItemNamedByItself)
{
    add ("<CLIPSET name=\"Drop\"/>");
    add ("<CLIPSET/>");
    add ("<FILTER name=\"'EQ\"/>");
    // The clip set without a name gets the fallback, and the single leading quote of "'EQ" is not
    // repeated.
    EXPECT_EQ (names(), juce::StringArray ({ "'Drop'", "Unnamed Item", "'EQ'" }));

    clipboard->removeEntriesOfType ("clipset");
    EXPECT_EQ (names(), juce::StringArray ({ "'EQ'" }));

    clipboard->clear();
    EXPECT_EQ (clipboard->getNumItems(), 0);
    // The two are the clip sets removed by type. The FILTER entry dropped by clear is not added to
    // the queue.
    EXPECT_EQ (clipboard->getNumElementsAwaitingDeletion(), 2) << "clear leaves what waits alone";
}

TEST_F (ClipboardTest, ClipsWhoseSourcesAreGoneAreDropped)
{
    auto project = makeListedProject();
    ASSERT_NE (project, nullptr);
    auto item = project->createNewItem (makeFile (project->getDirectory().getChildFile ("a.wav")), "wave", "a", {}, 1, false);
    ASSERT_NE (item, nullptr);

    // The first clip points to an item that exists, the second to an item number that this project
    // doesn't have.
    add ("<CLIPSET><CLIP name=\"kept\" source=\"" + item->getID().toString() + "\"/>"
         "<CLIP name=\"gone\" source=\"" + ProjectItemID (4242, project->getProjectId()).toString() + "\"/></CLIPSET>");
    add ("<CLIPSET><CLIP name=\"also gone\" source=\"9/9\"/></CLIPSET>");
    add ("<TRACKSET name=\"T\"/>");

    clipboard->removeClipsWithMissingSources();
    // The second clip set lost its only clip and went with it, while the track set is not checked
    // for sources.
    EXPECT_EQ (names(), juce::StringArray ({ "'kept'", "'T'" }));

    // Removing the item from its project drops the last clip too.
    ASSERT_TRUE (project->removeProjectItem (false, item->getID()));
    // The clipboard was not asked to check again here; removing the project item was enough.
    EXPECT_EQ (names(), juce::StringArray ({ "'T'" }));
}

TEST_F (ClipboardTest, CopyingASelectionFillsTheClipboard)
{
    SelectableClass::Registrations registrations;
    registrations.add<CopyingClass, Thing>();
    // Old content that the copy must replace: one entry afterwards, not two, shows that it was
    // cleared.
    add ("<CLIPSET name=\"old\"/>");

    Thing thing;
    SelectionManager manager;
    manager.selectOnly (&thing);

    ASSERT_TRUE (manager.copySelected());
    ASSERT_EQ (clipboard->getNumEntries(), 1);
    EXPECT_TRUE (clipboard->hasContentOfType ("FILTER"));

    // Empties the selection while the object and its registered class still exist.
    manager.deselectAll();
}

} // namespace fervaline_test

/*
 * Checks which differences between two Edit trees count as significant, and that a kept copy can
 * be brought level with the Edit it came from. The first tests give EditFileComparison pairs of
 * XML texts, single values and files; the later ones copy a ValueTree, change the original, then
 * run findDifferences and applyTo on the two. StateTreeChangeLog joins in the last two tests: it
 * is started on a tree before the change and taken after it, and what it names narrows the
 * comparison. Tables of cases drive most tests, and everything runs on plain trees and scratch
 * files, without an Edit object.
 */
#include <gtest/gtest.h>
#include <support/fervaline_TestSupport.h>

#include <fervaline_engine/model/edit/fervaline_EditFileComparison.h>
#include <fervaline_engine/utilities/fervaline_StateTreeChangeLog.h>

#include <functional>

using namespace fervaline_engine;

TEST (EditFileComparison, CountsOnlyWhatTheUserWouldMiss)
{
    struct Case
    {
        const char* name;
        const char* older;
        const char* newer;
        // Expected for both orders of the pair, since the loop below swaps older and newer.
        bool significant;
    };

    // Several cases come in near-twins that show where a rule ends: a change in a second DEVICESEX
    // counts though one in the first does not, and a clip's colour counts outside a MARKERTRACK.
    // For the decimals, 2.000011 and 2.000012 both round to 2.0000 and are equal, while 2.0001 and
    // 2.0002 still differ at four places.
    Case cases[] =
    {
        { "save stamps", "<EDIT appVersion=\"a\" modifiedBy=\"x\" lastSignificantChange=\"1\"/>",
                         "<EDIT appVersion=\"b\" modifiedBy=\"y\" lastSignificantChange=\"2\"/>", false },
        { "attribute order", "<EDIT a=\"1\" b=\"2\"/>", "<EDIT b=\"2\" a=\"1\"/>", false },
        { "tag case", "<EDIT><track name=\"a\"/></EDIT>", "<EDIT><TRACK name=\"a\"/></EDIT>", false },
        { "view only", "<EDIT><VIEWSTATE viewleft=\"0\" tracktop=\"1\"/></EDIT>", "<EDIT><VIEWSTATE viewleft=\"5\"/></EDIT>", false },
        { "view setting that counts", "<EDIT><VIEWSTATE markerMode=\"0\"/></EDIT>", "<EDIT><VIEWSTATE markerMode=\"1\"/></EDIT>", true },
        { "input devices", "<EDIT><DEVICESEX a=\"1\"/><TRACK/></EDIT>", "<EDIT><TRACK/><DEVICESEX a=\"2\"><X/></DEVICESEX></EDIT>", false },
        { "a second DEVICESEX", "<EDIT><DEVICESEX/><DEVICESEX a=\"1\"/></EDIT>", "<EDIT><DEVICESEX/><DEVICESEX a=\"2\"/></EDIT>", true },
        { "track input and latency", "<EDIT><TRACK inputDevice=\"a\" latency=\"1\"/></EDIT>", "<EDIT><TRACK inputDevice=\"b\" latency=\"2\"/></EDIT>", false },
        { "clip id", "<EDIT><TRACK><CLIP mediaId=\"1/2\"/></TRACK></EDIT>", "<EDIT><TRACK><CLIP mediaId=\"1/3\"/></TRACK></EDIT>", false },
        { "marker colour", "<EDIT><MARKERTRACK><CLIP colour=\"ff000000\"/></MARKERTRACK></EDIT>",
                           "<EDIT><MARKERTRACK><CLIP colour=\"ffffffff\"/></MARKERTRACK></EDIT>", false },
        { "clip colour", "<EDIT><TRACK><CLIP colour=\"ff000000\"/></TRACK></EDIT>", "<EDIT><TRACK><CLIP colour=\"ffffffff\"/></TRACK></EDIT>", true },
        { "fifth decimal", "<EDIT><TRACK><CLIP start=\"2.000011\"/></TRACK></EDIT>", "<EDIT><TRACK><CLIP start=\"2.000012\"/></TRACK></EDIT>", false },
        { "fourth decimal", "<EDIT><TRACK><CLIP start=\"2.0001\"/></TRACK></EDIT>", "<EDIT><TRACK><CLIP start=\"2.0002\"/></TRACK></EDIT>", true },
        { "date-like text", "<EDIT><META date=\"2024-05-01\"/></EDIT>", "<EDIT><META date=\"2024-05-02\"/></EDIT>", true },
        { "track renamed", "<EDIT><TRACK name=\"Drums\"/></EDIT>", "<EDIT><TRACK name=\"Kit\"/></EDIT>", true },
        { "attribute added", "<EDIT><TRACK/></EDIT>", "<EDIT><TRACK mute=\"1\"/></EDIT>", true },
        { "child added", "<EDIT><TRACK/></EDIT>", "<EDIT><TRACK/><TRACK/></EDIT>", true },
        { "plug-in state", "<EDIT><TRACK><FILTER state=\"AAAA\"/></TRACK></EDIT>", "<EDIT><TRACK><FILTER state=\"AAAB\"/></TRACK></EDIT>", true },
        { "old plug-in data", "<EDIT><FILTER><VSTDATA a=\"1\"/></FILTER></EDIT>", "<EDIT><FILTER><VSTDATA a=\"2\"/></FILTER></EDIT>", true },
        { "ARA document", "<EDIT><ARADOCUMENT data=\"1\"/></EDIT>", "<EDIT><ARADOCUMENT data=\"2\"/></EDIT>", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto older = juce::parseXML (c.older), newer = juce::parseXML (c.newer);
        // parseXML returns null for text it can't parse, and both pointers are dereferenced below.
        // A failed assert leaves the whole test, so the cases after it do not run.
        ASSERT_NE (older, nullptr);
        ASSERT_NE (newer, nullptr);
        // Both directions are needed because an attribute or child may exist on one side only:
        // "attribute added" becomes an attribute removed once the arguments are swapped, and has
        // to be noticed either way.
        EXPECT_EQ (EditFileComparison::hasSignificantChanges (*newer, *older), c.significant);
        EXPECT_EQ (EditFileComparison::hasSignificantChanges (*older, *newer), c.significant);
    }
}

// Text that reads as a number gets exactly four decimals, so -3e2 becomes -300.0000 and 12 becomes
// 12.0000. Zero keeps its spelling, and so does text that is a number only at its start, such as a
// date or "1e". 1e999 is beyond the range of a double and is kept as text too.
TEST (EditFileComparison, NumbersAreRoundedToFourPlacesAndOtherTextKept)
{
    struct Case { const char* value; const char* expected; };
    Case cases[] =
    {
        { "1.00001", "1.0000" }, { "-3e2", "-300.0000" }, { "12", "12.0000" }, { "0", "0" }, { "0.0", "0.0" },
        { "2024-05-01", "2024-05-01" }, { "1e", "1e" }, { "-", "-" }, { "abc", "abc" }, { "", "" },
        { "1e999", "1e999" },
    };

    for (auto& c : cases)
        EXPECT_EQ (EditFileComparison::normaliseValue (c.value), juce::String (c.expected)) << c.value;
}

TEST (EditFileComparison, FilesCompareByBytesFirstAndUnreadableOnesAlwaysDiffer)
{
    // createTempFile only picks an unused name, so the folder has to be made before anything is
    // written into it.
    auto folder = juce::File::createTempFile ("edit_comparison");
    folder.createDirectory();
    auto a = folder.getChildFile ("a"), b = folder.getChildFile ("b"), bad = folder.getChildFile ("bad");
    a.replaceWithText ("<EDIT x=\"1\"/>");
    // The same element with other white space: the bytes differ from those of a, so equality has
    // to come from the parsed content.
    b.replaceWithText ("<EDIT   x=\"1\" />");
    bad.replaceWithText ("<EDIT x=");

    EXPECT_FALSE (EditFileComparison::hasSignificantChanges (a, a));
    EXPECT_FALSE (EditFileComparison::hasSignificantChanges (a, b));
    // The unparsable file is tried on both sides, and a missing one on the second. Each counts as
    // a significant change, so a failed read is never taken for "nothing changed".
    EXPECT_TRUE (EditFileComparison::hasSignificantChanges (a, bad));
    EXPECT_TRUE (EditFileComparison::hasSignificantChanges (bad, a));
    EXPECT_TRUE (EditFileComparison::hasSignificantChanges (a, folder.getChildFile ("missing")));
    folder.deleteRecursively();
}

// The copy a save keeps of what it wrote is patched to the Edit's tree, whatever changed, and
// stays a copy: later changes to the Edit do not reach it.
TEST (EditFileComparison, AKeptCopyIsPatchedToHoldExactlyTheEdit)
{
    struct Case { const char* name; std::function<void (juce::ValueTree&)> change; };
    // Each change is made to the Edit's tree after the copy was taken. The indexes refer to the
    // tree built in the loop: child 0 is the Drums track with two clips, child 1 the Bass track
    // and child 2 the VIEWSTATE. Attributes read from XML are text, so setting start to the number
    // 1.5 changes the value's type as well.
    const Case cases[] = {
        { "nothing",              [] (juce::ValueTree&) {} },
        { "a value",              [] (juce::ValueTree& e) { e.getChild (0).setProperty ("name", "Kit", nullptr); } },
        { "a number's type",      [] (juce::ValueTree& e) { e.getChild (0).getChild (0).setProperty ("start", 1.5, nullptr); } },
        { "a property removed",   [] (juce::ValueTree& e) { e.getChild (0).removeProperty ("name", nullptr); } },
        { "a property added",     [] (juce::ValueTree& e) { e.getChild (1).setProperty ("muted", 1, nullptr); } },
        { "a binary value",       [] (juce::ValueTree& e) { e.setProperty ("blob", juce::var (juce::MemoryBlock ("ab", 2)), nullptr); } },
        { "a child added",        [] (juce::ValueTree& e) { e.getChild (0).appendChild (juce::ValueTree ("CLIP"), nullptr); } },
        { "a child removed",      [] (juce::ValueTree& e) { e.getChild (0).removeChild (0, nullptr); } },
        { "children reordered",   [] (juce::ValueTree& e) { e.moveChild (0, 1, nullptr); } },
        { "a child replaced",     [] (juce::ValueTree& e) { e.removeChild (1, nullptr); e.appendChild (juce::ValueTree ("FOLDERTRACK"), nullptr); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto edit = juce::ValueTree::fromXml ("<EDIT a=\"1\"><TRACK name=\"Drums\"><CLIP start=\"1\"/><CLIP start=\"2\"/></TRACK>"
                                              "<TRACK name=\"Bass\"/><VIEWSTATE x=\"1\"/></EDIT>");
        // A deep copy is needed: assigning a ValueTree only makes a second handle to the same
        // nodes, and the two would then agree without any patching.
        auto copy = edit.createCopy();
        c.change (edit);

        // The Edit comes first and the copy second in both calls; applyTo changes the second.
        EditFileComparison::findDifferences (edit, copy).applyTo (edit, copy);
        EXPECT_TRUE (copy.isEquivalentTo (edit)) << copy.toXmlString() << "\nversus\n" << edit.toXmlString();

        // If patching had put one of the Edit's own nodes into the copy instead of a copy of it,
        // this property would show up in both trees.
        edit.getChild (0).setProperty ("later", 1, nullptr);
        EXPECT_FALSE (copy.getChild (0).hasProperty ("later"));
    }
}

// A save that logged the Edit's changes since its copy was exact compares only the changed nodes:
// it must decide as the walk of the whole tree does, in every context that walk knows (the view,
// the devices, marker colours, clip ids), and patch the copy to the Edit just the same. A change
// of any list of children leaves the log incomplete, and the whole tree is walked.
TEST (EditFileComparison, ALoggedComparisonDecidesAsTheWholeWalk)
{
    using Tree = juce::ValueTree;
    // The two flags are independent: a device added is not significant, yet it changes a list of
    // children and so makes the log incomplete. significant is checked for both comparisons,
    // logged against the complete flag of what the log hands over.
    struct Case { const char* name; std::function<void (Tree&)> change; bool significant, logged; };

    // Both helpers go by position in the tree built below, where child 1 is the Drums track, its
    // child 0 the clip and the clip's child 0 the FILTER.
    auto clip = [] (Tree& e) { return e.getChild (1).getChild (0); };
    auto filter = [] (Tree& e) { return e.getChild (1).getChild (0).getChild (0); };

    const Case cases[] = {
        { "nothing",                        [] (Tree&) {}, false, true },
        { "deep value",                     [&] (Tree& e) { filter (e).setProperty ("state", "BBBB", nullptr); }, true, true },
        { "deep value set back",            [&] (Tree& e) { filter (e).setProperty ("state", "BBBB", nullptr);
                                                            // The value ends where it began, so the verdict has
                                                            // to come from comparing with the copy, not from the
                                                            // mere fact that something was set.
                                                            filter (e).setProperty ("state", "AAAA", nullptr); }, false, true },
        { "values of many nodes",           [&] (Tree& e) { for (auto t : e) t.setProperty ("x", 1, nullptr);
                                                            // The loop sets a property on each of the root's
                                                            // five children, and this line changes a node two
                                                            // levels further down, so one log has to lead to
                                                            // changes at several depths.
                                                            filter (e).removeProperty ("state", nullptr); }, true, true },
        { "number past 4 places",           [&] (Tree& e) { clip (e).setProperty ("start", "1.000012", nullptr); }, false, true },
        { "clip id",                        [&] (Tree& e) { clip (e).setProperty ("mediaId", "9/9", nullptr); }, false, true },
        { "view only",                      [] (Tree& e) { e.getChildWithName ("VIEWSTATE").setProperty ("viewleft", 3, nullptr); }, false, true },
        { "view that counts",               [] (Tree& e) { e.getChildWithName ("VIEWSTATE").setProperty ("other", 3, nullptr); }, true, true },
        { "deep in the devices",            [] (Tree& e) { e.getChild (0).getChild (0).setProperty ("name", "usb", nullptr); }, false, true },
        { "marker colour",                  [] (Tree& e) { e.getChild (2).getChild (0).setProperty ("colour", "ff0000ff", nullptr); }, false, true },
        { "marker name",                    [] (Tree& e) { e.getChild (2).getChild (0).setProperty ("name", "Chorus", nullptr); }, true, true },
        { "root stamp",                     [] (Tree& e) { e.setProperty ("appVersion", "9", nullptr); }, false, true },
        { "root value",                     [] (Tree& e) { e.setProperty ("a", "2", nullptr); }, true, true },
        { "device added",                   [] (Tree& e) { e.getChild (0).appendChild (Tree ("DEVICE"), nullptr); }, false, false },
        { "deep child added",               [&] (Tree& e) { clip (e).appendChild (Tree ("FILTER"), nullptr); }, true, false },
        { "tracks reordered",               [] (Tree& e) { e.moveChild (1, 3, nullptr); }, true, false },
        { "taken out and put back",         [&] (Tree& e) { auto c = clip (e); e.getChild (1).removeChild (c, nullptr);
                                                            // The tree ends equal to its copy, so nothing is
                                                            // significant, but the two changes to the track's
                                                            // children have already made the log incomplete.
                                                            e.getChild (1).addChild (c, 0, nullptr); }, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The root's children are DEVICESEX at 0, Drums at 1, MARKERTRACK at 2, Bass at 3 and
        // VIEWSTATE at 4. The clip starts at 1.000011, which rounds to 1.0000 just as the changed
        // 1.000012 does.
        auto edit = juce::ValueTree::fromXml ("<EDIT a=\"1\" appVersion=\"1\">"
                                              "<DEVICESEX><DEVICE name=\"in\"/></DEVICESEX>"
                                              "<TRACK name=\"Drums\"><CLIP start=\"1.000011\" mediaId=\"1/2\"><FILTER state=\"AAAA\"/></CLIP></TRACK>"
                                              "<MARKERTRACK><CLIP name=\"Verse\" colour=\"ff00ff00\"/></MARKERTRACK>"
                                              "<TRACK name=\"Bass\"/><VIEWSTATE viewleft=\"1\"/></EDIT>");
        auto copy = edit.createCopy();
        StateTreeChangeLog log;
        // The log has to start while the copy is still exact and before the change; a change made
        // between the copy and the start would be missing from it.
        log.start (edit);
        c.change (edit);

        auto changes = log.take();
        EXPECT_EQ (changes.complete, c.logged);
        auto logged = EditFileComparison::findDifferences (edit, copy, changes);
        EXPECT_EQ (logged.significant, c.significant);
        // The whole walk has to run before applyTo, because afterwards the copy no longer differs
        // from the Edit.
        EXPECT_EQ (EditFileComparison::findDifferences (edit, copy).significant, c.significant);

        // The control: the comparison goes by the log, so a change the log does not name is not seen.
        if (c.significant && c.logged)
        {
            // With complete still true and no values named, this log claims that nothing changed,
            // and the comparison has to believe it. That shows the verdict above really came from
            // the logged nodes and not from a hidden walk of the whole tree.
            auto unlogged = changes;
            unlogged.values.clear();
            EXPECT_FALSE (EditFileComparison::findDifferences (edit, copy, unlogged).significant);
        }

        // Insignificant changes are patched in as well: a viewleft of 3 does not count, but the
        // copy still has to hold it to be exact.
        logged.applyTo (edit, copy);
        EXPECT_TRUE (copy.isEquivalentTo (edit)) << copy.toXmlString() << "\nversus\n" << edit.toXmlString();
    }
}

// The log hands over the places of the nodes that changed and starts afresh; it gives up (and the
// save walks the whole tree) when a list of children changes, when it was stopped, when it grew
// too long, or when changes taken back do not belong to its tree. It holds no handle to a node.
TEST (EditFileComparison, TheChangeLogGivesUpRatherThanMissAChange)
{
    auto edit = juce::ValueTree::fromXml ("<EDIT><TRACK/><TRACK><CLIP/></TRACK></EDIT>");
    auto clip = edit.getChild (1).getChild (0);
    // The count includes the local handle and the tree's own, so a log that kept a handle to the
    // changed clip would raise it.
    const auto holders = clip.getReferenceCount();

    StateTreeChangeLog log;
    // A log that was never started can't vouch for anything, so it reports itself incomplete
    // rather than empty.
    EXPECT_FALSE (log.take().complete);

    log.start (edit);
    edit.getChild (0).setProperty ("a", 1, nullptr);
    edit.getChild (0).setProperty ("b", 1, nullptr);
    clip.setProperty ("c", 1, nullptr);
    EXPECT_EQ (clip.getReferenceCount(), holders);

    auto taken = log.take();
    EXPECT_TRUE (taken.complete);
    // A path is the list of child indexes from the root: { 0 } is the first TRACK, { 1, 0 } the
    // CLIP in the second. The two properties set on the first TRACK give a single entry.
    EXPECT_EQ (taken.values, (std::vector<StateTreeChangeLog::Path> { { 0 }, { 1, 0 } }));
    EXPECT_TRUE (log.take().values.empty());

    // Taken changes that were not dealt with come back.
    log.putBack (std::move (taken));
    EXPECT_EQ (log.take().values.size(), 2u);

    // Paths are only positions and mean nothing in another tree, so putting back changes of a
    // different one makes the log incomplete instead of mixing them in.
    auto other = juce::ValueTree::fromXml ("<EDIT/>");
    log.putBack ({ other, {}, true });
    EXPECT_FALSE (log.isComplete());

    // The loop includes its bound, so the track gets more children than maxNumChanges and setting
    // a property on each is one node too many. They are added before a case starts the log, since
    // adding a child would itself make it incomplete. The handle still names this track after
    // "children moved" has changed the indexes.
    auto many = edit.getChild (0);

    for (int i = 0; i <= (int) StateTreeChangeLog::maxNumChanges; ++i)
        many.appendChild (juce::ValueTree ("CLIP"), nullptr);

    struct Case { const char* name; std::function<void()> change; };
    const Case cases[] = {
        { "child added",        [&] { edit.getChild (0).appendChild (juce::ValueTree ("CLIP"), nullptr); } },
        { "child removed",      [&] { edit.getChild (0).removeChild (0, nullptr); } },
        { "children moved",     [&] { edit.moveChild (0, 1, nullptr); } },
        { "stopped",            [&] { log.stop(); clip.setProperty ("late", 1, nullptr); } },
        { "too many",           [&] { for (auto c : many) c.setProperty ("n", 1, nullptr); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starting again gives a fresh log after the previous case spoiled or stopped it; without
        // this, a later case could pass for an earlier one's reason.
        log.start (edit);
        c.change();
        EXPECT_FALSE (log.take().complete);
    }

    // Many changes of a few nodes are not too many.
    log.start (edit);

    // As many changes as were needed to be too many above, but all on one node and so on one path:
    // the limit is on the nodes named, not on the changes made. Each i is a new value, because
    // setting an equal one would not be a change.
    for (int i = 0; i <= (int) StateTreeChangeLog::maxNumChanges; ++i)
        clip.setProperty ("n", i, nullptr);

    EXPECT_TRUE (log.take().complete);
}

#include <gtest/gtest.h>
#include <support/fervaline_TestSupport.h>

#include <fervaline_engine/model/edit/fervaline_EditFileComparison.h>

using namespace fervaline_engine;

TEST (EditFileComparison, CountsOnlyWhatTheUserWouldMiss)
{
    struct Case
    {
        const char* name;
        const char* older;
        const char* newer;
        bool significant;
    };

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
        ASSERT_NE (older, nullptr);
        ASSERT_NE (newer, nullptr);
        EXPECT_EQ (EditFileComparison::hasSignificantChanges (*newer, *older), c.significant);
        EXPECT_EQ (EditFileComparison::hasSignificantChanges (*older, *newer), c.significant);
    }
}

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
    auto folder = juce::File::createTempFile ("edit_comparison");
    folder.createDirectory();
    auto a = folder.getChildFile ("a"), b = folder.getChildFile ("b"), bad = folder.getChildFile ("bad");
    a.replaceWithText ("<EDIT x=\"1\"/>");
    b.replaceWithText ("<EDIT   x=\"1\" />");
    bad.replaceWithText ("<EDIT x=");

    EXPECT_FALSE (EditFileComparison::hasSignificantChanges (a, a));
    EXPECT_FALSE (EditFileComparison::hasSignificantChanges (a, b));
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
        auto copy = edit.createCopy();
        c.change (edit);

        EditFileComparison::findDifferences (edit, copy).applyTo (edit, copy);
        EXPECT_TRUE (copy.isEquivalentTo (edit)) << copy.toXmlString() << "\nversus\n" << edit.toXmlString();

        edit.getChild (0).setProperty ("later", 1, nullptr);
        EXPECT_FALSE (copy.getChild (0).hasProperty ("later"));
    }
}

/*
 * Checks what XmlEdit reports about an edit file: its tracks, clips, markers, tempo, key, marks,
 * length and change time, and how one instance is shared between holders. The tests put XML into a
 * scratch project, wrap it in a project item and ask XmlEdit::getFor for the summary of that
 * item's ID, so lookup, reading and summarising run together. The project has to exist before an
 * item is made and is let go before the base fixture clears up. Later tests cover files that
 * cannot be read, replacing the XML in memory, and several threads taking and dropping the same
 * edit.
 */
#include "../../project/fervaline_ProjectTestFixture.h"
#include "fervaline_engine/model/edit/fervaline_XmlEdit.h"
#include "fervaline_engine/audio_files/fervaline_SharedFileManager.h"
#include "fervaline_engine/project/fervaline_Project.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    class XmlEditTest  : public ProjectTest
    {
    protected:
        // A failed assertion here keeps googletest from running the test body, so the tests use
        // project without checking it. TearDown still runs then, and clearing a null pointer does
        // no harm.
        void SetUp() override
        {
            ProjectTest::SetUp();
            project = makeListedProject();
            ASSERT_NE (project, nullptr);
        }

        void TearDown() override
        {
            project = nullptr;   // saved as it goes: before the scratch folder does
            ProjectTest::TearDown();
        }

        // The length is stored on the item, not in the XML; XmlEdit::getLength is expected to give
        // it back, as the 42.0 of the summary test shows. A null item is passed on for the caller
        // to check.
        ProjectItem::Ptr makeEditItem (const juce::String& fileName, const juce::String& content, double length = 0.0)
        {
            auto item = project->createNewItem (makeFile (project->getDirectory().getChildFile (fileName), content),
                                                "edit", fileName, {}, 1, false);

            if (item != nullptr)
                item->setLength (length);

            return item;
        }

        // Goes the whole way from file text to summary. It uses EXPECT_NE and a null return
        // because googletest's ASSERT macros return without a value and so do not compile in a
        // function that has a result. Callers therefore assert the pointer themselves.
        XmlEdit::Ptr summarise (const juce::String& fileName, const juce::String& content, double length = 0.0)
        {
            auto item = makeEditItem (fileName, content, length);
            EXPECT_NE (item, nullptr);
            return item != nullptr ? XmlEdit::getFor (item->getID()) : nullptr;
        }

        Project::Ptr project;
    };

    juce::StringArray toStrings (const juce::Array<ProjectItemID>& ids)
    {
        return toStringArray (ids);
    }

    // Writes bit 0 first, so the string reads in track order: bits 0 and 2 set with a count of 5
    // give "10100".
    juce::String bitsOf (const juce::BigInteger& bits, int count)
    {
        juce::String s;

        for (int i = 0; i < count; ++i)
            s << (bits[i] ? "1" : "0");

        return s;
    }
}

//==============================================================================
TEST_F (XmlEditTest, OneInstanceIsSharedPerItemUntilTheLastHolderLetsGo)
{
    auto item = makeEditItem ("a.fervalineedit", "<EDIT><TRACK/></EDIT>");
    ASSERT_NE (item, nullptr);

    auto first = XmlEdit::getFor (item->getID());
    auto second = XmlEdit::getFor (item->getID());
    ASSERT_NE (first, nullptr);
    // Both lookups must give the very same object, not two equal summaries, so that a change made
    // through one holder is seen by the other.
    EXPECT_EQ (first.get(), second.get());
    EXPECT_EQ (first->getProjectItem(), item);

    // Three IDs that lead nowhere: an empty one, an unknown item in a known project, and an item
    // of an unknown project. Each gives null rather than an empty summary.
    EXPECT_EQ (XmlEdit::getFor ({}), nullptr);
    EXPECT_EQ (XmlEdit::getFor (ProjectItemID (0x7777, project->getProjectId())), nullptr);
    EXPECT_EQ (XmlEdit::getFor (ProjectItemID (1, 0x4321)), nullptr);

    // The file is copied out while an instance is still held, since it is needed as the lookup key
    // after both pointers are gone. The manager must then no longer find anything under it.
    auto file = first->getFile();
    first = nullptr;
    second = nullptr;
    EXPECT_EQ (SharedFileManager::getInstance()->getSharedFile (file), nullptr);
}

TEST_F (XmlEditTest, SummarisesTracksInDocumentOrder)
{
    auto x = summarise ("summary.fervalineedit", R"(
        <EDIT lastSignificantChange="1700000000123">
          <VIEWSTATE markIn="2" markOut="5.5"/>
          <TEMPOSEQUENCE><TEMPO bpm="128"/><TEMPO bpm="90"/><TIMESIG numerator="7" denominator="8"/></TEMPOSEQUENCE>
          <PITCHSEQUENCE><PITCH pitch="62"/><PITCH pitch="50"/></PITCHSEQUENCE>
          <TRACK mediaId="1/10" mute="1">
            <CLIP type="edit" source="1/7"/><CLIP type="wave" source="1/8"/><CLIP type="wave" source=""/>
          </TRACK>
          <FOLDERTRACK name="" mediaId="1/11" solo="1">
            <TRACK mediaId="1/12" soloIsolate="1"><CLIP type="edit" source="2/9"/></TRACK>
          </FOLDERTRACK>
          <MARKERTRACK mediaId="1/13">
            <CLIP name="Verse" colour="ff00ff00" start="1" length="2"/>
            <CLIP name="Empty" start="4" length="0"/>
            <CLIP start="6" length="1"/>
          </MARKERTRACK>
          <AUTOMATIONTRACK mediaId="1/14"><TRACK name="Hidden" mediaId="1/15"/></AUTOMATIONTRACK>
          <TEMPOTRACK mediaId="1/16"/>
        </EDIT>)", 42.0);

    ASSERT_NE (x, nullptr);
    EXPECT_TRUE (x->hasEditContent());
    // The five are the first TRACK, the folder, the track nested in it, the marker track and the
    // tempo track. An automation track is left out together with the TRACK inside it, so 1/14 and
    // 1/15 appear nowhere below.
    EXPECT_EQ (x->getNumTracks(), 5);
    EXPECT_EQ (x->getNumAudioTracks(), 2);
    // A missing name on the ordinary and marker tracks becomes a running number, while the
    // folder's explicit empty name stays empty and uses up no number: the nested track is third in
    // the list but is "Track 2". The tempo track's missing name gives an empty string.
    EXPECT_EQ (x->getTrackNames().joinIntoString ("|"), "Track 1||Track 2|Track 3|");
    EXPECT_EQ (toStrings (x->getTrackIDs()).joinIntoString (" "), "1/10 1/11 1/12 1/13 1/16");
    EXPECT_EQ (bitsOf (x->getAudioTrackFlags(), 5), "10100");
    EXPECT_EQ (bitsOf (x->getMutedFlags(), 5), "10000");
    EXPECT_EQ (bitsOf (x->getSoloFlags(), 5), "01000");
    EXPECT_EQ (bitsOf (x->getSoloIsolateFlags(), 5), "00100");
    // Clips in nested tracks count too, in document order. The wave clip with an empty source is
    // left out of the second list, as are the marker clips, which have no source.
    EXPECT_EQ (toStrings (x->getEditClipSources()).joinIntoString (" "), "1/7 2/9");
    EXPECT_EQ (toStrings (x->getClipSources()).joinIntoString (" "), "1/7 1/8 2/9");

    EXPECT_DOUBLE_EQ (x->getLength(), 42.0);
    EXPECT_EQ (x->getLastSignificantChange(), (juce::int64) 1700000000123);
    EXPECT_DOUBLE_EQ (x->getMarkIn(), 2.0);
    EXPECT_DOUBLE_EQ (x->getMarkOut(), 5.5);
    EXPECT_TRUE (x->getHasMarkedRegion());
    // Of several tempos or pitches the first one counts: 128 and not 90, 62 and not 50.
    EXPECT_DOUBLE_EQ (x->getBpm(), 128.0);
    EXPECT_EQ (x->getNumerator(), 7);
    EXPECT_EQ (x->getDenominator(), 8);
    EXPECT_EQ (x->getPitch(), 62);

    auto& markers = x->getMarkers();
    // The marker of zero length is dropped. The others run from start to start plus length, so
    // start 1 and length 2 give 1 to 3; a missing name becomes "unnamed" and a missing colour is
    // fully transparent.
    ASSERT_EQ (markers.size(), 2);
    EXPECT_EQ (markers[0].name, "Verse");
    EXPECT_EQ (markers[0].colour.getARGB(), 0xff00ff00u);
    EXPECT_EQ (markers[0].time, juce::Range<double> (1.0, 3.0));
    EXPECT_EQ (markers[1].name, "unnamed");
    EXPECT_EQ (markers[1].colour.getARGB(), 0u);
    EXPECT_EQ (markers[1].time, juce::Range<double> (6.0, 7.0));
}

TEST_F (XmlEditTest, MissingOrOddValuesGiveTheDefaultsAndLimits)
{
    struct Case
    {
        const char* name;
        const char* xml;
        double bpm;
        int numerator, denominator, pitch;
        bool markedRegion;
    };

    // An absent element and an element without its value are different cases: no tempo gives 0 bpm
    // but a TEMPO without bpm gives 120, and no pitch gives 60 but a PITCH without a value gives
    // 0. Values that are present but too small are raised to the lowest allowed, 20 bpm and 1/1.
    const Case cases[] = {
        { "nothing but the root",               "<EDIT/>",                                                          0.0,   4, 4, 60, false },
        { "a pitch without a value",            "<EDIT><PITCHSEQUENCE><PITCH/></PITCHSEQUENCE></EDIT>",              0.0,   4, 4, 0,  false },
        { "equal marks are no region",          R"(<EDIT><VIEWSTATE markIn="3" markOut="3"/></EDIT>)",              0.0,   4, 4, 60, false },
        { "only a mark out is a region",        R"(<EDIT><VIEWSTATE markOut="3"/></EDIT>)",                         0.0,   4, 4, 60, true },
        { "zeros from a file are limited",      R"(<EDIT><TEMPOSEQUENCE><TEMPO bpm="0"/><TIMESIG numerator="0" denominator="0"/></TEMPOSEQUENCE></EDIT>)",
                                                                                                                    20.0,  1, 1, 60, false },
        { "a tempo without bpm is the default", "<EDIT><TEMPOSEQUENCE><TEMPO/><TIMESIG/></TEMPOSEQUENCE></EDIT>",   120.0, 4, 4, 60, false },
        { "an old layout is read converted",    R"(<EDIT><TEMPO bpm="90" numerator="3" denominator="4"/></EDIT>)",  90.0,  3, 4, 60, false },
    };

    int fileNumber = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto x = summarise ("case" + juce::String (++fileNumber) + ".fervalineedit", c.xml);
        ASSERT_NE (x, nullptr);
        EXPECT_DOUBLE_EQ (x->getBpm(), c.bpm);
        EXPECT_EQ (x->getNumerator(), c.numerator);
        EXPECT_EQ (x->getDenominator(), c.denominator);
        EXPECT_EQ (x->getPitch(), c.pitch);
        EXPECT_EQ (x->getHasMarkedRegion(), c.markedRegion);
        EXPECT_EQ (x->getNumTracks(), 0);
    }
}

TEST_F (XmlEditTest, WithoutAStoredChangeTimeTheFileTimeCounts)
{
    auto x = summarise ("time.fervalineedit", "<EDIT><TRACK/></EDIT>");
    ASSERT_NE (x, nullptr);
    EXPECT_EQ (x->getLastSignificantChange(), x->getFile().getLastModificationTime().toMilliseconds());
}

TEST_F (XmlEditTest, UnreadableFilesGiveAnEmptySummaryAndAnError)
{
    struct Case
    {
        const char* name;
        juce::String content;
        bool logged;
    };

    // Well formed throughout, so nothing but its depth of 100000 elements can make the reader
    // refuse it.
    const auto deep = "<EDIT>" + juce::String::repeatedString ("<a>", 100000)
                        + juce::String::repeatedString ("</a>", 100000) + "</EDIT>";

    const Case cases[] = {
        { "not XML",            "this is no edit at all",                          true },
        { "cut short",          R"(<EDIT appVersion="1"><TRACK name="a"><CLIP)",   true },
        { "another root",       "<PROJECT><TRACK/></PROJECT>",                     true },
        { "nested too deep",    deep,                                              true },
        { "an empty new file",  "",                                                false },
    };

    int fileNumber = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // One capture per case, started before the file is read, so that an error counts for the
        // case that caused it.
        LogCapture log;
        auto x = summarise ("bad" + juce::String (++fileNumber) + ".fervalineedit", c.content);
        ASSERT_NE (x, nullptr);
        // A file that cannot be read still gives an object, with no XML and the default values.
        // The empty new file behaves the same but must not be logged as an error.
        EXPECT_EQ (x->getXml(), nullptr);
        EXPECT_FALSE (x->hasEditContent());
        EXPECT_EQ (x->getNumTracks(), 0);
        EXPECT_EQ (x->getPitch(), 60);
        EXPECT_EQ (log.hasError(), c.logged);
    }

    // The file goes after the item was made, so the ID is still known while there is nothing to
    // read.
    auto item = makeEditItem ("gone.fervalineedit", "<EDIT><TRACK/></EDIT>");
    item->getSourceFile().deleteFile();
    auto x = XmlEdit::getFor (item->getID());
    ASSERT_NE (x, nullptr);
    EXPECT_FALSE (x->hasEditContent());
}

TEST_F (XmlEditTest, NewXmlIsSummarisedOnRefreshAndListenersHearLastFirst)
{
    auto x = summarise ("fresh.fervalineedit", "<EDIT/>");
    ASSERT_NE (x, nullptr);
    // A bare root element does not count as edit content.
    EXPECT_FALSE (x->hasEditContent());

    // Each recorder adds its name to one shared list, which shows the order of the calls.
    struct Recorder  : SharedFile::Listener
    {
        Recorder (juce::StringArray& o, const char* n) : order (o), name (n) {}
        void sharedFileChanged (SharedFile&) override   { order.add (name); }
        juce::StringArray& order;
        const char* name;
    };

    juce::StringArray order;
    Recorder first (order, "first"), second (order, "second");
    x->addListener (&first);
    x->addListener (&second);

    // The new XML is held at once, so there is content, but the summary is still the old one with
    // no tracks and no listener has been told. Both wait for refresh.
    x->setXml (12.5, juce::parseXML (R"(<EDIT><TRACK name="Drums"/></EDIT>)"));
    EXPECT_TRUE (x->hasEditContent());
    EXPECT_EQ (x->getNumTracks(), 0);
    EXPECT_TRUE (order.isEmpty());

    // Summarises the XML again and calls the listeners before it returns, the last one added
    // first.
    x->refresh();
    EXPECT_EQ (x->getTrackNames().joinIntoString ("|"), "Drums");
    EXPECT_DOUBLE_EQ (x->getLength(), 12.5);
    EXPECT_EQ (order.joinIntoString (","), "second,first");

    // The recorders are locals that die before x does, so they must be taken off the list or x
    // would keep pointers to destroyed objects.
    x->removeListener (&first);
    x->removeListener (&second);
}

// Four threads take the instance and drop it again at once, so the last holder often lets go just
// as another thread looks it up. That lookup must give a complete summary, whether of a living
// instance or a newly read one.
TEST_F (XmlEditTest, ThreadsFindingAndDroppingOneEditNeverShareADyingOne)
{
    auto item = makeEditItem ("busy.fervalineedit", R"(<EDIT><TRACK name="A"/></EDIT>)");
    ASSERT_NE (item, nullptr);
    const auto id = item->getID();

    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    const auto end = juce::Time::getMillisecondCounter() + 500;

    for (int i = 0; i < 4; ++i)
        threads.emplace_back ([&]
        {
            while (juce::Time::getMillisecondCounter() < end)
                if (auto x = XmlEdit::getFor (id); x == nullptr || x->getTrackNames()[0] != "A")
                    ++wrong;
        });

    // The threads use the locals of this test by reference, so they must have ended before the
    // count is read and the locals go.
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (wrong.load(), 0);
}

} // namespace fervaline_test

#include "../support/WindowTest.h"
#include "ui/edit/FilePreviewSet.h"
#include "ui/meters/BigHorizontalLevelMeterHolder.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_SharedLevelMeasurer.h>

#include <gtest/gtest.h>

namespace
{
    using FilePreviewSetTest = fervaline_test::WindowTest;

    /** A page that logs what the set asks of it; its start may restart the set's active
        previews, as a list with "Re-trigger on play" does. */
    struct Page  : public FilePreviewSetCallback
    {
        Page (juce::String n, juce::StringArray& l, bool playing) : name (std::move (n)), log (l), previewing (playing) {}

        void startPreview() override
        {
            log.add ("start " + name);
            previewing = true;

            if (set != nullptr)
                set->restartActivePreviews();
        }

        void stopPreview() override     { log.add ("stop " + name); previewing = false; }
        void previewsChanged() override
        {
            log.add ("changed " + name);

            if (set != nullptr)
                set->stopActivePreviews();
        }
        bool isPreviewing() override    { return previewing; }

        juce::String name;
        juce::StringArray& log;
        bool previewing;
        FilePreviewSet* set = nullptr;
    };
}

// All stop before any starts, so that previews restarted together start together; a restart
// asked for by a page that is being started is not run again inside itself.
TEST_F (FilePreviewSetTest, PreviewsStopTogetherThenStartTogether)
{
    auto& e = openEditFromXml ("<EDIT/>");
    FilePreviewSet set (e);
    juce::StringArray log;
    Page a ("a", log, true), b ("b", log, false), c ("c", log, true);

    for (auto* p : { &a, &b, &c, &a })
        set.addCallback (p);

    EXPECT_EQ (set.getCallbacks().size(), 3) << "a page is registered once";

    set.restartAllPreviews();
    EXPECT_EQ (log.joinIntoString (","), "stop a,stop b,stop c,start a,start b,start c");

    log.clear();
    b.previewing = false;
    a.set = &set;       // its start asks for a restart
    set.restartActivePreviews();
    EXPECT_EQ (log.joinIntoString (","), "stop a,stop c,start a,start c");

    log.clear();
    set.removeCallback (&c);
    set.stopAllPreviews();
    EXPECT_EQ (log.joinIntoString (","), "stop a,stop b");
    EXPECT_EQ (set.getDescription(), "File Previews");
}

// Stopping tells the pages after every preview has stopped: all of them for a full stop, only
// the ones that were playing otherwise; a stop asked for by a page being told is not run again.
TEST_F (FilePreviewSetTest, PagesHearThatTheirPreviewsStoppedAfterAllHaveStopped)
{
    auto& e = openEditFromXml ("<EDIT/>");
    FilePreviewSet set (e);
    juce::StringArray log;
    Page a ("a", log, true), b ("b", log, false), c ("c", log, true);

    for (auto* p : { &a, &b, &c })
        set.addCallback (p);

    set.stopPreviewsAndNotify();
    EXPECT_EQ (log.joinIntoString (","), "stop a,stop b,stop c,changed a,changed b,changed c");

    log.clear();
    a.previewing = c.previewing = true;
    a.set = &set;       // told, it asks for another stop
    set.stopActivePreviews();
    EXPECT_EQ (log.joinIntoString (","), "stop a,stop c,changed a,changed c");

    log.clear();
    set.stopActivePreviews();
    EXPECT_TRUE (log.isEmpty()) << "nothing plays, nobody is told";
}

// The set's panel, found through the program's registrations: its buttons reach every page of
// every selected set, and the meter shows only when the Edit has a measurer for previews.
TEST_F (FilePreviewSetTest, ThePanelPlaysAndStopsEveryPageAndMetersThePreviewsWhenTheyHaveAMeasurer)
{
    fervaline_engine::SelectableClass::Registrations registrations;
    registerPropertyPanelClasses (registrations);

    auto& e = openEditFromXml ("<EDIT/>");
    FilePreviewSet set (e), other (e);
    juce::StringArray log;
    Page a ("a", log, true), b ("b", log, false), c ("c", log, true);
    set.addCallback (&a);
    set.addCallback (&b);
    other.addCallback (&c);

    auto* panelClass = dynamic_cast<SelectableClassWithPropertyPanel*> (fervaline_engine::SelectableClass::findClassFor (&set));
    ASSERT_NE (panelClass, nullptr);

    fervaline_engine::SelectableList selection;
    selection.add (&set);
    selection.add (&other);

    auto countMeters = [&]
    {
        auto rows = panelClass->createPropertySet (selection);
        int meters = 0;

        for (int i = 0; i < rows.getNumComponents(); ++i)
            if (auto* meter = dynamic_cast<BigHorizontalLevelMeterHolder*> (rows.getComponent (i).get()))
                meters += meter->gridX == 0 && meter->gridY == 6 && meter->gridWidth == 32 ? 1 : 0;

        for (auto* id : { "Play All", "Stop All", "Add All" })
            EXPECT_NE (rows.findComponent (id), nullptr) << id;

        return meters;
    };

    EXPECT_EQ (countMeters(), 0) << "no measurer yet: nothing to meter";
    e.setSharedLevelMeasurer (new fervaline_engine::SharedLevelMeasurer());
    EXPECT_EQ (countMeters(), 1);

    SetPropertyRequest play;
    play.selection = selection;
    play.id = "Play All";
    panelClass->setProperty (play);
    EXPECT_EQ (log.joinIntoString (","), "stop a,stop b,start a,start b,stop c,start c");

    log.clear();
    auto stop = play;
    stop.id = "Stop All";
    panelClass->setProperty (stop);
    EXPECT_EQ (log.joinIntoString (","), "stop a,stop b,changed a,changed b,stop c,changed c");

    GetPropertyRequest hint;
    hint.selection = selection;
    hint.id = "Add All";
    EXPECT_EQ (panelClass->getProperty (hint).toString(), "To add all selected clips, shift-drag from one of the file browsers");
}

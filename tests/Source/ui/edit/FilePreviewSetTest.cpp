#include "../support/WindowTest.h"
#include "ui/edit/FilePreviewSet.h"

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

/*
 * Tests the small displays of the main window's strip: the CPU meter, the background jobs gauge,
 * the typed marker number and the retrospective record button. Each is built directly and fed by
 * callbacks or a job manager that the test controls, so loads, jobs and Edits can change between
 * calls. Readings and updates are mostly asked for explicitly, which keeps counts exact. Results
 * come from accessors, from pixels painted into an image, or from the items recorded by services.
 * What depends on time is polled with pumpUntil up to a limit.
 */
#include "../support/WindowTest.h"
#include "fervaline_engine/playback/fervaline_TransportTestSupport.h"
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_TimerThreadHold.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/mainwindow/CPUMeterComponent.h"
#include "ui/mainwindow/EditTabOptionsMenu.h"
#include "ui/mainwindow/MarkerKeyDisplay.h"
#include "ui/mainwindow/RetrospectiveDisplay.h"
#include "ui/mainwindow/TaskProgressDisplay.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/edit/fervaline_MarkerManager.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <atomic>
#include <cmath>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** A job that reports a fixed progress and runs until it is told to stop. */
    struct WaitingJob  : public ThreadPoolJobWithProgress
    {
        WaitingJob (const juce::String& name, float p, bool cancellable)
            : ThreadPoolJobWithProgress (name), progress (p), cancellable (cancellable) {}

        // Removal happens here, while getProgress() and canCancel() still resolve to this class.
        // In the base destructor these overrides would already be gone.
        ~WaitingJob() override      { removeFromManager(); }

        JobStatus runJob() override
        {
            // Ends either when the job is told to exit, as by Cancel, or when the test sets
            // finish. Both count as a normal finish.
            while (! shouldExit() && ! finish)
                juce::Thread::sleep (1);

            return jobHasFinished;
        }

        float getProgress() override    { return progress; }
        bool canCancel() override       { return cancellable; }

        // Fixed before the job starts, so other threads can read it while the job runs.
        const float progress;
        const bool cancellable;
        // Atomic because the test sets it while the job's own thread polls it.
        std::atomic<bool> finish { false };
    };

    /** The colour painted where the angle (clockwise from twelve o'clock) meets the radius, as
        a fraction of the gauge's. */
    juce::Colour colourAt (const juce::Image& image, float angle, float radiusProportion)
    {
        const auto centre = image.getBounds().toFloat().getCentre();
        // A 60 x 60 image gives a radius of 30 - 1 = 29, so a proportion of 0.85 samples 24.65
        // pixels from the centre.
        const auto r = (float) (juce::jmin (image.getWidth(), image.getHeight()) / 2 - 1) * radiusProportion;
        // Sine for x and minus cosine for y give a clockwise angle from the top: angle 0 lands
        // straight above the centre, because y grows downwards.
        return image.getPixelAt (juce::roundToInt (centre.x + r * std::sin (angle)), juce::roundToInt (centre.y - r * std::cos (angle)));
    }

    // The margins let slightly blended pixels pass. Amber fails on its red, and an unpainted pixel
    // fails for want of green.
    bool isGreen (juce::Colour c)   { return c.getGreen() > 100 && c.getRed() < 40 && c.getBlue() < 40; }
}

//==============================================================================
class StripDisplaysTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Colours are transparent until a scheme is applied, and the painting tests would then
        // find nothing.
        applyColourScheme (ColourScheme());
    }

    // Recognises the overload warning by its text and counts those shown since the items were last
    // cleared.
    int countBubbles() const
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.text == CPUMeterComponent::getOverloadMessage() ? 1 : 0;

        return n;
    }

    static juce::Image paintOf (juce::Component& c)
    {
        // The image starts out transparent, so an alpha of 0 later means that nothing was painted
        // there.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }
};

//==============================================================================
TEST_F (StripDisplaysTest, SustainedOverloadWarnsThenStopsAndAShortOneDoesNot)
{
    ScopedFakeAudioCard card;
    edit = openEdit ("<EDIT/>", projectNumber, 0);
    auto& transport = edit->getTransport();

    CPUMeterComponent meter;
    double load = 0.0;
    // Captures load by reference, so each reading sees the value set just before it.
    meter.setLoadSource ([&] { return load; });
    meter.setEditSource ([&] { return edit.get(); });
    meter.setCacheMissSource ([] { return false; });

    // Loads are given one per reading. The expected bubbles count every warning in the case, not
    // just the first.
    struct Case
    {
        const char* what;
        std::vector<double> loads;
        int bubbles;
        bool stopped;
    };

    // Only loads above 0.9 count, and only in an unbroken run. The first three pass silently and
    // each one from the fourth on warns, so eleven readings give 11 - 3 = 8 bubbles, the eleventh
    // also stopping playback.
    const Case cases[] =
    {
        { "0.9 is no overload", std::vector<double> (12, 0.9), 0, false },
        { "the count starts again", { 0.91, 0.91, 0.91, 0.5, 0.91, 0.91, 0.91 }, 0, false },
        { "a fourth reading warns", { 0.91, 0.91, 0.91, 0.91 }, 1, false },
        { "the eleventh stops", std::vector<double> (11, 0.95), 8, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        services.clearShownItems();
        // Switched on again for every case, because the first warning switches it off.
        edit->endToEnd = true;
        // Cleared after endToEnd is set, so that only a change made by the meter could make
        // canUndo() true below.
        edit->getUndoManager().clearUndoHistory();
        transport.play (false);
        // Without playback running, the later check that the transport has stopped would prove
        // nothing.
        ASSERT_TRUE (transport.isPlaying());

        for (auto l : c.loads)
        {
            load = l;
            meter.takeReading();
        }

        EXPECT_EQ (countBubbles(), c.bubbles);
        EXPECT_EQ (edit->endToEnd.get(), c.bubbles == 0) << "the first warning stops the engine running while stopped";
        // A warning alone leaves playback running: four readings warn, but only the case with
        // eleven stops it.
        EXPECT_EQ (! transport.isPlaying(), c.stopped);
        EXPECT_FALSE (edit->getUndoManager().canUndo()) << "the guard is no edit of the user's";

        transport.stop (false, true, false, false);
        load = 0.0;
        // A reading without load resets the count, so one case's overload cannot carry over into
        // the next.
        meter.takeReading();
        EXPECT_EQ (meter.getOverloadCount(), 0);
    }

    EXPECT_FALSE (edit->hasChangedSinceSaved());
    // The Edit belongs to the fixture and outlives card, so its playback context is freed while
    // the fake card still exists.
    transport.freePlaybackContext();
}

TEST_F (StripDisplaysTest, SegmentsFollowTheLoadAtOnceAndThePercentageSmoothly)
{
    CPUMeterComponent meter;
    double load = 0.0;
    bool missed = false;
    meter.setLoadSource ([&] { return load; });
    meter.setEditSource ([] { return nullptr; });
    // Hands over a miss once and clears it, so a single reading sees it.
    meter.setCacheMissSource ([&] { return std::exchange (missed, false); });

    meter.takeReading();
    EXPECT_EQ (meter.getNumLitSegments(), 0);
    EXPECT_EQ (meter.getPercentage(), 0);

    // A jump to full load: every segment at once, a tenth of the way for the percentage.
    load = 1.0;
    meter.takeReading();
    EXPECT_EQ (meter.getNumLitSegments(), 20);
    // Each reading moves the percentage a tenth of the remaining way: 0 + 100 / 10 = 10, then 10 +
    // 90 / 10 = 19.
    EXPECT_EQ (meter.getPercentage(), 10);
    meter.takeReading();
    EXPECT_EQ (meter.getPercentage(), 19);

    // Without a window or an Edit, overload changes nothing and says nothing.
    for (int i = 0; i < 12; ++i)
        meter.takeReading();

    // These readings run well past the eleventh in a row, where a playing Edit would have been
    // stopped.
    EXPECT_EQ (countBubbles(), 0);

    // A cache miss shows the sign for about half a second, then the percentage is back.
    missed = true;
    meter.takeReading();
    EXPECT_TRUE (meter.isShowingDiskWarning());
    const auto shown = juce::Time::getMillisecondCounterHiRes();
    // Readings go on during the wait. The miss has already been handed over, so none of them
    // renews the sign.
    EXPECT_TRUE (pumpUntil ([&] { meter.takeReading(); return ! meter.isShowingDiskWarning(); }, 3000));
    // The clock was read just after the sign appeared, so the measured time falls a little short;
    // 450 ms leaves room for that.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - shown, 450.0);
}

// The count of lit segments is 0 at no load, yet the painted gauge still shows segment 0, so this
// has to be checked on pixels.
TEST_F (StripDisplaysTest, AtNoLoadOneGreenSegmentIsLit)
{
    CPUMeterComponent meter;
    double load = 0.0;
    meter.setLoadSource ([&] { return load; });
    meter.setEditSource ([] { return nullptr; });
    meter.setCacheMissSource ([] { return false; });
    meter.setBounds (0, 0, 60, 60);
    meter.takeReading();

    constexpr auto pi = juce::MathConstants<float>::pi;
    // Segments start at 1.2 pi and are 0.08 pi wide, and half a width more reaches the middle.
    // Segment 0 is sampled at 1.24 pi, lower left, and segment 10 at 2.04 pi, just past the top.
    auto segmentMiddle = [pi] (int i) { return 1.2f * pi + 0.08f * pi * (float) i + 0.04f * pi; };

    auto image = paintOf (meter);
    EXPECT_TRUE (isGreen (colourAt (image, segmentMiddle (0), 0.85f)));
    EXPECT_FALSE (isGreen (colourAt (image, segmentMiddle (1), 0.85f)));

    // Control: at half load the first ten are lit, the tenth amber.
    load = 0.5;
    meter.takeReading();
    image = paintOf (meter);
    EXPECT_TRUE (isGreen (colourAt (image, segmentMiddle (8), 0.85f)));
    EXPECT_EQ (colourAt (image, segmentMiddle (10), 0.85f), juce::Colour (0xfffcc558));
    EXPECT_FALSE (isGreen (colourAt (image, segmentMiddle (11), 0.85f)));
}

//==============================================================================
TEST_F (StripDisplaysTest, TheJobsGaugeRestsFullAndListsEachRunningJob)
{
    // A manager of the test's own, declared before the display and lists that refer to it so that
    // it is destroyed after them.
    BackgroundJobManager manager;
    TaskProgressDisplay display (manager);
    display.setBounds (0, 0, 60, 60);

    // No jobs: the full ring with "100", no timer.
    EXPECT_EQ (display.getShownProgress(), 1.0f);
    EXPECT_FALSE (display.isTimerRunning());

    auto image = paintOf (display);
    constexpr auto pi = juce::MathConstants<float>::pi;
    // The ring starts at 1.2 pi and spans 1.6 pi, which is 288 degrees. The sample at 2.75 pi lies
    // just inside its end at 2.8 pi.
    EXPECT_GT (colourAt (image, 1.2f * pi + 1.55f * pi, 0.93f).getAlpha(), 0) << "the ring runs to 288 degrees";
    EXPECT_EQ (colourAt (image, pi, 0.93f).getAlpha(), 0) << "the gap at the bottom stays empty";

    TaskProgressDisplay::JobsList emptyList (manager);
    emptyList.setSize (300, 300);
    emptyList.update();
    EXPECT_EQ (emptyList.getListBox().getModel()->getNumRows(), 0);

    // Progress of 0.5 and 0.25 averages 0.375, the value the gauge must approach below. The test
    // deletes neither job, and uses neither pointer once that job has been told to end.
    auto* cancellable = new WaitingJob ("Rendering", 0.5f, true);
    auto* fixed = new WaitingJob ("Loading", 0.25f, false);
    manager.addJob (cancellable, true);
    manager.addJob (fixed, true);
    // Makes the display notice the new jobs now, which starts its timer.
    display.update();
    EXPECT_TRUE (display.isTimerRunning());

    TaskProgressDisplay::JobsList list (manager);
    // A list box makes components only for rows in view, so the list needs a size before its rows
    // can be fetched.
    list.setSize (300, 300);
    list.update();
    auto& box = list.getListBox();
    ASSERT_EQ (box.getModel()->getNumRows(), 2);

    auto* first = dynamic_cast<TaskProgressDisplay::JobsList::RowComponent*> (box.getComponentForRowNumber (0));
    auto* second = dynamic_cast<TaskProgressDisplay::JobsList::RowComponent*> (box.getComponentForRowNumber (1));
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (box.getComponentForRowNumber (2), nullptr);
    EXPECT_EQ (first->getJobName(), "Rendering");
    EXPECT_TRUE (first->isCancelShown());
    EXPECT_FALSE (second->isCancelShown());

    // The gauge climbs towards the jobs' average over the polls.
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (display.getShownProgress() - 0.375f) < 0.01f; }, 5000));

    // Cancel stops the cancellable job; the other runs on until it finishes.
    first->getCancelButton().triggerClick();
    // The job ends on its own thread some time after the click, so its removal is waited for.
    EXPECT_TRUE (pumpUntil ([&] { return manager.getJobInfos().size() == 1; }, 5000));
    EXPECT_EQ (manager.getJobInfos()[0].name, "Loading");

    fixed->finish = true;
    // Waits until no job is left, so that none is still running when the manager is destroyed.
    EXPECT_TRUE (pumpUntil ([&] { return manager.getJobInfos().empty(); }, 5000));

    // A finished job's cancel does nothing.
    manager.stopJob (12345);
    // The gauge does not return to rest at once, so updates are repeated until its timer stops.
    EXPECT_TRUE (pumpUntil ([&] { display.update(); return ! display.isTimerRunning(); }, 5000));
    EXPECT_EQ (display.getShownProgress(), 1.0f);
}

//==============================================================================
TEST_F (StripDisplaysTest, TypedDigitsMakeAMarkerNumberThatReturnJumpsTo)
{
    // The one marker has number 5 and starts at 10, so a jump to it shows as a cursor position of
    // 10.
    auto& e = openEditFromXml ("<EDIT><MARKERTRACK name=\"Markers\" mediaId=\"1234/M\">"
                               "<CLIP type=\"marker\" name=\"Five\" start=\"10\" length=\"1\" markerId=\"5\" mediaId=\"1234/m5\"/>"
                               "</MARKERTRACK></EDIT>");
    auto& view = e.getViewState();
    MarkerKeyDisplay display;
    display.setBounds (0, 0, 60, 30);

    // Without an Edit view no key is taken.
    display.setViewSource ([] { return nullptr; });
    EXPECT_FALSE (display.handleKeyPress (juce::KeyPress ('1', {}, '1')));
    // -1 stands for no number, since 0 is a number that can be typed.
    EXPECT_EQ (display.getTypedNumber(), -1);
    display.setViewSource ([&] { return &view; });

    struct Case { const char* keys; int expected; };

    // Only the last three digits are kept, so "1234" ends as 234. A space is passed on but leaves
    // the number alone, giving 12 for "1 2", while a letter is passed on and clears it.
    for (auto c : { Case { "1234", 234 }, Case { "0", 0 }, Case { "05", 5 }, Case { "1 2", 12 }, Case { "12a", -1 } })
    {
        SCOPED_TRACE (c.keys);

        for (auto* k = c.keys; *k != 0; ++k)
        {
            const auto code = *k == ' ' ? juce::KeyPress::spaceKey : (int) *k;
            const bool used = display.handleKeyPress (juce::KeyPress (code, {}, (juce::juce_wchar) *k));
            EXPECT_EQ (used, *k >= '0' && *k <= '9') << "only digits are used; Space and letters go on to their commands";
        }

        EXPECT_EQ (display.getTypedNumber(), c.expected);
        // Any letter clears the number, so the next case starts without one.
        display.handleKeyPress (juce::KeyPress ('x', {}, 'x'));
    }

    // Green while the Edit has that marker, red when not.
    auto paintedColour = [&] { return paintOf (display).getPixelAt (2, 2); };
    display.handleKeyPress (juce::KeyPress ('5', {}, '5'));
    EXPECT_EQ (paintedColour(), green);
    // A second 5 makes the number 55, for which the Edit has no marker.
    display.handleKeyPress (juce::KeyPress ('5', {}, '5'));
    EXPECT_EQ (paintedColour(), red);

    // Return with 5 jumps to marker 5 and clears the number.
    display.handleKeyPress (juce::KeyPress ('x', {}, 'x'));
    display.handleKeyPress (juce::KeyPress ('5', {}, '5'));
    EXPECT_TRUE (display.handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (display.getTypedNumber(), -1);
    EXPECT_EQ ((double) view.getCursorPositionAsValue().getValue(), 10.0);

    // Return with no number still reaches the marker manager: it adds a marker at the cursor.
    const auto before = e.getMarkerManager().getMarkers().size();
    EXPECT_TRUE (display.handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (e.getMarkerManager().getMarkers().size(), before + 1);

    // A number left alone goes after two seconds, and no sooner, even when typed while the
    // toolkit's timer thread was kept waiting (as after a slow callback on a busy machine).
    keepTheTimerThreadWaiting();
    // Read before the key is pressed, so the measured time covers the number's whole life.
    const auto typed = juce::Time::getMillisecondCounterHiRes();
    display.handleKeyPress (juce::KeyPress ('7', {}, '7'));
    EXPECT_TRUE (pumpUntil ([&] { return display.getTypedNumber() == -1; }, 5000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - typed, (double) MarkerKeyDisplay::expiryMs);
}

TEST_F (StripDisplaysTest, TheRetrospectiveMenuStoresTheBufferAndAClickSaysWhenItIsOff)
{
    auto& e = openEditFromXml ("<EDIT/>");
    RetrospectiveDisplay button;
    button.setEditSource ([&] { return &e; });

    // A length chosen elsewhere that the menu does not offer: nothing ticked.
    GlobalFunctions::setUserSetting (SettingKeys::retrospectiveRecord, 45);
    juce::StringArray ticked;
    // Named, not a temporary, because the iterator below refers to the menu's items.
    const auto menu = EditTabOptionsMenu::createRetrospectiveMenu();

    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
        if (i.getItem().isTicked)
            ticked.add (i.getItem().text);

    EXPECT_TRUE (ticked.isEmpty()) << ticked.joinIntoString (",");

    // Control: a dismissed menu changes nothing.
    services.addAnswer (0);
    // The right button opens the menu, and the queued 0 dismisses it.
    button.clicked (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier));
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::retrospectiveRecord), 45);

    // Menu ids are 1000 plus the length: 1000 stores 0, which is off, and 1060 stores 60.
    services.addAnswer (1000);
    button.clicked (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier));
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::retrospectiveRecord), 0);

    services.clearShownItems();
    // A click without modifiers reports the state instead of opening the menu. It relies on the
    // step above having switched recording off.
    button.clicked (juce::ModifierKeys());
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text, "Retrospective record is currently disabled");

    services.addAnswer (1060);
    // Applies the choice directly, without a click.
    button.applyMenuChoice (1060);
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::retrospectiveRecord), 60);
}

} // namespace fervaline_test

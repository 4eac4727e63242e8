#include "ui/SearchBox.h"

#include "support/fervaline_TestSupport.h"
#include "support/fervaline_TimerThreadHold.h"

using namespace fervaline_test;

namespace
{
    struct Recorder
    {
        std::unique_ptr<SearchBoxWithCallbacks> box = std::make_unique<SearchBoxWithCallbacks>();
        juce::StringArray searches;
        juce::Array<double> searchTimes;
        int escapes = 0;

        Recorder()
        {
            box->setSize (200, 30);
            box->onSearch = [this] (const juce::String& t) { searches.add (t); searchTimes.add (juce::Time::getMillisecondCounterHiRes()); };
            box->onEscape = [this] { ++escapes; };
        }

        void type (juce::juce_wchar c)      { box->getEditor().keyPressed (juce::KeyPress (c, 0, c)); }
        void press (int keyCode)            { box->getEditor().keyPressed (juce::KeyPress (keyCode)); }
    };
}

TEST (SearchBoxTest, QuickTypingReportsOneSearchAPauseAfterTheLastKey)
{
    Recorder r;

    for (auto c : juce::String ("chors"))
        r.type (c);

    const double lastKey = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (pumpUntil ([&] { return r.searches.size() > 0; }));
    pumpFor (SearchBox::typingPauseMs);

    EXPECT_EQ (r.searches, juce::StringArray ("chors"));
    EXPECT_GE (r.searchTimes[0] - lastKey, SearchBox::typingPauseMs - 10);   // a timer never fires early
}

// The typing's changes arrive as messages. Held before them while the toolkit's timer thread waits
// for its own posted callback (as after a slow callback on a busy machine), that thread takes the
// hold off the pause that the changes start; the search still waits the whole pause after them.
TEST (SearchBoxTest, ThePauseIsWaitedInFullAfterTheTimerThreadWasKeptWaiting)
{
    Recorder r;
    auto heldUntil = std::make_shared<double> (0.0);
    postTimerThreadHold (heldUntil);

    for (auto c : juce::String ("chors"))
        r.type (c);

    ASSERT_TRUE (pumpUntil ([&] { return r.searches.size() > 0; }));
    EXPECT_GE (r.searchTimes[0] - *heldUntil, SearchBox::typingPauseMs - 10);
}

TEST (SearchBoxTest, ReturnReportsTheTextEvenWhenItDidNotChange)
{
    Recorder r;
    r.box->getEditor().setText ("delay", false);   // no change notice: only Return can report it

    r.press (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return r.searches.size() == 1; }));
    EXPECT_EQ (r.searches[0], "delay");
}

TEST (SearchBoxTest, TheTextStopsAtAHundredCharacters)
{
    Recorder r;

    for (int i = 0; i < SearchBox::maxTextLength + 5; ++i)
        r.type ('x');

    EXPECT_EQ (r.box->getText().length(), SearchBox::maxTextLength);
}

TEST (SearchBoxTest, EscapeTellsTheOwnerFirstThenClearsAFilledBox)
{
    Recorder r;

    // An empty box: the owner hears it (the editor posts its Escape), no search follows.
    r.press (juce::KeyPress::escapeKey);
    ASSERT_TRUE (pumpUntil ([&] { return r.escapes == 1; }));
    pumpFor (SearchBox::typingPauseMs * 2);
    EXPECT_TRUE (r.searches.isEmpty());

    // A filled one: cleared after the owner heard it, and the empty text is searched.
    r.box->getEditor().setText ("grit", false);
    juce::String textWhenTold;
    r.box->onEscape = [&] { textWhenTold = r.box->getText(); };
    r.press (juce::KeyPress::escapeKey);

    ASSERT_TRUE (pumpUntil ([&] { return textWhenTold.isNotEmpty(); }));
    EXPECT_EQ (textWhenTold, "grit");
    EXPECT_TRUE (r.box->getText().isEmpty());
    ASSERT_TRUE (pumpUntil ([&] { return r.searches.size() == 1; }));
    EXPECT_EQ (r.searches[0], "");
}

TEST (SearchBoxTest, TheOwnerMayDeleteTheBoxWhenToldOfEscape)
{
    Recorder r;
    r.box->getEditor().setText ("grit", false);
    r.box->onEscape = [&] { r.box = nullptr; };

    auto* editor = &r.box->getEditor();
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    ASSERT_TRUE (pumpUntil ([&] { return r.box == nullptr; }));
    pumpFor (SearchBox::typingPauseMs * 2);
    EXPECT_TRUE (r.searches.isEmpty());
}

TEST (SearchBoxTest, TheSearchButtonActsOnMouseDown)
{
    Recorder r;
    int pressed = 0;
    r.box->onButton = [&] (juce::Component&) { ++pressed; };

    EXPECT_TRUE (r.box->getSearchButton().getTriggeredOnMouseDown());
    r.box->getSearchButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return pressed == 1; }));
}

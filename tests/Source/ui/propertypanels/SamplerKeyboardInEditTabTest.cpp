/*
 * Checks that a key clicked on a sampler's on-screen keyboard brings up the MIDI loss bubble when
 * that keyboard sits inside an Edit tab, and not when it stands alone. The fixture writes a small
 * Edit to disk, loads it into a tab of a visible main window and picks out its sampler. The test
 * then plays middle C on two keyboards for that same sampler and counts the bubbles after each.
 */
#include "../mainwindow/MainWindowTest.h"
#include "../support/MouseDriver.h"
#include "ui/edit/StripWindow.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/propertypanels/SamplerKeyboardComp.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    struct LoadedTab  : public EditTab
    {
        LoadedTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e)) {}
    };

    /** A shown Edit tab whose one track holds a sampler. */
    class SamplerKeyboardInEditTabTest  : public fervaline_test::MainWindowTest
    {
    protected:
        void SetUp() override
        {
            MainWindowTest::SetUp();

            // A skip in the base SetUp only returns from that function, so without this check the
            // rest would run on a half-made fixture.
            if (IsSkipped())
                return;

            project = fervaline_test::addListedDemoProject (appDataFolder);
            auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
            file.replaceWithText ("<EDIT><TRACK name=\"Keys\" mediaId=\"1234/2\"><FILTER type=\"sampler\"/></TRACK></EDIT>");
            auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
            auto e = std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, item->getID(), item->getSourceFile());
            tab = new LoadedTab (*window, item, std::move (e));
            content->addTab (tab, "Song", -1, nullptr);
            content->setCurrentTab (tab);
            window->setVisible (true);
            tab->setBounds (0, 0, 1000, 600);
            tab->layoutComponents (1.0f);

            // The Edit was moved into the tab, so e is null by now and the tab is asked for it.
            auto* track = tab->getEdit()->getTracksOfType<AudioTrack>().getFirst();
            ASSERT_NE (track, nullptr);
            sampler = dynamic_cast<SamplerFilter*> (track->getPluginList().getFilters()[0]);
            ASSERT_NE (sampler, nullptr);
        }

        void TearDown() override
        {
            // Both references are dropped before the project manager is reset, and the base
            // fixture is torn down last.
            manager = nullptr;
            project = nullptr;
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        int lossBubbles() const
        {
            int n = 0;

            for (auto& item : services.getShownItems())
                if (item.kind.containsIgnoreCase ("bubble") && item.text.contains ("MIDI events in this track aren't being played"))
                    ++n;

            return n;
        }

        /** Presses and releases the keyboard's middle C. */
        void playMiddleC (SamplerKeyboardComp& k)
        {
            // At 0.8 of the height the point lies below the black keys: for a keyboard 60 high, y
            // is 48.
            const juce::Point<float> key (k.getNoteCentreX (60), k.getHeight() * 0.8f);
            fervaline_test::MouseDriver mouse (k, &services);
            mouse.down (key);
            // Read while the button is still down, as the key is only held until the release.
            EXPECT_EQ (k.getPlayedKey(), 60);
            mouse.up (key);
        }

        Project::Ptr project;
        EditTab* tab = nullptr;
        SamplerFilter* sampler = nullptr;
    };
}

// With the transport stopped and the engine not running while stopped, a key played on the
// sampler's keyboard goes unheard: the edit view says so at the sampler's track.
TEST_F (SamplerKeyboardInEditTabTest, AKeyPlayedWhileStoppedWarnsAtTheTrack)
{
    GlobalFunctions::setUserSetting (SettingKeys::showMidiLossWarning, true);
    tab->getEdit()->endToEnd = false;
    ASSERT_FALSE (tab->getTransport()->isPlaying());
    ASSERT_TRUE (tab->getStripWindow()->isShowing());

    {
        // The control: a keyboard outside any Edit tab has nobody to warn.
        SamplerKeyboardComp outside (sampler);
        outside.setBounds (0, 0, 640, 60);
        playMiddleC (outside);
        // Zero here means that the single bubble counted later comes from the second keyboard.
        EXPECT_EQ (lossBubbles(), 0);
    }

    SamplerKeyboardComp inside (sampler);
    tab->addAndMakeVisible (inside);
    inside.setBounds (0, 500, 640, 60);
    playMiddleC (inside);
    EXPECT_EQ (lossBubbles(), 1);
    // The keyboard is a local that the tab does not own, so it is detached before it goes out of
    // scope.
    tab->removeChildComponent (&inside);
}

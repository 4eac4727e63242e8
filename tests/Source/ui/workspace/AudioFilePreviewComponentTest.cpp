/*
 * Tests the file preview by choosing files in it and looking at its buttons, its description and
 * the preview Edit it makes. The auto-play setting is stored outside the component and read when
 * one is constructed, so each test sets it before making its first preview. With auto-play off a
 * choice only describes the file; with it on, the choice also creates an Edit whose master list
 * starts with the preview level filter.
 */
#include "../support/WindowTest.h"
#include "ui/PreviewManager.h"
#include "ui/PreviewVolume.h"
#include "ui/PreviewVolumeFilter.h"
#include "ui/workspace/AudioFilePreviewComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>

#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    class AudioFilePreviewComponentTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            // Lets the engine create the preview level filter, which the auto-play test looks for
            // in the Edit's master list.
            services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
        }

        void TearDown() override
        {
            // Both singletons are deleted while the base fixture is still up, so that no preview
            // or level is carried into the next test.
            PreviewManager::deleteInstance();
            PreviewVolume::deleteInstance();
            WindowTest::TearDown();
        }

        // A failed sox call is recorded but does not stop the test; the returned file may then not
        // exist.
        juce::File writeSine (const juce::String& name, double seconds)
        {
            auto f = appDataFolder.getChildFile (name);
            EXPECT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "2", "-b", "16", f.getFullPathName(),
                                                   "synth", juce::String (seconds), "sine", "440" }));
            return f;
        }
    };
}

TEST_F (AudioFilePreviewComponentTest, APlayableFileShowsItsDescriptionAndButtonsAndAnUnreadableOneHidesThem)
{
    auto good = writeSine ("tone.wav", 1.0);
    auto bad = appDataFolder.getChildFile ("bad.wav");
    bad.replaceWithText ("not audio");

    // Auto-play off: choosing a file only describes it.
    GlobalFunctions::setUserSetting (SettingKeys::audioPreviewAutoPlay, false);
    AudioFilePreviewComponent preview;
    preview.setSize (300, 200);

    struct Case { juce::File file; bool buttons; const char* descriptionHas; };
    // The readable file comes twice, before and after the unreadable one, to show that hidden
    // buttons come back.
    const Case cases[] = { { good, true, "44.1 kHz" }, { bad, false, "" }, { good, true, "stereo" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        preview.selectedFileChanged (c.file);
        EXPECT_EQ (preview.getPlayButton().isVisible(), c.buttons);
        EXPECT_EQ (preview.getAutoPlayButton().isVisible(), c.buttons);
        EXPECT_TRUE (preview.getDescription().getText().contains (c.descriptionHas)) << preview.getDescription().getText();
        EXPECT_FALSE (preview.isPlaying());
        EXPECT_EQ (preview.getPreviewEdit(), nullptr) << "nothing plays without auto-play";
    }

    // The layout from the bottom: the toggle, 4 free, the play button, 4 free, the description.
    preview.resized();
    // With a margin of 6, the 300 x 200 area leaves a width of 288 and a bottom edge of 194. The
    // toggle starts at 194 - 22 = 172, the play button at 172 - 4 - 22 = 146, and the description
    // fills 6 to 142, a height of 136.
    EXPECT_EQ (preview.getAutoPlayButton().getBounds(), juce::Rectangle<int> (6, 172, 288, 22));
    EXPECT_EQ (preview.getPlayButton().getBounds(), juce::Rectangle<int> (6, 146, 288, 22));
    EXPECT_EQ (preview.getDescription().getBounds(), juce::Rectangle<int> (6, 6, 288, 136));
}

TEST_F (AudioFilePreviewComponentTest, AutoPlayIsRememberedAndMakesAPreviewEditForEachPlayableFile)
{
    auto a = writeSine ("a.wav", 1.0), b = writeSine ("b.wav", 0.5);
    GlobalFunctions::setUserSetting (SettingKeys::audioPreviewAutoPlay, true);

    {
        AudioFilePreviewComponent preview;
        EXPECT_TRUE (preview.getAutoPlayButton().getToggleState());

        preview.selectedFileChanged (a);
        // This pointer is only used until the next file is chosen, because that choice may replace
        // the Edit.
        auto* first = preview.getPreviewEdit();
        ASSERT_NE (first, nullptr);

        // It plays at the preview level of the first slot.
        auto* level = dynamic_cast<PreviewVolumeFilter*> (first->getMasterPluginList().getFilters().getFirst());
        ASSERT_NE (level, nullptr);
        EXPECT_EQ (level->getPreviewSlot(), 0);
        preview.selectedFileChanged (b);
        ASSERT_NE (preview.getPreviewEdit(), nullptr);
        // The second file must start from its beginning and not from where the first had got to.
        // The 0.05 s leave room for playback that has already begun.
        EXPECT_NEAR (preview.getPreviewEdit()->getTransport().getPosition(), 0.0, 0.05);

        // Switching auto-play off is stored for the next dialog.
        preview.getAutoPlayButton().triggerClick();
        // triggerClick only posts a message, so the toggle does not change until the queue has
        // been delivered.
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        EXPECT_FALSE (preview.getAutoPlayButton().getToggleState());
    }

    // The first preview is gone by now, so the value can only come from the stored setting, and
    // the new component has to pick it up.
    EXPECT_FALSE ((bool) GlobalFunctions::getUserSetting (SettingKeys::audioPreviewAutoPlay));
    AudioFilePreviewComponent next;
    EXPECT_FALSE (next.getAutoPlayButton().getToggleState());
}

/*
 * Follows a preview level from the dB value set, through its limits, to the fader's position, the
 * value the plug-in plays and the text kept in the settings. The tests share one PreviewVolume
 * singleton, and the faders and filters made for a slot follow the level it holds for that slot.
 * Deleting the singleton stands in for a restart, because the next volume() makes a new one from
 * the saved text. The fixture therefore drops it around each test.
 */
#include "../support/WindowTest.h"
#include "ui/FilePreviewPlayer.h"
#include "ui/PreviewManager.h"
#include "ui/PreviewVolComp.h"
#include "ui/PreviewVolume.h"
#include "ui/PreviewVolumeFilter.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    class PreviewLevelsTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
            // Dropped after the base set-up, so that the first volume() of a test makes a new
            // instance instead of meeting levels held in memory from before.
            PreviewVolume::deleteInstance();
        }

        void TearDown() override
        {
            PreviewManager::deleteInstance();
            PreviewVolume::deleteInstance();
            WindowTest::TearDown();
        }

        static PreviewVolume& volume()      { return *PreviewVolume::getInstance(); }

        /** The preview plug-in at the head of an Edit's master list, or null. */
        static PreviewVolumeFilter* headOfMasterList (Edit& e)
        {
            return dynamic_cast<PreviewVolumeFilter*> (e.getMasterPluginList().getFilters().getFirst());
        }
    };
}

TEST_F (PreviewLevelsTest, TheFaderLawLimitsLevelsAndTheBottomSilences)
{
    // What the fader shows for a level set, and the level the slot's plug-in then plays.
    struct Case { const char* name; float setDb; float storedDb; float faderPosition; const char* text; };
    // The positions follow exp ((dB - 6) / 20): 0 dB gives exp (-0.3) = 0.7408, -20 dB gives exp
    // (-1.3) = 0.2725 and +6 dB gives 1. At -100 dB the law would still give about 0.005, outside
    // the tolerance below, so silence has to be a case of its own.
    const Case cases[] = {
        { "unity",           0.0f,    0.0f,   0.7408f, "+0.0 dB" },
        { "above the top",   10.0f,   6.0f,   1.0f,    "+6.0 dB" },
        { "below the floor", -40.0f, -20.0f,  0.2725f, "-20.0 dB" },
        { "the bottom",      -100.0f, -100.0f, 0.0f,   "-INF dB" },
    };

    auto previewEdit = Edit::createSingleTrackEdit();
    // Made once, before any level is set: the loop then proves that a plug-in already in use
    // follows later changes, not just the level at its creation.
    auto filter = volume().createFilterForEdit (*previewEdit, 0);
    auto* previewFilter = dynamic_cast<PreviewVolumeFilter*> (filter.get());
    ASSERT_NE (previewFilter, nullptr) << "the application's creator makes the preview plug-in";
    PreviewVolComp fader (0);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        volume().setVolumeDb (c.setDb, 0);
        EXPECT_NEAR (volume().getVolumeDb (0), c.storedDb, 0.01);
        EXPECT_NEAR (fader.getFaderPosition (false), c.faderPosition, 0.001);
        EXPECT_EQ (fader.getValueText(), c.text);
        EXPECT_NEAR (previewFilter->getVolumeParameter()->getCurrentValue(), c.faderPosition, 0.001);
    }

    // The fader drives the same law: the bottom is silence, the top +6 dB, reset 0 dB.
    fader.setFaderPosition (0.0f);
    EXPECT_EQ (previewFilter->getVolumeParameter()->getCurrentValue(), 0.0f);
    fader.setFaderPosition (1.0f);
    EXPECT_NEAR (volume().getVolumeDb (0), 6.0f, 0.01);
    fader.resetToDefault();
    EXPECT_NEAR (volume().getVolumeDb (0), 0.0f, 0.01);
    EXPECT_EQ (fader.getTooltip(), "Drag here to change the preview volume");
}

TEST_F (PreviewLevelsTest, LevelsGrowToTheirSlotAndSurviveARestartAsText)
{
    // Setting slot 2 first makes slots 0 and 1 as well, at 0 dB, and -40 is raised to the floor of
    // -20.
    volume().setVolumeDb (-40.0f, 2);
    EXPECT_EQ (volume().getLevelsAsText(), "0,0,-20");
    EXPECT_EQ (volume().getVolumeDb (-1), PreviewVolume::silenceDb);
    EXPECT_EQ (volume().getLevelsAsText(), "0,0,-20") << "a negative slot grows nothing";

    volume().setVolumeDb (-100.0f, 1);
    PreviewVolume::deleteInstance();
    // Read straight from the settings before volume() makes a new instance, so this checks what
    // was written and the next lines check what is read back.
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::audioFilepreviewDb).toString(), "0,-100,-20");
    EXPECT_EQ (volume().getVolumeDb (1), PreviewVolume::silenceDb) << "silence reads back as silence";
    EXPECT_NEAR (volume().getVolumeDb (2), -20.0f, 0.01);

    // What doesn't parse reads as 0 dB; a missing key is an empty list.
    struct Case { const char* text; juce::Array<float> levels; };
    const Case cases[] = { { "", {} }, { "-6,abc", { -6.0f, 0.0f } }, { " 3.5 ,-12", { 3.5f, -12.0f } } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (PreviewVolume::parseLevels (c.text), c.levels);
    }
}

TEST_F (PreviewLevelsTest, ALevelIsKeptWhenTheSettingsCloseBeforeThePreviewLevels)
{
    using GlobalFunctions::PropsFileHolder;

    // The toolkit's own end deletes what is left in the reverse order of making: the settings
    // holder, made by the levels' first read, goes before them.
    volume().setVolumeDb (-6.0f, 0);
    PropsFileHolder::deleteInstance();
    PreviewVolume::deleteInstance();

    // This check must come before the setting is read, since a read of the settings can make a
    // holder again.
    EXPECT_EQ (PropsFileHolder::getInstanceWithoutCreating(), nullptr) << "a settings holder made after the settings closed is never saved";
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::audioFilepreviewDb).toString(), "-6");
}

TEST_F (PreviewLevelsTest, APreviewPluginOfANewSlotIsHeardAtUnityNotSilent)
{
    auto previewEdit = Edit::createSingleTrackEdit();
    insertPreviewVolumeFilter (*previewEdit, 3);

    auto* head = headOfMasterList (*previewEdit);
    ASSERT_NE (head, nullptr) << "the preview plug-in leads the master list";
    EXPECT_EQ (head->getPreviewSlot(), 3);
    EXPECT_EQ (head->state["type"].toString(), "PreviewVolume");
    EXPECT_EQ (head->getPluginType(), "volume");
    // Slot 3 was never given a level, so it counts as 0 dB and the parameter is exp (-6 / 20) =
    // 0.741. A parameter left at 0 would be silence.
    EXPECT_NEAR (head->getVolumeParameter()->getCurrentValue(), std::exp (-0.3f), 0.001);

    // A state of another type is not the application's to make.
    auto other = juce::ValueTree ("FILTER").setProperty ("type", "nonesuch", nullptr);
    EXPECT_EQ (PreviewVolumeFilter::createFor ({ *previewEdit, other }), nullptr);
}

#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/edit/RenderOptionProperties.h"
#include "ui/edit/TrackSelectionComponent.h"
#include "ui/propertypanels/SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/model/clips/fervaline_EditClip.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    /** The Edit clip's panel as far as these rows need it: the render settings on the clip,
        read and written through the shared accessors. */
    struct EditClipRenderPanel  : public SelectableClassWithPropertyPanel
    {
        void setProperty (const SetPropertyRequest& r) override
        {
            if (options != nullptr)
                setRenderOptionProperty (r.id, *options, r.value);
        }

        juce::var getProperty (const GetPropertyRequest& r) override
        {
            return options != nullptr ? getRenderOptionProperty (*options, r.id) : juce::var();
        }

        fe::RenderOptions* options = nullptr;
    };

    fe::ProjectItemID trackID (int n)     { return fe::ProjectItemID (n + 1, 0x1234); }
}

//==============================================================================
class TrackSelectionComponentTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        panel = &registrations.add<EditClipRenderPanel, fe::EditClip>();

        openEditFromXml ("<EDIT><TRACK mediaId=\"1234/1\"><CLIP type=\"edit\" name=\"E\" start=\"0\" length=\"4\" mediaId=\"1234/9\"/></TRACK></EDIT>");
        clip = dynamic_cast<fe::EditClip*> (tracksOf<fe::AudioTrack> (*edit).getFirst()->getClips().getFirst());
        ASSERT_NE (clip, nullptr);

        options = fe::RenderOptions::createForEditClip (*clip);
        panel->options = options.get();
    }

    void TearDown() override
    {
        row = nullptr;
        options = nullptr;
        WindowTest::TearDown();
    }

    /** Four tracks, "One" to "Four"; the third is not listed, the second soloed, the fourth
        solo-isolated and muted. */
    void giveTheClipASourceSummary()
    {
        fe::EditClip::SourceInfo::Ptr info (new fe::EditClip::SourceInfo());
        info->numTracks = 4;
        info->trackNames = { "One", "Two", "Three", "Four" };

        for (int i = 0; i < 4; ++i)
            info->trackIDs.add (trackID (i));

        info->listedTracks.setRange (0, 4, true);
        info->listedTracks.clearBit (2);
        info->soloedTracks.setBit (1);
        info->soloIsolatedTracks.setBit (3);
        info->mutedTracks.setBit (3);
        clip->setSourceInfo (info);
    }

    TrackSelectionComponent& makeRow()
    {
        row = new TrackSelectionComponent (fe::SelectableList { clip });
        row->setBounds (0, 0, 240, 18 + 4 * 18);
        row->refresh();
        return dynamic_cast<TrackSelectionComponent&> (*row);
    }

    juce::String ids (std::initializer_list<int> tracks) const
    {
        juce::StringArray texts;

        for (auto t : tracks)
            texts.add (trackID (t).toString());

        return texts.joinIntoString ("|");
    }

    /** A click on the list's own row component (the toolkit's), x pixels into the row. */
    void clickRow (TrackSelectionComponent& r, int rowNumber, int x)
    {
        auto* rows = r.getList().getViewport()->getViewedComponent();
        ASSERT_NE (rows, nullptr);
        auto* rowComponent = rows->getComponentAt (x, rowNumber * 18 + 9);
        ASSERT_NE (rowComponent, nullptr);
        ASSERT_NE (rowComponent, rows);
        MouseDriver (*rowComponent, &services).click ({ (float) x, 9.0f });
    }

    fe::SelectableClass::Registrations registrations;
    EditClipRenderPanel* panel = nullptr;
    fe::EditClip* clip = nullptr;
    std::unique_ptr<fe::RenderOptions> options;
    PropertyComp::Ptr row;
};

// The Edit clip's render rows come from the same builders, without a dialog: three columns, the
// track list the third, as high as the area.
TEST_F (TrackSelectionComponentTest, TheEditClipRowsAreThreeColumnsWithTheTrackListLast)
{
    PropertyCompSet set (fe::SelectableList { clip });
    addRenderOptionProperties (edit->getViewState(), *options, set, fe::SelectableList { clip }, { 0, 0, 24, 6 });

    juce::StringArray rows;

    for (int i = 0; i < set.getNumComponents(); ++i)
    {
        auto r = set.getComponent (i);
        rows.add (r->getName() + " " + juce::String (r->gridX) + "," + juce::String (r->gridY) + ","
                   + juce::String (r->gridWidth) + "," + juce::String (r->gridHeight));
    }

    EXPECT_EQ (rows.joinIntoString ("|"),
               "Sample Rate 0,0,8,1|Sample Size 0,1,8,1|Stereo 8,0,8,1|Normalise 8,1,8,1|Adjust Level Based on RMS 8,2,8,1|"
               "Pass Through Plugins 8,3,8,1|Dithering Enabled 0,2,8,1|Render at 1x Play-Speed 0,3,8,1|Tracks to Render 16,0,8,6");
}

// Only a click on or left of the tick box (x below the row height + 5) ticks a row; the ids are
// written in the order they were ticked, and unticking leaves the others as they were.
TEST_F (TrackSelectionComponentTest, OnlyTheTickBoxTicksAndTheIdsKeepTheirOrder)
{
    giveTheClipASourceSummary();
    auto& r = makeRow();
    ASSERT_EQ (r.getNumRows(), 3);
    EXPECT_EQ (r.getItemName (2), "Four") << "the unlisted third track is skipped";
    EXPECT_EQ (r.getItemName (3), juce::String());
    EXPECT_EQ (r.getList().getTickBoxRight(), 23);

    clickRow (r, 0, 24);
    EXPECT_EQ (options->getTrackListText(), juce::String()) << "on the name: only selected";

    clickRow (r, 2, 22);
    clickRow (r, 0, 3);
    EXPECT_EQ (options->getTrackListText(), ids ({ 3, 0 }));
    EXPECT_TRUE (r.isItemTicked (0));
    EXPECT_FALSE (r.isItemTicked (1));
    EXPECT_TRUE (r.getAllOrNoneButton().getToggleState());

    clickRow (r, 2, 10);
    EXPECT_EQ (options->getTrackListText(), ids ({ 0 }));
    clickRow (r, 0, 10);
    EXPECT_EQ (options->getTrackListText(), juce::String());
    EXPECT_FALSE (r.getAllOrNoneButton().getToggleState());
}

// The switch ticks every track of the source (listed or not) and clears them all again.
TEST_F (TrackSelectionComponentTest, AllOrNoneWritesEveryTrackOrNone)
{
    giveTheClipASourceSummary();
    auto& r = makeRow();

    r.getAllOrNoneButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (options->getTrackListText(), ids ({ 0, 1, 2, 3 }));
    EXPECT_TRUE (r.isItemTicked (1));

    r.getAllOrNoneButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (options->getTrackListText(), juce::String());
    EXPECT_FALSE (r.isItemTicked (1));
}

// Without a summary of the source the list is empty, shows its message, and "all" writes nothing.
TEST_F (TrackSelectionComponentTest, WithoutASourceSummaryTheListIsEmpty)
{
    auto& r = makeRow();
    EXPECT_EQ (r.getNumRows(), 0);
    EXPECT_FALSE (r.isItemTicked (0));

    auto image = paintToImage (r.getList());
    int ink = 0;

    for (int y = 0; y < image.getHeight() / 2; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += image.getPixelAt (x, y).getAlpha() > 200 ? 1 : 0;

    EXPECT_GT (ink, 20) << "the empty message";

    r.getAllOrNoneButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (options->getTrackListText(), juce::String());
}

// The letters at the right: a soloed track's "S" and a muted track's "M" in the buttons'
// colours; an unsoloed, unmuted track's letters only faint (the control).
TEST_F (TrackSelectionComponentTest, SoloAndMuteLettersShowTheSourceTracksState)
{
    giveTheClipASourceSummary();
    auto& r = makeRow();
    auto image = paintToImage (r.getList());

    auto countNear = [&] (juce::Colour c, int row, int x0, int x1)
    {
        int n = 0;

        for (int y = row * 18; y < row * 18 + 18; ++y)
            for (int x = x0; x < x1; ++x)
            {
                auto p = image.getPixelAt (x, y);
                n += std::abs (p.getRed() - c.getRed()) + std::abs (p.getGreen() - c.getGreen()) + std::abs (p.getBlue() - c.getBlue()) < 60 ? 1 : 0;
            }

        return n;
    };

    const int w = r.getList().getVisibleRowWidth();
    const auto solo = soloButton.darker (0.2f), mute = muteButton.darker (0.2f);
    EXPECT_GT (countNear (solo, 1, w - 20, w - 10), 3) << "Two is soloed";
    EXPECT_EQ (countNear (solo, 0, w - 20, w - 10), 0) << "One is not";
    EXPECT_GT (countNear (mute, 2, w - 10, w), 3) << "Four is muted";
    EXPECT_EQ (countNear (mute, 0, w - 10, w), 0) << "One is not";
}

} // namespace fervaline_test

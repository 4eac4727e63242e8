#include "fervaline_engine/model/tracks/fervaline_FreezeTestSupport.h"

#include "ui/propertypanels/FreezePointFilterSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_FreezePointFilter.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
/** The freeze-point panel's "Freeze Track" button over tracks that really render: a sine clip
    through an EQ, with the freeze point the user placed before the Volume & Pan. */
class FreezePointPanelTest  : public FreezeTest
{
protected:
    juce::String toneTrack (int id, const juce::String& device = "Speakers")
    {
        const auto tone = makeTone ("tone" + juce::String (id) + ".wav", 0.4, 441, 0.4f);
        return trackXml (id, waveClip (tone, 0.0, 0.4) + "<FILTER type=\"4bandEq\"/><FILTER type=\"freezePoint\"/>"
                               "<FILTER type=\"volume\"/>", device);
    }

    fe::FreezePointFilter* freezePointOf (fe::AudioTrack& t) const
    {
        return dynamic_cast<fe::FreezePointFilter*> (t.getPluginList().getFilters()[t.indexOfFreezePoint()]);
    }

    void pressFreeze (const fe::SelectableList& selection)
    {
        panel.setProperty ({ selection, "Freeze Track", true, { edit.get(), nullptr } });
    }

    juce::String buttonText (fe::Selectable& freezePoint)
    {
        return panel.getProperty ({ { &freezePoint }, "Freeze Track", { edit.get(), nullptr } }).toString();
    }

    FreezePointFilterSelectableClass panel;
};

//==============================================================================
TEST_F (FreezePointPanelTest, EachSelectedTrackFlipsItsOwnFreezeAndTheFlagMakesNoUndoStep)
{
    openEditWith (toneTrack (1) + toneTrack (2));
    auto& first = *track (1);
    auto& second = *track (2);
    auto& um = edit->getUndoManager();

    // The second starts frozen: one press must freeze the first and unfreeze the second.
    second.setFrozen (true, fe::Track::individualFreeze);
    ASSERT_TRUE (second.isFrozen (fe::Track::individualFreeze)) << bubbles().joinIntoString ("; ");
    um.clearUndoHistory();

    pressFreeze ({ freezePointOf (first), freezePointOf (second) });

    EXPECT_TRUE (first.isFrozen (fe::Track::individualFreeze)) << bubbles().joinIntoString ("; ");
    EXPECT_EQ (chainOf (first), "4bandEq*, freezePoint, volume");
    EXPECT_EQ (readFloatHeader (first.getFreezeFile()), "44100 17640 2");
    EXPECT_EQ (buttonText (*freezePointOf (first)), TRANS ("Unfreeze Track"));

    // Unfreezing takes out the freeze point that sat where freezing would have put it.
    EXPECT_FALSE (second.isFrozen (fe::Track::anyFreeze));
    EXPECT_EQ (chainOf (second), "4bandEq, volume");

    // Freezing is no edit of the Edit: undo brings back only the freeze point that went.
    EXPECT_EQ (first.state[fe::IDs::frozenIndividually].toString(), "1");
    um.undo();
    EXPECT_EQ (chainOf (second), "4bandEq, freezePoint, volume");
    EXPECT_FALSE (second.isFrozen (fe::Track::anyFreeze));
    EXPECT_TRUE (first.isFrozen (fe::Track::individualFreeze));
    EXPECT_FALSE (um.canUndo());

    // A second press on the first track's point unfreezes it.
    pressFreeze ({ freezePointOf (first) });
    EXPECT_FALSE (first.isFrozen (fe::Track::anyFreeze));
    EXPECT_EQ (chainOf (first), "4bandEq, volume");
}

TEST_F (FreezePointPanelTest, APointOnATrackThatFeedsAnotherLeavesItUnfrozen)
{
    openEditWith (toneTrack (1, "track 2") + trackXml (2, {}));
    auto& feeder = *track (1);

    pressFreeze ({ freezePointOf (feeder) });

    EXPECT_FALSE (feeder.isFrozen (fe::Track::anyFreeze));
    EXPECT_EQ (chainOf (feeder), "4bandEq, freezePoint, volume");
    EXPECT_EQ (buttonText (*freezePointOf (feeder)), TRANS ("Freeze Track"));
    EXPECT_TRUE (bubbles().joinIntoString (" ").contains ("can't themselves be frozen")) << bubbles().joinIntoString ("; ");
}

} // namespace fervaline_test

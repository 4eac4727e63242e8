#include "fervaline_engine/model/clips/fervaline_WaveClipTestSupport.h"
#include "ui/edit/MasterVolumeHolderSelectableClass.h"

#include <fervaline_engine/model/automation/fervaline_AutomationCurve.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_Renderer.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;
using Tool = MasterVolumeHolderSelectableClass;

namespace
{
    /** The gain of a fader position: 10^((20 ln p + 6) / 20). */
    double gainOf (float position)      { return std::pow (10.0, (20.0 * std::log ((double) position) + 6.0) / 20.0); }

    const float sinePeak = juce::Decibels::decibelsToGain (-12.0f);
}

class NormaliseToolTest  : public WaveClipEditTest
{
protected:
    /** An Edit playing a 2-second sine at -12 dBFS (sox). */
    void openSineEdit()
    {
        auto sine = makeItem ("sine", { "synth", "2", "sine", "440", "gain", "-12" });
        ASSERT_NE (open ("<TRACK name=\"t\" mediaId=\"1234/1\">" + clipOf (sine, "start=\"0\" length=\"2\"") + "</TRACK>"), nullptr);
    }

    fe::AutomatableParameter& volume() const    { return *edit->getMasterVolumeFilter()->getVolumeParameter(); }
    float position() const                      { return volume().getCurrentValue(); }

    void run()      { Tool::runNormaliseTool (*edit, edit->getViewState()); }
};

TEST_F (NormaliseToolTest, ThePeakOfASineReachesZeroDbButTheMasterStopsAtGainTwo)
{
    openSineEdit();
    const auto before = position();

    // The control: an RMS target of -12 dB needs a gain of about 1.5 (a sine's RMS is about its
    // peak over root 2), below the limit and taken as it is, less the 0.995 margin. The level
    // is the render's own RMS of the whole Edit at 16-sample blocks (no device is open).
    juce::BigInteger allTracks;
    allTracks.setRange (0, collectAllTracks (*edit).size(), true);
    const auto rms = fe::Renderer::getMagnitude ("level", *edit, { 0.0, edit->getLength() }, allTracks, true, 16);
    const auto sineRms = gainOf (before) * sinePeak / std::sqrt (2.0);     // through the master as it is
    ASSERT_NEAR (rms, sineRms, 0.15 * sineRms);

    services.addAnswer (Tool::rmsOfEdit);
    services.addTextAnswer ("-12 dB");
    run();
    EXPECT_NEAR (gainOf (position()), 0.995 * gainOf (before) * juce::Decibels::decibelsToGain (-12.0) / rms, 0.005);
    EXPECT_NE (position(), before);

    // The peak to 0 dB wants about 4: the master goes to gain 2, the top of its fader. The
    // render runs as a job with its progress shown (the message thread keeps dispatching).
    volume().applyNewValue (before, false);
    services.clearShownItems();
    services.addAnswer (Tool::peakOfEdit);
    run();
    const auto shown = services.getShownItems();
    EXPECT_TRUE (std::any_of (shown.begin(), shown.end(), [] (auto& item) { return item.kind == "progress" && item.text == "Analysing edit..."; }));
    EXPECT_EQ (position(), 1.0f);
    EXPECT_NEAR (gainOf (position()), 2.0, 0.01);
}

TEST_F (NormaliseToolTest, AnAutomationCurveIsScaledPointByPointAndKeepsItsPoints)
{
    openSineEdit();
    auto& curve = volume().getCurve();
    curve.addPoint (0.5, 0.5f, 0.0f);
    curve.addPoint (1.5, 0.3f, 0.0f);
    ASSERT_EQ (curve.getNumPoints(), 2);

    // A level of 0.5 to 0 dB: every point's gain doubles, at its own time.
    ASSERT_TRUE (Tool::applyNormalisation (*edit, 0.5f, 0.0f));
    ASSERT_EQ (curve.getNumPoints(), 2);
    EXPECT_EQ (curve.getPointTime (0), 0.5);
    EXPECT_EQ (curve.getPointTime (1), 1.5);
    EXPECT_NEAR (gainOf (curve.getPointValue (0)), 2.0 * gainOf (0.5f), 1.0e-4);
    EXPECT_NEAR (gainOf (curve.getPointValue (1)), 2.0 * gainOf (0.3f), 1.0e-4);

    // One point is no curve: it is cleared and the volume set.
    curve.clear();
    curve.addPoint (0.5, 0.5f, 0.0f);
    ASSERT_TRUE (Tool::applyNormalisation (*edit, 0.5f, 0.0f));
    EXPECT_EQ (curve.getNumPoints(), 0);
}

TEST_F (NormaliseToolTest, SilenceAndRefusedTargetsChangeNothing)
{
    open ("<TRACK name=\"t\" mediaId=\"1234/1\"/>");
    ASSERT_NE (edit, nullptr);
    const auto before = position();

    // A silent Edit: the render reports its floor, which is no level.
    services.addAnswer (Tool::peakOfEdit);
    run();
    EXPECT_EQ (position(), before);
    EXPECT_FALSE (Tool::applyNormalisation (*edit, 0.0f, 0.0f));
    EXPECT_TRUE (Tool::applyNormalisation (*edit, 0.01f, -12.0f));     // the control: a real level moves it
    volume().applyNewValue (before, false);

    struct Case { const char* text; bool accepted; float target; };
    const Case cases[] = { { "13", false, 0 }, { "-51", false, 0 }, { "12", true, 12.0f }, { "-50", true, -50.0f },
                           { "-12 dB", true, -12.0f }, { "about -6dB!", true, -6.0f }, { "x", true, 0.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        services.clearShownItems();
        auto target = Tool::parseRmsTarget (c.text);
        EXPECT_EQ (target.has_value(), c.accepted);

        if (c.accepted)
            EXPECT_EQ (*target, c.target);

        const auto shown = services.getShownItems();
        EXPECT_EQ (! shown.empty() && shown.back().title == "Error", ! c.accepted);
    }

    // Through the tool: an out-of-range answer, a cancelled box, a dismissed menu.
    services.addAnswer (Tool::rmsOfEdit);
    services.addTextAnswer ("13");
    run();
    services.addAnswer (Tool::rmsOfEdit);
    run();
    services.addAnswer (0);
    run();
    EXPECT_EQ (position(), before);
}

TEST (NormaliseMenuTest, TheMarkedRegionEntriesNeedMoreThanAHundredthOfASecond)
{
    struct Case { double length; bool enabled; };

    for (auto c : { Case { 0.0, false }, Case { 0.01, false }, Case { 0.0101, true }, Case { 5.0, true } })
    {
        SCOPED_TRACE (c.length);
        auto menu = Tool::createNormaliseMenu (c.length);
        ASSERT_EQ (menu.getNumItems(), 4);

        for (auto& item : menu.getItems())
        {
            const bool region = (item.itemID & 2) != 0;
            EXPECT_EQ (item.isEnabled, region ? c.enabled : true) << item.text;
        }
    }
}

} // namespace fervaline_test

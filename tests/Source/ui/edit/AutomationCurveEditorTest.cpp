#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../PixelProbe.h"
#include "ui/edit/AutomationCurveEditor.h"

#include <fervaline_engine/model/automation/fervaline_AutomationCurve.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>

using namespace fervaline_engine;
using fervaline_test::MouseDriver;

//==============================================================================
/** Track "a"'s lane with its volume as the automation parameter, the view on 0 .. 10 s. */
class AutomationCurveEditorTest  : public fervaline_test::EditWindowTest
{
protected:
    AutomationCurveEditor& openLane()
    {
        open ("<EDIT>" + track ("a", "<FILTER type=\"volume\"/>", "height=\"101\"") + "</EDIT>");

        for (auto* t : collectAllTracks (*edit))
            if (t->getName() == "a")
                audio = dynamic_cast<AudioTrack*> (t);

        EXPECT_NE (audio, nullptr);
        volume = audio->getVolumeAndPanFilter()->getVolumeParameter();
        audio->setCurrentAutomationParameter (volume);
        update();
        lane = &stack().findTrackComponentFor (audio)->getLane();
        auto* editor = dynamic_cast<AutomationCurveEditor*> (lane->getCurveEditor());
        edit->getUndoManager().clearUndoHistory();
        return *editor;
    }

    AudioTrack* audio = nullptr;
    AutomatableParameter* volume = nullptr;
    TrackItemHolder* lane = nullptr;
};

TEST_F (AutomationCurveEditorTest, TheLaneShowsTheTracksParameterAndADraggedPointIsOneUndoStep)
{
    auto& e = openLane();
    ASSERT_EQ (e.getParameter(), volume);
    EXPECT_EQ (e.getBounds(), lane->getLocalBounds());
    EXPECT_EQ (e.valueMin, volume->valueRange.getStart());
    EXPECT_EQ (e.getCurveName(), volume->getFullPathName());
    EXPECT_EQ (e.viewStartTime, view().viewLeft.get());
    EXPECT_EQ (e.viewEndTime, view().viewRight.get());
    auto& curve = volume->getCurve();
    const auto flatY = juce::roundToInt (e.valueToY (curve.getValueAt (0.0)));

    // A double-click on the flat line adds a point there; a drag of it is one step.
    const juce::Point<float> at ((float) e.timeToX (4.0), (float) flatY);
    MouseDriver mouse (e, &services);
    mouse.move (at);
    mouse.click (at, {}, 1);
    mouse.click (at, {}, 2);
    ASSERT_EQ (curve.getNumPoints(), 1);
    const auto valueBefore = curve.getPointValue (0);
    EXPECT_EQ (curve.getPointCurve (0), 0.0f);
    edit->getUndoManager().clearUndoHistory();

    mouse.move (at);
    mouse.dragFromTo (at, at.translated (80.0f, -30.0f), 8);
    EXPECT_GT (curve.getPointTime (0), 4.5);
    EXPECT_GT (curve.getPointValue (0), valueBefore);

    ASSERT_TRUE (edit->getUndoManager().undo());
    EXPECT_NEAR (curve.getPointTime (0), 4.0, 0.02);
    EXPECT_EQ (curve.getPointValue (0), valueBefore);
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (AutomationCurveEditorTest, WithoutAParameterNothingPaintsAndClicksPassThrough)
{
    auto& e = openLane();
    const auto y = juce::roundToInt (e.valueToY (volume->getCurve().getValueAt (0.0)));
    EXPECT_TRUE (e.hitTest (300, y));
    EXPECT_FALSE (fervaline_test::PixelProbe::ofComponent (e).isUntouchedAt (300, y));

    audio->setCurrentAutomationParameter (nullptr);
    update();
    EXPECT_EQ (e.getParameter(), nullptr);
    EXPECT_FALSE (e.hasCurve());
    EXPECT_FALSE (e.hitTest (300, y));

    auto probe = fervaline_test::PixelProbe::ofComponent (e);

    for (int x : { 10, 300, 500 })
        EXPECT_TRUE (probe.isUntouchedAt (x, y));
}

TEST (AutomationCurveEditorNames, WaveNamesRunInTheLFOsOrder)
{
    const auto names = AutomationCurveEditor::getLFOShapeNames();
    ASSERT_EQ (names.size(), 9);
    EXPECT_EQ (names[0], "Sine");
    EXPECT_EQ (names[4], "Square");
    EXPECT_EQ (names[8], "8 Steps Down");
}

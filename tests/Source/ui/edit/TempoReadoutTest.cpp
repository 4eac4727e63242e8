#include "TransportTestFixture.h"
#include "../support/MouseDriver.h"
#include "ui/edit/TempoReadout.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSequence.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSetting.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>
#include <fervaline_engine/model/tempo/fervaline_TimeSigSetting.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    // 100 bpm in 3/4 with the key of D from the start; 150 bpm in 6/8 from beat 8 (4.8 s).
    const char* const tempoEdit =
        "<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"100\" curve=\"1\"/><TIMESIG startBeat=\"0\" numerator=\"3\" denominator=\"4\"/>"
        "<TEMPO startBeat=\"8\" bpm=\"150\" curve=\"1\"/><TIMESIG startBeat=\"8\" numerator=\"6\" denominator=\"8\"/></TEMPOSEQUENCE>"
        "<PITCHSEQUENCE><PITCH start=\"0\" pitch=\"62\"/></PITCHSEQUENCE></EDIT>";
}

class TempoReadoutTest  : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        openEditFromXml (tempoEdit);
        services.setActiveEdit (edit.get());
        owner.selection.setEditViewState (&view(), edit.get());
    }

    void TearDown() override
    {
        owner.removeAllChildren();
        TransportTest::TearDown();
    }

    void moveCursor (double t)      { view().cursorPosition = t; }

    SelectionOwner owner;
};

TEST_F (TempoReadoutTest, ShowsTheSettingsAtTheCursorAndTheFirstSectionBeforeIt)
{
    TempoReadout readout (view());
    EXPECT_EQ (readout.getLabel(), "BPM");
    EXPECT_EQ (readout.getTempoText(), "100.00");
    EXPECT_EQ (readout.getTimeSigText(), "3/4");
    EXPECT_EQ (readout.getKeyText(), edit->getPitchSequence().getPitchAt (0.0)->getName());
    EXPECT_TRUE (readout.getKeyText().isNotEmpty());

    struct Case { double cursor; const char* tempo; const char* timeSig; };
    const Case cases[] = { { 10.0, "150.00", "6/8" }, { 4.7, "100.00", "3/4" }, { -3.0, "100.00", "3/4" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.cursor);
        moveCursor (c.cursor);
        ASSERT_TRUE (pumpUntil ([&] { return readout.getTempoText() == c.tempo; }));
        EXPECT_EQ (readout.getTimeSigText(), c.timeSig);
    }

    // Texts that stay the same are not stored again (and the readout does not repaint).
    EXPECT_FALSE (readout.updateTexts());
}

TEST_F (TempoReadoutTest, AContinuousCursorMoveUpdatesTheTextsDuringTheMoveNotAfterIt)
{
    TempoReadout readout (view());

    // The cursor moves every 10 ms for 400 ms inside the second section. The first change starts
    // the 50-ms timer and later ones leave it alone, so the texts change while the move goes on;
    // a timer restarted by every move would wait for the end of the move.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    double changedAfter = -1.0;

    for (int i = 0; juce::Time::getMillisecondCounterHiRes() - start < 400.0; ++i)
    {
        moveCursor (10.0 + 0.01 * i);
        pumpFor (10);   // the move's own pace

        if (changedAfter < 0.0 && readout.getTempoText() == "150.00")
            changedAfter = juce::Time::getMillisecondCounterHiRes() - start;
    }

    EXPECT_GE (changedAfter, 0.0) << "the texts never changed during the move";
    EXPECT_LT (changedAfter, 300.0);
    EXPECT_EQ (readout.getTimeSigText(), "6/8");

    // Before the move's first change arrives, nothing is pending.
    TempoReadout still (view());
    EXPECT_FALSE (still.isUpdatePending());
}

TEST_F (TempoReadoutTest, AClickSelectsTheSettingOfItsQuarter)
{
    moveCursor (1.0);
    auto& tempo = edit->getTempoSequence();
    fe::Selectable* const tempoSetting = tempo.getTempoAt (1.0);
    fe::Selectable* const timeSig = tempo.getTimeSigAt (1.0);
    fe::Selectable* const key = edit->getPitchSequence().getPitchAt (1.0);

    // The zones follow x alone: in the bar form too, whose tempo spans the top. 70 pixels: a
    // quarter is 17.
    TransportBarTempoReadout bar (view());
    TempoReadout panel (view());
    owner.addChildComponent (bar);
    owner.addChildComponent (panel);
    bar.setBounds (0, 0, 70, 40);
    panel.setBounds (0, 0, 70, 40);

    struct Case { float x, y; fe::Selectable* expected; };
    const Case cases[] = { { 60.0f, 5.0f, key }, { 52.0f, 30.0f, key }, { 40.0f, 5.0f, timeSig }, { 35.0f, 30.0f, timeSig },
                           { 34.0f, 5.0f, tempoSetting }, { 3.0f, 30.0f, tempoSetting } };

    for (auto* readout : { (TempoReadout*) &bar, &panel })
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (readout == &bar ? "bar " : "panel ") + juce::String (c.x) + ", " + juce::String (c.y));
            owner.selection.deselectAll();
            MouseDriver (*readout).click ({ c.x, c.y });
            ASSERT_EQ (owner.selection.getNumObjectsSelected(), 1);
            EXPECT_EQ (owner.selection.getSelectedObject (0), c.expected);
        }

    // The bar's areas: the tempo on top, the signature and key below it.
    EXPECT_EQ (bar.getTempoArea(), juce::Rectangle<int> (0, 0, 70, 20));
    EXPECT_EQ (bar.getTimeSigArea(), juce::Rectangle<int> (0, 20, 35, 20));
    EXPECT_EQ (bar.getKeyArea(), juce::Rectangle<int> (35, 20, 35, 20));
    EXPECT_EQ (bar.getFont().getHeight(), 15.0f);
    EXPECT_EQ (panel.getTimeSigArea(), juce::Rectangle<int> (42, 0, 14, 40));
}

} // namespace fervaline_test

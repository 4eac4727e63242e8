/*
 * Plays an Edit on a fake audio card, feeds timed parameter moves through it and checks the
 * automation curve the record manager leaves behind. A move places the transport first and then
 * applies a live value, so the recorded point carries the transport's time. Ending a pass takes
 * two steps, stopping the transport and then calling the manager's change callback, and only then
 * do the tests read the curve. Most expectations sample the curve between its points, so they
 * cover interpolation and the way back to the old curve as well as the points themselves.
 */
#include "../fervaline_EditTestSupport.h"
#include "support/fervaline_RecordingControlSurface.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/model/automation/fervaline_AutomationRecordManager.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "../../playback/fervaline_TransportTestSupport.h"
#include "fervaline_engine/utilities/fervaline_Identifiers.h"

namespace fervaline_test
{

/** A playable Edit whose master volume (0..1) holds 0.1 from 0 to 10 s, writing switched on,
    with the transport's change notices given by hand. */
class AutomationRecording  : public EditTest
{
protected:
    // Declared before the Edit because members are destroyed in reverse order, so the card
    // outlives the transport that plays on it.
    ScopedFakeAudioCard card;   // the transport plays only with an audio device
    std::unique_ptr<fervaline_engine::Edit> edit;
    // This and the manager belong to the Edit; startPass() fetches both again, and copies kept
    // from before it would dangle.
    fervaline_engine::AutomatableParameter* volume = nullptr;
    fervaline_engine::AutomationRecordManager* manager = nullptr;
    // Serves only as the source argument of the direct callback calls; no listener is registered
    // with it here.
    juce::ChangeBroadcaster transportNotices;

    void SetUp() override
    {
        EditTest::SetUp();
        startPass();
    }

    /** A fresh Edit, writing and playing. */
    void startPass()
    {
        // With simplifying off, every recorded change can be looked up by its time. A test that
        // wants it on must set it after startPass().
        fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::simplifyAfterRecording, false);
        // Assignment alone would keep the old Edit alive, possibly still playing, until the new
        // one had opened.
        edit.reset();
        edit = openEdit ("<EDIT/>", projectNumber, 0);
        volume = edit->getMasterVolumeFilter()->getVolumeParameter();
        volume->getCurve().addPoint (0.0, 0.1f, 0.0f);
        volume->getCurve().addPoint (10.0, 0.1f, 0.0f);

        manager = &edit->getAutomationRecordManager();
        // A new Edit takes its glide length from the user setting, so it is fixed here to keep the
        // expected values independent of that setting.
        manager->setGlideLength (0.0);
        manager->setWritingAutomation (true);
        transport().play (false);
        // The manager reacts to the start only in this callback, which also drops existing
        // records, so it has to come before the first move.
        manager->changeListenerCallback (&transportNotices);
    }

    fervaline_engine::TransportControl& transport()     { return edit->getTransport(); }

    /** A live move at a transport time. */
    void moveAt (double time, float value)
    {
        transport().setPosition (time);
        volume->applyNewValue (value, false);
    }

    // The position set here is where the pass ends: the last recorded value is held up to it, and
    // any glide back starts from it.
    void stopAt (double time)
    {
        transport().setPosition (time);
        transport().stop (false, false, false, false);
        manager->changeListenerCallback (&transportNotices);
    }

    /** The last point at the time (a merge may put the old value first), or -1. */
    int indexOfPointAt (double time) const
    {
        // Searching from the end finds the new value where two points share a time. The tolerance
        // is a thousandth of a microsecond, so a point placed one microsecond early is never
        // mistaken for the one at the full time.
        auto& c = volume->getCurve();

        for (int i = c.getNumPoints(); --i >= 0;)
            if (std::abs (c.getPointTime (i) - time) < 1.0e-9)
                return i;

        return -1;
    }

    juce::String describeCurve() const
    {
        juce::String s;
        auto& c = volume->getCurve();

        for (int i = 0; i < c.getNumPoints(); ++i)
            s << "(" << c.getPointTime (i) << ", " << c.getPointValue (i) << ") ";

        return s;
    }

    float valueAt (double t) const     { return volume->getCurve().getValueAt (t); }
};

TEST_F (AutomationRecording, AJumpOfMoreThan21PercentStartsWithAStepAMicrosecondEarly)
{
    struct Case { float move; bool expectStep; };

    // From the old 0.1, a move to 0.9 jumps by 0.8 of the 0..1 range, above the 0.21 limit, while
    // 0.25 jumps by only 0.15. The value at 0.5 s must stay 0.1 in both cases, with or without the
    // early point.
    for (auto c : { Case { 0.9f, true }, Case { 0.25f, false } })
    {
        SCOPED_TRACE (c.move);
        startPass();

        moveAt (1.0, c.move);
        EXPECT_TRUE (manager->isRecordingAutomation());
        stopAt (3.0);

        EXPECT_FALSE (manager->isRecordingAutomation());
        EXPECT_FALSE (volume->isRecording);

        auto early = indexOfPointAt (1.0 - 0.000001);
        ASSERT_EQ (early >= 0, c.expectStep);

        if (c.expectStep)
            EXPECT_FLOAT_EQ (volume->getCurve().getPointValue (early), 0.1f);

        auto at = indexOfPointAt (1.0);
        ASSERT_GE (at, 0);
        EXPECT_FLOAT_EQ (volume->getCurve().getPointValue (at), c.move);
        EXPECT_FLOAT_EQ (valueAt (2.0), c.move);
        EXPECT_FLOAT_EQ (valueAt (0.5), 0.1f);
    }
}

TEST_F (AutomationRecording, GlideLengthZeroStepsBackAndAPositiveOneRamps)
{
    // A glide also blends the pass's first half second in from the old curve.
    struct Case { double glide; float expectedAt2_9, expectedAt3_25; };

    // With a 0.5 s glide, 2.9 s lies on a straight line from 0.1 at 1 s to 0.9 at 3 s: 0.1 + 0.8 *
    // 0.95 = 0.86. The repeated 0.9 at 2 s puts no bend in it. The way back runs from 3 s to 3.5
    // s, so 3.25 s is halfway between 0.9 and 0.1, which is 0.5.
    for (auto c : { Case { 0.0, 0.9f, 0.1f }, Case { 0.5, 0.86f, 0.5f } })
    {
        SCOPED_TRACE (c.glide);
        startPass();
        manager->setGlideLength (c.glide);

        moveAt (1.0, 0.9f);
        moveAt (2.0, 0.9f);
        stopAt (3.0);

        SCOPED_TRACE (describeCurve());
        EXPECT_NEAR (valueAt (2.9), c.expectedAt2_9, 1.0e-4f);
        EXPECT_NEAR (valueAt (3.25), c.expectedAt3_25, 0.01f);
        EXPECT_FLOAT_EQ (valueAt (4.0), 0.1f);
        EXPECT_FLOAT_EQ (valueAt (9.0), 0.1f);
    }
}

TEST_F (AutomationRecording, PunchOutToEndRunsToTheLastPointPlusASecondAndStaysOpen)
{
    moveAt (4.0, 0.9f);
    transport().setPosition (5.0);
    // This applies the pass without a stop or a callback. The pass ends at 10 + 1 = 11 s, yet 20 s
    // still reads 0.9 because a curve holds its last value beyond its last point.
    manager->punchOut (true);

    EXPECT_FALSE (manager->isRecordingAutomation());
    SCOPED_TRACE (describeCurve());
    EXPECT_FLOAT_EQ (valueAt (3.0), 0.1f);
    EXPECT_FLOAT_EQ (valueAt (10.5), 0.9f);
    EXPECT_FLOAT_EQ (valueAt (20.0), 0.9f);
    // The old point at 10 s lies inside the pass: nothing brings the old curve back.
    EXPECT_EQ (volume->getCurve().countPointsInRange (4.5, 30.0), 0);
}

TEST_F (AutomationRecording, ALoopedPassGivesOneSectionPerPass)
{
    moveAt (5.0, 0.9f);
    moveAt (6.0, 0.8f);
    // Going back from 6 s to 1 s closes one section and opens another. Treated as one section, the
    // pass would cover 1 s to 6 s and overwrite the old 0.1 at 3.5 s.
    moveAt (1.0, 0.3f);     // the transport looped back
    moveAt (2.0, 0.35f);
    stopAt (2.5);
    SCOPED_TRACE (describeCurve());

    EXPECT_NEAR (valueAt (5.5), 0.85f, 1.0e-4f);
    EXPECT_NEAR (valueAt (1.5), 0.325f, 1.0e-4f);
    EXPECT_FLOAT_EQ (valueAt (3.5), 0.1f);      // between the passes the old curve stays
    EXPECT_FLOAT_EQ (valueAt (8.0), 0.1f);
}

TEST_F (AutomationRecording, AParameterWithoutACurveGlidesBackToItsValueFromBeforeThePass)
{
    // Pan has no points to return to, so the value it held before the first change, 0, must be
    // remembered and used on both sides of the pass.
    auto* pan = edit->getMasterVolumeFilter()->getPanParameter();
    ASSERT_EQ (pan->getCurve().getNumPoints(), 0);
    ASSERT_EQ (pan->getCurrentValue(), 0.0f);

    transport().setPosition (1.0);
    pan->applyNewValue (0.5f, false);
    transport().setPosition (1.5);
    pan->applyNewValue (0.6f, false);
    stopAt (2.0);

    auto& curve = pan->getCurve();
    EXPECT_FLOAT_EQ (curve.getValueAt (0.5), 0.0f);
    EXPECT_NEAR (curve.getValueAt (1.25), 0.55f, 1.0e-4f);
    EXPECT_FLOAT_EQ (curve.getValueAt (1.9), 0.6f);
    EXPECT_FLOAT_EQ (curve.getValueAt (3.0), 0.0f);
}

TEST_F (AutomationRecording, SimplifyingAfterRecordingIsASetting)
{
    struct Case { bool simplify; bool expectEveryChange; };

    for (auto c : { Case { false, true }, Case { true, false } })
    {
        SCOPED_TRACE (c.simplify);
        startPass();
        fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::simplifyAfterRecording, c.simplify);

        // The values alternate between 0.5 and 0.501, so each move is a real change, yet small
        // enough for simplifying to remove.
        for (int i = 0; i < 10; ++i)
            moveAt (1.0 + i * 0.1, 0.5f + (i % 2) * 0.001f);

        stopAt (3.0);

        int kept = 0;

        for (int i = 0; i < 10; ++i)
            if (indexOfPointAt (1.0 + i * 0.1) >= 0)
                ++kept;

        // The simplifying case only asks that at least one point is gone, not how many.
        EXPECT_EQ (kept == 10, c.expectEveryChange) << kept;
    }
}

TEST_F (AutomationRecording, TogglingWriteAppliesThePassAndSwitchesWritingOff)
{
    ScopedRecordingSurface surface (*fervaline_engine::ExternalControllerManager::getInstance());
    // Takes the last character of all recorded calls joined together, which is the on/off flag
    // ending the latest call.
    auto lastMode = [&] (const char* operation) { return surface->callsTo (operation).joinIntoString (",").getLastCharacters (1); };

    moveAt (1.0, 0.9f);
    transport().setPosition (2.0);
    manager->toggleWriteAutomation();

    EXPECT_FALSE (manager->isWritingAutomation());
    EXPECT_FALSE (manager->isRecordingAutomation());
    EXPECT_FLOAT_EQ (valueAt (1.5), 0.9f);
    EXPECT_EQ (lastMode ("automationWriteModeChanged"), "0");
    EXPECT_EQ (lastMode ("automationReadModeChanged"), "1");

    // Not writing, a move while playing is no recording.
    moveAt (2.5, 0.7f);
    EXPECT_FALSE (manager->isRecordingAutomation());

    manager->toggleWriteAutomation();
    EXPECT_EQ (lastMode ("automationWriteModeChanged"), "1");
    manager->setReadingAutomation (false);
    EXPECT_EQ (lastMode ("automationReadModeChanged"), "0");
    EXPECT_FALSE (edit->getAutomationRecordManager().isReadingAutomation());

    // What playback reads follows the property however it changes (undo, a pasted view state).
    auto viewState = edit->state.getChildWithName (fervaline_engine::IDs::VIEWSTATE);
    // A ValueTree is a shared handle, so this writes to the Edit's own state, past the manager's
    // setter. Each of the three writes reverses the expected answer, so a stale cached value would
    // fail.
    viewState.setProperty (fervaline_engine::IDs::automationRead, true, nullptr);
    EXPECT_TRUE (manager->isReadingAutomation());
    viewState.setProperty (fervaline_engine::IDs::automationRead, false, nullptr);
    EXPECT_FALSE (manager->isReadingAutomation());
    viewState.removeProperty (fervaline_engine::IDs::automationRead, nullptr);
    EXPECT_TRUE (manager->isReadingAutomation()) << "the default is on";
}

TEST_F (AutomationRecording, BadInputChangesNothing)
{
    // A change for a parameter without a record, and an empty pass.
    auto* pan = edit->getMasterVolumeFilter()->getPanParameter();
    // Pan never had a first change posted, so this one has no record to join. Volume then gets a
    // record with a starting value but no changes, and applying it must leave the point count as
    // it was.
    manager->postAutomationChange (*pan, 0.5f, 1.0);
    manager->postFirstAutomationChange (*volume, 0.1f);
    auto before = volume->getCurve().getNumPoints();
    stopAt (3.0);

    EXPECT_EQ (pan->getCurve().getNumPoints(), 0);
    EXPECT_EQ (volume->getCurve().getNumPoints(), before);
    EXPECT_FALSE (manager->isRecordingAutomation());

    // A negative or non-number glide is 0.
    manager->setGlideLength (-2.0);
    EXPECT_EQ (manager->getGlideLength(), 0.0);
    // The setting is read when an Edit opens, so each value needs a new one.
    fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::glideLength, -3.0);
    auto other = openEdit ("<EDIT/>", projectNumber, 0);
    EXPECT_EQ (other->getAutomationRecordManager().getGlideLength(), 0.0);
    fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::glideLength, 0.25);
    auto third = openEdit ("<EDIT/>", projectNumber, 0);
    EXPECT_EQ (third->getAutomationRecordManager().getGlideLength(), 0.25);
}

TEST_F (AutomationRecording, StartingTheTransportDropsStrayRecords)
{
    transport().stop (false, false, false, false);
    manager->changeListenerCallback (&transportNotices);

    // Plants a record and its flag by hand while stopped, a state that no live move led to.
    // Starting must clear both, or the next pass would begin with leftovers.
    manager->postFirstAutomationChange (*volume, 0.1f);
    volume->isRecording = true;
    transport().play (false);
    manager->changeListenerCallback (&transportNotices);

    EXPECT_FALSE (manager->isRecordingAutomation());
    EXPECT_FALSE (volume->isRecording);
}

} // namespace fervaline_test

#include "../../Source/ui/support/MouseDriver.h"
#include "support/fervaline_TestSupport.h"

#include <effects/framework/fervaline_HostPosition.h>
#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/processors/fervaline_StereoDelayAudioProcessorEditor.h>
#include <effects/processors/fervaline_TapeDelayAudioProcessorEditor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    using R = juce::Rectangle<int>;

    template <typename Processor, typename Editor>
    struct OpenedDelay
    {
        OpenedDelay()    { editor.reset (dynamic_cast<Editor*> (processor.createEditorIfNeeded())); }
        ~OpenedDelay()   { processor.editorBeingDeleted (editor.get()); }

        Processor processor;
        std::unique_ptr<Editor> editor;
    };

    float delayPlain (FervalineAudioProcessor& p, const char* id)
    {
        return p.getParameterState().getRawParameterValue (id)->load();
    }

    void setDelayPlain (FervalineAudioProcessor& p, const char* id, float v)
    {
        ParameterBinding (p.getParameterState(), id).setValue (v);
        deliverPendingMessages();
    }

    juce::AudioPlayHead::CurrentPositionInfo at (double bpm, int numerator = 4)
    {
        auto info = HostPosition::makeDefault();
        info.bpm = bpm;
        info.timeSigNumerator = numerator;
        return info;
    }

    /** A Stereo Delay's left delay knob working at a tempo the test sets. */
    struct SyncedKnob
    {
        SyncedKnob()
        {
            knob = std::make_unique<DelayKnobComponent> (processor, 5, 6, 7, 2, [this] { return position; });
            knob->setBounds (0, 0, 200, 200);
        }

        juce::AudioPlayHead::CurrentPositionInfo position = at (120.0);
        StereoDelayAudioProcessor processor;
        std::unique_ptr<DelayKnobComponent> knob;
    };

    /** Counts the change gestures a host sees, by parameter index. */
    struct GestureCounter  : public juce::AudioProcessorListener
    {
        std::map<int, int> begun, ended;
        int changesOutsideAGesture = 0;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override
        {
            changesOutsideAGesture += begun[i] == ended[i] ? 1 : 0;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override    { ++begun[i]; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override      { ++ended[i]; }
    };

    /** An effect whose delay parameter is skewed: 0 mix, 1 sync, 2 note, 3 offset, 4 delay. */
    class SkewedDelayEffect  : public FervalineAudioProcessor
    {
    public:
        SkewedDelayEffect()  : FervalineAudioProcessor (ProcessorInfo::forSuiteEffect ("Skewed Delay", 2, 2, "SkwD"))
        {
            addParameter ("Mix", "", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f);
            addParameter ("Sync", "", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f);
            addParameter ("Note", "", 0.0f, 3.0f, 1.0f, 1.0f, 1.0f);
            addParameter ("Offset", "", 0.5f, 2.0f, 0.0f, 1.0f, 1.0f);
            addParameter ("Delay", "ms", 0.0f, 5000.0f, 0.0f, 0.3f, 500.0f);
            getParameterState().state = createProgramTree();
            addProgram ("Default", 1, getDefaultParameterValues());
            setCurrentProgram (0);
        }

        juce::StringRef getParameterIDText (int index) const override
        {
            static const char* const ids[] = { "mix", "sync", "note", "offset", "delay" };
            return juce::isPositiveAndBelow (index, 5) ? ids[index] : "";
        }

        void processEffectBlock (EffectBlock&) override {}
        bool hasEditor() const override                         { return false; }
        juce::AudioProcessorEditor* createEditor() override     { return nullptr; }
    };
}

struct DelayEditors  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (DelayEditors, TheSyncedKnobPicksTheNearestNoteAndItsOffset)
{
    SyncedKnob k;
    ASSERT_TRUE (k.knob->isSynced());     // the default program syncs

    const auto range = DelayKnobComponent::getSyncedRange (at (120.0));
    EXPECT_FLOAT_EQ (range.getStart(), 0.0625f);
    EXPECT_FLOAT_EQ (range.getEnd(), 2.0f);
    EXPECT_FLOAT_EQ (DelayKnobComponent::getSyncedRange (at (40.0)).getEnd(), 5.0f);   // a 6 s bar

    struct Case { double bpm; double knob; float note, offset; };
    const Case cases[] = {
        { 120.0, 0.5, 0.0f, 1.03125f },     // 1.03125 s: the half note a little long
        { 120.0, 0.0, 3.0f, 0.5f },         // lo: a sixteenth at half length
        { 120.0, 1.0, 0.0f, 2.0f },         // hi: a half at double length
        { 1000.0, 0.5, 0.0f, 1.03125f },    // the same proportions at any tempo
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " bpm, knob " + juce::String (c.knob));
        k.position = at (c.bpm);
        k.knob->knob.setValue (c.knob, juce::sendNotificationSync);
        deliverPendingMessages();
        EXPECT_EQ (delayPlain (k.processor, "ldelaynote"), c.note);
        EXPECT_NEAR (delayPlain (k.processor, "ldelayoffset"), c.offset, 1.0e-5f);
    }

    // Two notes equally near: the longer (lower index) wins.
    EXPECT_EQ (DelayKnobComponent::chooseNearestNote ({ 4.0f, 0.75f, 1.25f, 8.0f }), 1);
    EXPECT_EQ (DelayKnobComponent::chooseNearestNote ({ 4.0f, 3.0f, 1.25f, 0.75f }), 2);
}

TEST_F (DelayEditors, ASyncedTimePastFiveSecondsShowsFiveSecondsWithTheKnobAtItsEnd)
{
    SyncedKnob k;
    k.position = at (40.0);     // B = 6 s
    setDelayPlain (k.processor, "ldelaynote", 0.0f);
    setDelayPlain (k.processor, "ldelayoffset", 2.0f);
    EXPECT_EQ (k.knob->timeLabel.getText(), "5000.0 ms");
    EXPECT_DOUBLE_EQ (k.knob->knob.getValue(), 1.0);

    // Control: at 120 bpm the same settings are 2 s, short of the end.
    k.position = at (120.0);
    setDelayPlain (k.processor, "ldelayoffset", 1.0f);
    EXPECT_EQ (k.knob->timeLabel.getText(), "1000.0 ms");
    EXPECT_LT (k.knob->knob.getValue(), 1.0);
}

TEST_F (DelayEditors, NoteButtonsAndBoxesSetTheirParameters)
{
    SyncedKnob k;
    setDelayPlain (k.processor, "ldelaynote", 2.0f);
    setDelayPlain (k.processor, "ldelayoffset", 1.5f);

    // The same note again still puts the offset back to 1.
    k.knob->eighthButton.triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (delayPlain (k.processor, "ldelaynote"), 2.0f);
    EXPECT_EQ (delayPlain (k.processor, "ldelayoffset"), 1.0f);

    k.knob->halfButton.triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (delayPlain (k.processor, "ldelaynote"), 0.0f);

    k.knob->noteBox.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (delayPlain (k.processor, "ldelaynote"), 3.0f);

    k.knob->sourceBox.setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (delayPlain (k.processor, "lsource"), 4.0f);
    k.knob->sourceBox.setSelectedId (0, juce::sendNotificationSync);   // nothing selected: the range's start
    EXPECT_EQ (delayPlain (k.processor, "lsource"), 0.0f);

    // The knob follows the parameters: note and offset shown, the ms read-out hidden.
    setDelayPlain (k.processor, "lsource", 2.0f);
    EXPECT_EQ (k.knob->sourceBox.getSelectedItemIndex(), 2);
    EXPECT_TRUE (k.knob->quarterButton.isVisible());
    EXPECT_FALSE (k.knob->delayReadout.isVisible());

    setDelayPlain (k.processor, "delaysync", 0.0f);
    EXPECT_FALSE (k.knob->quarterButton.isVisible());
    EXPECT_FALSE (k.knob->noteBox.isVisible());
    EXPECT_TRUE (k.knob->delayReadout.isVisible());
}

TEST_F (DelayEditors, WithoutASourceTheKnobHasNoSourceBox)
{
    TapeDelayAudioProcessor tape;
    DelayKnobComponent knob (tape, 3, 4, 5, -1, [] { return at (0.0); });     // no tempo either
    knob.setBounds (0, 0, 200, 200);
    EXPECT_FALSE (knob.sourceBox.isVisible());
    EXPECT_EQ (knob.sourceBox.getParentComponent(), nullptr);

    // Everything else still works, and a range of no length gives no NaN.
    EXPECT_TRUE (std::isfinite (knob.knob.getValue()));
    knob.quarterButton.triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (delayPlain (tape, "delayNote"), 1.0f);
}

TEST_F (DelayEditors, FreeModeMovesTheSkewedDelayDirectly)
{
    SkewedDelayEffect effect;
    DelayKnobComponent knob (effect, 2, 3, 4, -1, [] { return at (120.0); });
    ASSERT_FALSE (knob.isSynced());

    // The knob shows the skewed position of 500 ms, not 0.1.
    EXPECT_NEAR (knob.knob.getValue(), std::pow (0.1, 0.3), 1.0e-6);
    EXPECT_DOUBLE_EQ (knob.knob.getSkewFactor(), 1.0);

    knob.knob.setValue (0.25, juce::sendNotificationSync);
    EXPECT_NEAR (effect.getParameters()[4]->getValue(), 0.25f, 1.0e-6f);

    // A knob driven to NaN changes nothing.
    knob.knob.setValue (std::numeric_limits<double>::quiet_NaN(), juce::sendNotificationSync);
    EXPECT_NEAR (effect.getParameters()[4]->getValue(), 0.25f, 1.0e-6f);
}

TEST_F (DelayEditors, AKnobDragAndACutDragAreOneGestureEach)
{
    SyncedKnob k;
    GestureCounter host;
    k.processor.addListener (&host);

    auto centre = k.knob->knob.getLocalBounds().getCentre().toFloat();
    MouseDriver (k.knob->knob).dragFromTo (centre, centre.translated (0, -60), 6);
    EXPECT_EQ (host.begun, (std::map<int, int> { { 5, 1 }, { 6, 1 } }));
    EXPECT_EQ (host.ended, host.begun);
    EXPECT_EQ (host.changesOutsideAGesture, 0);

    setDelayPlain (k.processor, "delaysync", 0.0f);
    host.begun.clear();
    host.ended.clear();
    host.changesOutsideAGesture = 0;
    MouseDriver (k.knob->knob).dragFromTo (centre, centre.translated (0, -30), 3);
    EXPECT_EQ (host.begun, (std::map<int, int> { { 7, 1 } }));
    EXPECT_EQ (host.ended, host.begun);
    EXPECT_EQ (host.changesOutsideAGesture, 0);

    // A note button's click and a box's choice are one gesture too.
    setDelayPlain (k.processor, "delaysync", 1.0f);
    host.begun.clear();
    host.ended.clear();
    host.changesOutsideAGesture = 0;
    k.knob->halfButton.triggerClick();
    deliverPendingMessages();
    k.knob->sourceBox.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (host.begun, (std::map<int, int> { { 2, 1 }, { 5, 1 }, { 6, 1 } }));
    EXPECT_EQ (host.ended, host.begun);
    EXPECT_EQ (host.changesOutsideAGesture, 0);

    LowHiCutSlider cuts (k.processor, 9, 10);
    cuts.setBounds (0, 0, 300, 100);
    host.begun.clear();
    host.ended.clear();
    const auto s = cuts.slider.getLocalBounds();
    MouseDriver (cuts.slider).dragFromTo ({ (float) s.getRight() - 8, (float) s.getCentreY() },
                                          { (float) s.getCentreX(), (float) s.getCentreY() }, 4);
    EXPECT_EQ (host.begun, (std::map<int, int> { { 9, 1 }, { 10, 1 } }));
    EXPECT_EQ (host.ended, host.begun);
    deliverPendingMessages();   // the thumbs' late notices
    EXPECT_LT (delayPlain (k.processor, "lhighcut"), 20000.0f);
    EXPECT_EQ (delayPlain (k.processor, "llowcut"), 20.0f);
    EXPECT_EQ (host.changesOutsideAGesture, 0);

    k.processor.removeListener (&host);
}

TEST_F (DelayEditors, TheCutSliderSitsInTheLowerHalfWithItsReadoutsAbove)
{
    StereoDelayAudioProcessor p;
    LowHiCutSlider cuts (p, 9, 10);
    cuts.setBounds (0, 0, 200, 100);
    EXPECT_EQ (cuts.slider.getBounds(), R (3, 53, 194, 44));
    EXPECT_EQ (cuts.lowReadout.getBounds(), R (8, 28, 92, 20));
    EXPECT_EQ (cuts.highReadout.getBounds(), R (100, 28, 92, 20));

    // The thumbs follow the parameters.
    setDelayPlain (p, "lhighcut", 10010.0f);
    EXPECT_NEAR (cuts.slider.getMaxValue(), 0.5, 1.0e-6);
    EXPECT_DOUBLE_EQ (cuts.slider.getMinValue(), 0.0);
}

//==============================================================================
TEST_F (DelayEditors, TheStereoDelaysColumnsAndControlsFollowItsLayout)
{
    OpenedDelay<StereoDelayAudioProcessor, StereoDelayAudioProcessorEditor> o;
    ASSERT_NE (o.editor, nullptr);
    auto& e = *o.editor;

    struct Row { const char* what; juce::Component* component; R expected; };
    const Row rows[] = {
        { "editor", &e, { 0, 0, 606, 600 } },
        { "waveform", e.waveform.get(), { 58, 500, 490, 100 } },
        { "left heading", e.leftHeading.get(), { 58, 36, 196, 30 } },
        { "right heading", e.rightHeading.get(), { 254, 36, 196, 30 } },
        { "input heading", e.inputHeading.get(), { 450, 36, 98, 30 } },
        { "output heading", e.outputHeading.get(), { 450, 268, 98, 30 } },
        { "left delay knob", e.leftDelayKnob.get(), { 66, 66, 180, 144 } },
        { "left cuts", e.leftCutSlider.get(), { 66, 210, 180, 108 } },
        { "right delay knob", e.rightDelayKnob.get(), { 262, 66, 180, 144 } },
        { "right cuts", e.rightCutSlider.get(), { 262, 210, 180, 108 } },
        { "sync button", e.getParameterComponent (1), { 464, 97, 70, 46 } },
        { "left pan", e.getParameterComponent (8), { 69, 476, 174, 21 } },     // the column's last eighth
        { "right pan", e.getParameterComponent (17), { 265, 476, 174, 21 } },
    };

    for (auto& r : rows)
    {
        ASSERT_NE (r.component, nullptr) << r.what;
        EXPECT_EQ (r.component->getBounds(), r.expected) << r.what;
    }

    // The right column a fifth of the space between the meters, each delay column two fifths.
    EXPECT_EQ (e.columnsArea, R (58, 36, 490, 564));

    // The crossfeed under the left line moves R Cross FB, the one under the right line L Cross FB.
    auto* underLeft = e.getParameterComponent (13);
    auto* underRight = e.getParameterComponent (4);
    ASSERT_NE (underLeft, nullptr);
    ASSERT_NE (underRight, nullptr);
    EXPECT_LT (underLeft->getRight(), 254);
    EXPECT_GT (underRight->getX(), 254);
    EXPECT_EQ (dynamic_cast<juce::Label*> (e.getLabelForControl (underLeft))->getText(), "Crossfeed");
    EXPECT_EQ (dynamic_cast<juce::Label*> (e.getLabelForControl (e.getParameterComponent (0)))->getText(), "Input Gain");

    // The skipped parameters have no knob of the editor's own.
    for (int k : { 2, 5, 6, 7, 9, 10, 11, 14, 15, 16, 18, 19 })
        EXPECT_EQ (e.getParameterComponent (k), nullptr) << k;

    // The pans are horizontal bars drawn from the centre.
    auto* pan = dynamic_cast<juce::Slider*> (e.getParameterComponent (8));
    ASSERT_NE (pan, nullptr);
    EXPECT_EQ (pan->getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_TRUE ((bool) pan->getProperties()["fromCentre"]);
}

TEST_F (DelayEditors, TheStereoDelayPaintsItsColumnLines)
{
    OpenedDelay<StereoDelayAudioProcessor, StereoDelayAudioProcessorEditor> o;
    auto& e = *o.editor;
    const auto picture = e.createComponentSnapshot (e.getLocalBounds());

    // A divider column differs from its neighbours; the one between the delay columns stops at the waveform.
    auto differs = [&] (int x, int y) { return picture.getPixelAt (x, y) != picture.getPixelAt (x + 3, y); };
    EXPECT_TRUE (differs (450, 250));       // beside the right column
    EXPECT_TRUE (differs (254, 480));       // between the delay columns
    EXPECT_FALSE (differs (352, 480));      // control: inside a column

    // The pans' bars run from the centre: L Pan (-1) to the left end only, R Pan (+1) to the right.
    // The dark look's accent blue, as it shows over the background.
    auto accentIn = [&] (juce::Rectangle<int> area)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                n += c.getBlue() > 150 && c.getRed() < 110 ? 1 : 0;
            }

        return n;
    };

    for (auto [index, leftward] : { std::pair { 8, true }, std::pair { 17, false } })
    {
        SCOPED_TRACE (index);
        const auto pan = e.getParameterComponent (index)->getBounds();
        // Between the thumb's end and the middle, on each side.
        const auto left = pan.withWidth (pan.getWidth() / 2 - 4).withTrimmedLeft (28);
        const auto right = pan.withTrimmedLeft (pan.getWidth() / 2 + 4).withTrimmedRight (28);
        EXPECT_GT (accentIn (leftward ? left : right), 20);
        EXPECT_EQ (accentIn (leftward ? right : left), 0);
    }
}

TEST_F (DelayEditors, TheTapeDelaysSyncButtonSitsAboveItsCutSlider)
{
    OpenedDelay<TapeDelayAudioProcessor, TapeDelayAudioProcessorEditor> o;
    ASSERT_NE (o.editor, nullptr);
    auto& e = *o.editor;

    struct Row { const char* what; juce::Component* component; R expected; };
    const Row rows[] = {
        { "editor", &e, { 0, 0, 600, 600 } },
        { "waveform", e.waveform.get(), { 58, 500, 484, 100 } },
        { "delay heading", e.delayHeading.get(), { 58, 36, 242, 30 } },
        { "wow heading", e.wowHeading.get(), { 300, 36, 121, 30 } },
        { "flutter heading", e.flutterHeading.get(), { 300, 268, 121, 30 } },
        { "output heading", e.outputHeading.get(), { 421, 36, 121, 30 } },
        { "mix heading", e.mixHeading.get(), { 421, 268, 121, 30 } },
        { "delay knob", e.delayKnob.get(), { 58, 167, 242, 195 } },
        { "sync button", e.getParameterComponent (1), { 144, 371, 70, 46 } },
        { "cut slider", e.cutSlider.get(), { 58, 427, 242, 65 } },
    };

    for (auto& r : rows)
    {
        ASSERT_NE (r.component, nullptr) << r.what;
        EXPECT_EQ (r.component->getBounds(), r.expected) << r.what;
    }

    EXPECT_EQ (dynamic_cast<juce::Label*> (e.getLabelForControl (e.getParameterComponent (7)))->getText(), "Frequency");
    EXPECT_EQ (dynamic_cast<juce::Label*> (e.getLabelForControl (e.getParameterComponent (10)))->getText(), "Intensity");
    EXPECT_FALSE (e.delayKnob->sourceBox.isVisible());

    // With Sync on the knob shows its note ring; clicking the button turns it off.
    EXPECT_TRUE (e.delayKnob->halfButton.isVisible());
    dynamic_cast<juce::Button*> (e.getParameterComponent (1))->triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (delayPlain (o.processor, "delaySync"), 0.0f);
    EXPECT_FALSE (e.delayKnob->halfButton.isVisible());
}

TEST_F (DelayEditors, NoBlockReachesTheWaveformOnceTheEditorGoes)
{
    StereoDelayAudioProcessor p;
    p.prepareToPlay (44100.0, 128);

    {
        // A block longer than prepared, and longer than the whole picture, reaches the waveform.
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        juce::AudioBuffer<float> huge (2, 50000);
        huge.clear();
        huge.setSample (0, 49999, 1.0f);
        juce::MidiBuffer midi;
        p.processBlock (huge, midi);
        auto& shown = *dynamic_cast<StereoDelayAudioProcessorEditor&> (*editor).waveform;
        shown.setBounds (0, 0, 100, 40);
        const auto picture = shown.createComponentSnapshot (shown.getLocalBounds());

        // The click at the block's very end stands in the last column, the first column is still.
        auto litAwayFromTheMiddle = [&] (int x)
        {
            int n = 0;

            for (int y = 0; y < 20; ++y)
                n += std::abs (y - 10) > 2 && picture.getPixelAt (x, y).getBrightness() > 0.4f ? 1 : 0;

            return n;
        };

        EXPECT_GT (litAwayFromTheMiddle (99), 0);
        EXPECT_EQ (litAwayFromTheMiddle (0), 0);
        p.editorBeingDeleted (editor.get());
    }
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;

        while (running)
        {
            buffer.clear();
            buffer.setSample (0, 0, 1.0f);
            p.processBlock (buffer, midi);
            ++blocks;
        }
    });

    for (int i = 0; i < 20; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        const auto seen = blocks.load();

        while (blocks.load() < seen + 4)
            std::this_thread::yield();

        p.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // A callback left behind would now write into a deleted display (the sanitizers see it).
    const auto seen = blocks.load();

    while (blocks.load() < seen + 20)
        std::this_thread::yield();

    running = false;
    audio.join();
    SUCCEED();
}

} // namespace fervaline_test

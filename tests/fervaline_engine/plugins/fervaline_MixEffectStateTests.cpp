/*
 * Checks that the settings of the built-in effects survive undo, saving and restoring from a tree.
 * The first test loads an edit with one effect on a track, changes a setting through a callback,
 * saves the edit, reads the setting from a second edit opened on that file and then undoes the
 * change in the first. The second test gives an effect a FILTER tree holding one setting and
 * inspects the effect's state afterwards. Both run from tables, so a further setting is covered by
 * adding a row.
 */
#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/plugins/fervaline_ChorusFilter.h"
#include "fervaline_engine/plugins/fervaline_DelayFilter.h"
#include "fervaline_engine/plugins/fervaline_LowPassFilter.h"
#include "fervaline_engine/plugins/fervaline_PhaserFilter.h"
#include "fervaline_engine/plugins/fervaline_PitchShiftFilter.h"
#include "fervaline_engine/plugins/fervaline_ReverbFilter.h"

using namespace fervaline_engine;

class MixEffectStateTest  : public fervaline_test::MixEffectTest
{
protected:
    // Looks at the first audio track and returns the first plug-in of that type, or null when
    // there is no track or no match. The pointer holds no reference, so the edit has to stay alive
    // while it is used.
    static AudioFilter* findEffect (Edit& e, const juce::String& type)
    {
        if (auto* track = collectAudioTracks (e).getFirst())
            for (auto* f : track->getPluginList().getFilters())
                if (f->getPluginType() == type)
                    return f;

        return nullptr;
    }
};

// Each effect's settings change as a user changes them (a parameter, or the property the panel
// writes), undo in one step, and come back from a saved Edit; the undone value is the default.
TEST_F (MixEffectStateTest, SettingsUndoAndComeBackFromTheSavedEdit)
{
    struct Case
    {
        const char* type;
        // The callbacks get the base class and cast by reference, so a row whose type string and
        // class disagree throws std::bad_cast instead of passing a null pointer on.
        std::function<void (AudioFilter&)> change;
        std::function<double (AudioFilter&)> read;
        // The two values must differ, or the reads after saving and after undo could not tell a
        // kept change from a lost one.
        double changed, original;
    };

    const Case cases[] = {
        { "reverb",  [] (AudioFilter& f) { dynamic_cast<ReverbFilter&> (f).setRoomSize (0.8f); },
                     [] (AudioFilter& f) { return (double) dynamic_cast<ReverbFilter&> (f).roomSize.get(); }, 0.8, 0.3 },
        { "delay",   [] (AudioFilter& f) { dynamic_cast<DelayFilter&> (f).feedbackParam->applyNewValue (-12.0f, false); },
                     [] (AudioFilter& f) { return (double) dynamic_cast<DelayFilter&> (f).feedbackDb.get(); }, -12.0, -6.0 },
        { "delay",   [] (AudioFilter& f) { dynamic_cast<DelayFilter&> (f).lengthMs = 420; },
                     [] (AudioFilter& f) { return (double) dynamic_cast<DelayFilter&> (f).lengthMs.get(); }, 420.0, 150.0 },
        { "chorus",  [] (AudioFilter& f) { dynamic_cast<ChorusFilter&> (f).depthMs = 7.5f; },
                     [] (AudioFilter& f) { return (double) dynamic_cast<ChorusFilter&> (f).depthMs.get(); }, 7.5, 3.0 },
        { "phaser",  [] (AudioFilter& f) { dynamic_cast<PhaserFilter&> (f).rate = 1.25f; },
                     [] (AudioFilter& f) { return (double) dynamic_cast<PhaserFilter&> (f).rate.get(); }, 1.25, 0.4 },
        { "pitchShifter", [] (AudioFilter& f) { dynamic_cast<PitchShiftFilter&> (f).semitonesParam->applyNewValue (-7.0f, false); },
                     [] (AudioFilter& f) { return (double) dynamic_cast<PitchShiftFilter&> (f).semitonesUp.get(); }, -7.0, 0.0 },
        { "lowpass", [] (AudioFilter& f) { dynamic_cast<LowPassFilter&> (f).frequencyParam->applyNewValue (650.0f, false); },
                     [] (AudioFilter& f) { return (double) dynamic_cast<LowPassFilter&> (f).frequency.get(); }, 650.0, 4000.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto e = openEdit (juce::String ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"") + c.type + "\"/></TRACK></EDIT>");
        auto* effect = findEffect (*e, c.type);
        ASSERT_NE (effect, nullptr);

        // Separates the change from whatever loading recorded, so that one undo() takes back the
        // setting and nothing before it.
        e->getUndoManager().beginNewTransaction();
        c.change (*effect);
        // The settings are floats widened to double: 0.8f reads as about 0.800000012, hence a
        // tolerance instead of equality.
        EXPECT_NEAR (c.read (*effect), c.changed, 1.0e-6);

        // The rows share one file name, so writeToFile has to replace the previous row's edit; a
        // leftover would give the reopened edit the wrong effect or setting.
        auto saved = appDataFolder.getChildFile ("saved.fervalineedit");
        ASSERT_TRUE (e->writeToFile (saved));

        {
            // The inner scope destroys the second edit, and with it the use of restored, before
            // the undo check goes on with the first.
            Edit reopened (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), saved);
            auto* restored = findEffect (reopened, c.type);
            ASSERT_NE (restored, nullptr);
            EXPECT_NEAR (c.read (*restored), c.changed, 1.0e-6);
        }

        // JUCE starts a new transaction when the next action is recorded, so this call adds no
        // empty step and undo() still reaches the change made above.
        e->getUndoManager().beginNewTransaction();
        EXPECT_TRUE (e->getUndoManager().undo());
        EXPECT_NEAR (c.read (*effect), c.original, 1.0e-6);
    }
}

// A preset or a pasted plug-in hands its tree to restorePluginStateFromValueTree: each effect
// takes the properties present and leaves the others (the low/high-pass too, unlike before).
TEST_F (MixEffectStateTest, RestoreCopiesThePresentPropertiesOnly)
{
    struct Case { const char* type; juce::Identifier id; juce::var value; juce::Identifier untouched; juce::var untouchedValue; };
    const Case cases[] = {
        { "reverb",  IDs::damp, 0.9f, IDs::roomSize, 0.3f },
        { "delay",   IDs::length, 333, IDs::mix, 0.3f },
        { "chorus",  IDs::speedHz, 2.5f, IDs::depthMs, 3.0f },
        { "phaser",  IDs::feedback, 0.2f, IDs::depth, 5.0f },
        { "pitchShifter", IDs::semitonesUp, 5.0f, IDs::mode, 6 },
        { "lowpass", IDs::frequency, 300.0f, IDs::mode, "lowpass" },
        { "lowpass", IDs::mode, "highpass", IDs::frequency, 4000.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + c.id.toString());
        // Asking for the base class makes the cast succeed for any effect, so null here means that
        // the manager created nothing.
        auto effect = makeEffect<AudioFilter> (c.type);
        ASSERT_NE (effect, nullptr);

        juce::ValueTree source (IDs::FILTER);
        source.setProperty (IDs::type, c.type, nullptr);
        source.setProperty (c.id, c.value, nullptr);
        effect->restorePluginStateFromValueTree (source);

        EXPECT_EQ (effect->state[c.id].toString(), c.value.toString());
        // The default passed to getProperty stands in when the property is absent. With damp
        // restored, a reverb without roomSize gives 0.3 and passes, while one whose restore wrote
        // another roomSize fails.
        EXPECT_EQ (effect->state.getProperty (c.untouched, c.untouchedValue).toString(), c.untouchedValue.toString());
    }
}

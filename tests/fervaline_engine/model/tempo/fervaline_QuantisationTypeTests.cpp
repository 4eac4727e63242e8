/*
 * Tests rounding of beats and times to a named grid, where an amount sets how far a value moves
 * towards its grid point. Type and amount live as properties of a ValueTree node, so the tests
 * change them through setters, directly on the node and by undo, and expect the same object to
 * follow. Name lookup, limits and copying are checked on the same small set of types.
 */
#include "fervaline_TempoTestHost.h"

#include <fervaline_engine/model/tempo/fervaline_QuantisationType.h>
#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // Sets the type on the node and the amount through its setter, so each test that uses it also
    // relies on the object picking up a property change.
    QuantisationType makeType (const juce::String& name, float amount)
    {
        QuantisationType q;
        q.state.setProperty (IDs::type, name, nullptr);
        q.setProportion (amount);
        return q;
    }
}

TEST (QuantisationType, FreshTypeLeavesTimesAlone)
{
    QuantisationType q;
    EXPECT_EQ (q.getTypeName (false), "(none)");
    EXPECT_EQ (q.getTypeIndex(), 0);
    EXPECT_FLOAT_EQ (q.getProportion(), 1.0f);
    // The amount is 1 but there is no grid, and both are needed for the type to be enabled.
    EXPECT_FALSE (q.isEnabled());

    fervaline_test::TempoTestHost host;

    for (double x : { -3.3, 0.0, 1.13, 77.7 })
    {
        // Compared exactly, since a disabled type must hand back its input without any arithmetic
        // on it.
        EXPECT_EQ (q.roundBeatToNearest (x), x);
        EXPECT_EQ (q.roundBeatUp (x), x);
        EXPECT_EQ (q.roundTimeToNearest (x, host.tempoSequence), x);
    }
}

TEST (QuantisationType, RoundsBeatsWithItsAmount)
{
    struct Case { const char* type; float amount; int mode; double input; double result; };
    enum { nearest, up, down, nonZero };
    // With an amount of 0.5, 1.1 goes half way to 1.0 and gives 1.05; with 0.25, 2.8 goes a
    // quarter of the way to 3 and gives 2.85. A value already on the grid is not rounded up
    // further, and the non-zero mode turns a result of 0 into the first step, 0.25.
    const Case cases[] = {
        { "1/4 beat", 1.0f, nearest, 1.13, 1.25 },
        { "1/4 beat", 1.0f, up,      1.01, 1.25 },
        { "1/4 beat", 1.0f, up,      1.25, 1.25 },
        { "1/4 beat", 1.0f, down,    1.2,  1.0 },
        { "1/4 beat", 0.5f, nearest, 1.1,  1.05 },
        { "1/4 beat", 1.0f, nonZero, 0.1,  0.25 },
        { "1/4 beat", 1.0f, nearest, 0.1,  0.0 },
        { "1/3 beat", 1.0f, nearest, 0.4,  1.0 / 3 },
        { "1 beat",   0.25f, nearest, 2.8, 2.85 },
        { "1/64 beat", 1.0f, down,   0.02, 1.0 / 64 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.input));
        auto q = makeType (c.type, c.amount);
        auto r = c.mode == nearest ? q.roundBeatToNearest (c.input)
               : c.mode == up ? q.roundBeatUp (c.input)
               : c.mode == down ? q.roundBeat (c.input, 0.0)
                                : q.roundBeatToNearestNonZero (c.input);
        EXPECT_NEAR (r, c.result, 1.0e-12);
    }
}

TEST (QuantisationType, RoundsTimesThroughTheTempo)
{
    fervaline_test::TempoTestHost host;
    auto q = makeType ("1 beat", 1.0f);

    // At 120 bpm 0.74 s is beat 1.48, which rounds to beat 1 or 0.5 s, while 0.76 s is beat 1.52
    // and rounds to beat 2 or 1 s.
    EXPECT_NEAR (q.roundTimeToNearest (0.74, host.tempoSequence), 0.5, 1.0e-12);
    EXPECT_NEAR (q.roundTimeToNearest (0.76, host.tempoSequence), 1.0, 1.0e-12);
    EXPECT_NEAR (q.roundTimeUp (0.51, host.tempoSequence), 1.0, 1.0e-12);

    q.setProportion (0.5f);
    // 0.7 s is beat 1.4 with beat 1 nearest; half way there is beat 1.2, or 0.6 s.
    EXPECT_NEAR (q.roundTimeToNearest (0.7, host.tempoSequence), 0.6, 1.0e-12);
}

TEST (QuantisationType, FindsTypesByDigitsAndSlashes)
{
    struct Case { const char* name; int index; };
    // Only digits and slashes are compared, so "x1/16y" still finds 1/16. Names without a match,
    // such as "1/7 beat", give index 0, which is "(none)".
    const Case cases[] = {
        { "1/16 beat", 4 }, { "1/16", 4 }, { "x1/16y", 4 }, { "", 0 }, { "(none)", 0 },
        { "nonsense", 0 }, { "1 beat", 12 }, { "1/3 beat", 10 }, { "1/9 beat", 6 }, { "1/7 beat", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (QuantisationType::findTypeIndex (c.name), c.index);
    }

    auto names = QuantisationType::getAvailableQuantiseTypes (false);
    ASSERT_EQ (names.size(), 13);
    EXPECT_EQ (names[0], "(none)");
    EXPECT_EQ (names[12], "1 beat");

    auto q = makeType ("1/24 beat", 1.0f);
    EXPECT_EQ (q.getSnapLevel(), 4);
    EXPECT_TRUE (q.isTripletsGrid());
}

TEST (QuantisationType, LimitsTheAmount)
{
    auto q = makeType ("1/8 beat", 1.0f);
    q.setProportion (1.5f);
    EXPECT_FLOAT_EQ (q.getProportion(), 1.0f);
    EXPECT_TRUE (q.isEnabled());

    q.setProportion (-1.0f);
    EXPECT_FLOAT_EQ (q.getProportion(), 0.0f);
    // An amount of 0 disables the type even though a grid is still chosen.
    EXPECT_FALSE (q.isEnabled());
    EXPECT_FLOAT_EQ ((float) q.state[IDs::amount], 0.0f);
}

TEST (QuantisationType, FollowsTheNodeThroughUndo)
{
    juce::UndoManager um;
    juce::ValueTree node (IDs::QUANTISATION);
    QuantisationType q (node, &um);

    node.setProperty (IDs::type, "1/8 beat", &um);
    EXPECT_EQ (q.getTypeIndex(), 7);
    EXPECT_DOUBLE_EQ (q.getFraction(), 0.125);

    // Without a new transaction the undo would take back both type changes and not just the
    // second.
    um.beginNewTransaction();
    node.setProperty (IDs::type, "1/2 beat", &um);
    EXPECT_DOUBLE_EQ (q.getFraction(), 0.5);

    um.undo();
    EXPECT_EQ (q.getTypeIndex(), 7);
    EXPECT_DOUBLE_EQ (q.getFraction(), 0.125);
    // On the 1/8 grid 0.3 is 2.4 steps and rounds to 0.25. A fraction left over from 1/2 beat
    // would give 0.5.
    EXPECT_NEAR (q.roundBeatToNearest (0.3), 0.25, 1.0e-12);
}

TEST (QuantisationType, CopiesAreIndependentAndAssignmentWritesTheNode)
{
    auto a = makeType ("1/16 beat", 0.5f);
    QuantisationType b (a);
    // Node identity is compared here, so the copy must have its own node even though the contents
    // match.
    EXPECT_NE (b.state, a.state);
    EXPECT_EQ (b.getTypeIndex(), 4);
    EXPECT_FLOAT_EQ (b.getProportion(), 0.5f);

    b.setProportion (0.25f);
    EXPECT_FLOAT_EQ (a.getProportion(), 0.5f);

    juce::ValueTree node (IDs::QUANTISATION);
    QuantisationType c (node, nullptr);
    // Assignment writes the values into the node c is already bound to, so whoever else holds that
    // node sees them.
    c = a;
    EXPECT_EQ (node[IDs::type].toString(), "1/16 beat");
    EXPECT_FLOAT_EQ ((float) node[IDs::amount], 0.5f);
    EXPECT_EQ (c.getTypeIndex(), 4);
}

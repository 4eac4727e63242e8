#include <fervaline_engine/timestretch/fervaline_TimeStretcher.h>
#include <fervaline_engine/timestretch/fervaline_ElastiqueStretcher.h>

#include <gtest/gtest.h>

using fervaline_engine::TimeStretcher;
using fervaline_engine::ElastiqueStretcher;

namespace
{
    /** Installs an ARA plug-in check for one test and removes it afterwards. */
    struct ScopedAraCheck
    {
        explicit ScopedAraCheck (bool known)    { TimeStretcher::setAraStretchPluginCheck ([known] { return known; }); }
        ~ScopedAraCheck()                       { TimeStretcher::setAraStretchPluginCheck ({}); }
    };
}

TEST (TimeStretcherModes, ShownNamesAreNeutralAndOfferedInModeOrder)
{
    EXPECT_EQ (TimeStretcher::getPossibleModes (false),
               juce::StringArray ({ "Time-Stretch (Pro)", "Time-Stretch (Efficient)",
                                    "Time-Stretch (Mobile)", "Time-Stretch (Monophonic)" }));

    for (int m : { 0, 1, 2, 3, 4 })
        EXPECT_TRUE (TimeStretcher::getNameOfMode ((TimeStretcher::Mode) m).isEmpty()) << m;

    for (auto& name : TimeStretcher::getPossibleModes (false))
        EXPECT_FALSE (name.containsIgnoreCase ("elastique")) << name;
}

TEST (TimeStretcherModes, AraModeIsOfferedOnlyWhenAPluginIsKnownAndNotExcluded)
{
    {
        ScopedAraCheck none (false);
        EXPECT_EQ (TimeStretcher::getPossibleModes (false).size(), 4);
        EXPECT_EQ (TimeStretcher::getModeFromName (TimeStretcher::getNameOfMode (TimeStretcher::melodyne)), TimeStretcher::disabled);
    }

    ScopedAraCheck known (true);
    auto modes = TimeStretcher::getPossibleModes (false);
    ASSERT_EQ (modes.size(), 5);
    EXPECT_EQ (modes[4], TimeStretcher::getNameOfMode (TimeStretcher::melodyne));
    EXPECT_EQ (TimeStretcher::getPossibleModes (true).size(), 4);
    EXPECT_EQ (TimeStretcher::getModeFromName (modes[4]), TimeStretcher::melodyne);
}

TEST (TimeStretcherModes, NamesMapBackToTheirModes)
{
    struct Case { juce::String name; TimeStretcher::Mode expected; };
    const Case cases[] = {
        { "Time-Stretch (Pro)",         TimeStretcher::elastiquePro },
        { "Time-Stretch (Efficient)",   TimeStretcher::elastiqueEfficient },
        { "Time-Stretch (Mobile)",      TimeStretcher::elastiqueMobile },
        { "Time-Stretch (Monophonic)",  TimeStretcher::elastiqueMonophonic },
        { "No Time-Stretching",         TimeStretcher::disabled },
        { "",                           TimeStretcher::disabled },
        { "time-stretch (pro)",         TimeStretcher::disabled },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (TimeStretcher::getModeFromName (c.name), c.expected);
    }
}

TEST (TimeStretcherModes, OlderModesBecomeProAndOnlyDisabledCannotProcess)
{
    struct Case { int mode; int available; bool canProcess; bool isAra; };
    const Case cases[] = {
        { 0, 0, false, false }, { 1, 6, true, false }, { 4, 6, true, false }, { 5, 5, true, true },
        { 6, 6, true, false },  { 9, 9, true, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        auto m = (TimeStretcher::Mode) c.mode;
        EXPECT_EQ ((int) TimeStretcher::checkModeAvailable (m), c.available);
        EXPECT_EQ (TimeStretcher::canProcessFor (m), c.canProcess);
        EXPECT_EQ (TimeStretcher::isMelodyne (m), c.isAra);
    }
}

TEST (TimeStretcherModes, KitVariantFollowsTheMode)
{
    EXPECT_EQ (ElastiqueStretcher::getKitVariant (TimeStretcher::elastiquePro), 0);
    EXPECT_EQ (ElastiqueStretcher::getKitVariant (TimeStretcher::elastiqueEfficient), 1);
    EXPECT_EQ (ElastiqueStretcher::getKitVariant (TimeStretcher::elastiqueMobile), 2);
    EXPECT_EQ (ElastiqueStretcher::getKitVariant (TimeStretcher::elastiqueMonophonic), 3);
}

//==============================================================================
TEST (TimeStretcherOptions, TextFormReadsOnlyVersionOneWithFiveFields)
{
    struct Case { const char* text; bool midSide, synchronise, formants; int order; };
    const Case cases[] = {
        { "1/1/0/1/32",     true,  false, true,  32 },
        { "1/0/1/0/512",    false, true,  false, 512 },
        { "1/7/0/0/8",      true,  false, false, 8 },
        { "2/1/1/1/8",      false, false, false, 64 },
        { "1/1/1",          false, false, false, 64 },
        { "1/1/1/1/8/9",    false, false, false, 64 },
        { "",               false, false, false, 64 },
        { "garbage",        false, false, false, 64 },
        { "11/1/1/1/8",     false, false, false, 64 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        TimeStretcher::ElastiqueProOptions o { juce::String (c.text) };
        EXPECT_EQ (o.midSide, c.midSide);
        EXPECT_EQ (o.synchronise, c.synchronise);
        EXPECT_EQ (o.preserveFormants, c.formants);
        EXPECT_EQ (o.peakPitchOrder, c.order);
    }
}

TEST (TimeStretcherOptions, TextFormRoundTripsAndEqualityComparesAllFields)
{
    TimeStretcher::ElastiqueProOptions defaults;
    EXPECT_EQ (defaults.toString(), "1/0/0/0/64");

    TimeStretcher::ElastiqueProOptions o;
    o.midSide = true;
    o.preserveFormants = true;
    o.peakPitchOrder = 16;
    EXPECT_EQ (o.toString(), "1/1/0/1/16");
    EXPECT_EQ (TimeStretcher::ElastiqueProOptions (o.toString()), o);

    auto changed = o;
    changed.synchronise = true;
    EXPECT_NE (changed, o);
    changed = o;
    changed.peakPitchOrder = 8;
    EXPECT_NE (changed, o);
}

TEST (TimeStretcherOptions, CachedValueStoresTheTextAndReadsMissingAsDefaults)
{
    juce::ValueTree clip ("CLIP");
    juce::CachedValue<TimeStretcher::ElastiqueProOptions> options (clip, "elastiqueOptions", nullptr);
    juce::CachedValue<TimeStretcher::Mode> mode (clip, "elastiqueMode", nullptr, TimeStretcher::disabled);

    EXPECT_EQ (options.get(), TimeStretcher::ElastiqueProOptions());
    EXPECT_EQ (mode.get(), TimeStretcher::disabled);

    TimeStretcher::ElastiqueProOptions o ("1/0/1/1/128");
    options = o;
    mode = TimeStretcher::elastiqueMobile;
    EXPECT_EQ (clip["elastiqueOptions"].toString(), "1/0/1/1/128");
    EXPECT_EQ ((int) clip["elastiqueMode"], 8);

    clip.setProperty ("elastiqueOptions", "1/1/1/1/8", nullptr);
    EXPECT_EQ (options.get(), TimeStretcher::ElastiqueProOptions ("1/1/1/1/8"));
}

//==============================================================================
TEST (TimeStretcherPitch, SemitonesGiveBoundedPitchFactors)
{
    struct Case { float semitones; float factor; };
    const Case cases[] = {
        { 0.0f, 1.0f }, { 12.0f, 2.0f }, { -12.0f, 0.5f }, { 24.0f, 4.0f }, { 36.0f, 4.0f },
        { -30.0f, 0.25f }, { 1000.0f, 4.0f }, { -1000.0f, 0.25f }, { 7.0f, 1.4983071f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.semitones);
        EXPECT_NEAR (ElastiqueStretcher::getPitchFactor (c.semitones), c.factor, 1.0e-5f);
    }

    EXPECT_EQ (ElastiqueStretcher::getPitchFactor (0.0f), 1.0f);
}

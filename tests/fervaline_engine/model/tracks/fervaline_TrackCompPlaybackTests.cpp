/*
 * Renders edits with a comp group and tells from the peak level which tracks sound in a time
 * window. The three sources are sines of one frequency at 0.25, 0.125 and 0.0625, so a sum such as
 * 0.3125 names the tracks that make it up. openComp writes the edit from the strings that section
 * returns, and peakOver then measures whichever edit was opened last, so openComp has to come
 * first.
 */
#include "../export/fervaline_RenderTestSupport.h"

#include <fervaline_engine/model/export/fervaline_Renderer.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    class TrackCompPlaybackTest  : public RenderTest
    {
    protected:
        /** Two tracks in comp group 0 playing sines of 0.25 and 0.125 for 4 s, a third track
            (id c) outside the group playing 0.0625 when asked, and the group's sections. */
        void openComp (const juce::String& sections, bool withThirdTrack = false)
        {
            // A test may call openComp several times, and the files are the same each time, so
            // they are made on the first call only.
            if (! sourcesMade)
            {
                a = makeSine ("a.wav", 0.25f);
                b = makeSine ("b.wav", 0.125f);
                c = makeSine ("c.wav", 0.0625f);
                sourcesMade = true;
            }

            // Both clips start at 0 and last the full 4 s, so silence or a change of level can
            // come only from the comp sections.
            juce::String body;
            body << "<TRACK mediaId=\"1234/1\" compGroup=\"0\">" << waveClip (a, 0.0, 4.0) << "</TRACK>"
                 << "<TRACK mediaId=\"1234/2\" compGroup=\"0\">" << waveClip (b, 0.0, 4.0) << "</TRACK>";

            if (withThirdTrack)
                body << "<TRACK mediaId=\"1234/3\">" << waveClip (c, 0.0, 4.0) << "</TRACK>";

            body << "<TRACKCOMPS><TRACKCOMP name=\"takes\">" << sections << "</TRACKCOMP></TRACKCOMPS>";
            openEditWith (body);
        }

        // A section stores just its end; it begins where the section before it ends, the first one
        // at 0.
        static juce::String section (int track, double end)
        {
            return "<COMPSECTION track=\"1234/" + juce::String (track) + "\" end=\"" + juce::String (end) + "\"/>";
        }

        float peakOver (juce::Range<double> range)
        {
            // Bits 0 up to the number of tracks select the whole edit, so tracks outside the group
            // count towards the peak too.
            juce::BigInteger all;
            all.setRange (0, edit->getTotalNumTracks(), true);
            return fe::Renderer::getMagnitude ("comp", *edit, range, all, false, 512);
        }

        fe::ProjectItemID makeSine (const juce::String& name, float amplitude)
        {
            // 441 Hz at 44100 Hz is exactly 100 samples a cycle, so sample 25 falls on the crest
            // and the measured peak equals the amplitude.
            return makeSource (name, { "-r", "44100", "-c", "2", "-b", "24" },
                               { "synth", "4", "sine", "441", "vol", juce::String (amplitude) });
        }

        fe::ProjectItemID a, b, c;
        bool sourcesMade = false;
    };
}

//==============================================================================
TEST_F (TrackCompPlaybackTest, EachTrackOfAGroupIsHeardOnlyInItsOwnSections)
{
    // The boundaries crossfade over 20 ms: the windows keep clear of them.
    openComp (section (1, 1.0) + section (2, 2.0) + section (1, 3.0), true);

    struct Case { const char* name; juce::Range<double> range; float peak; };

    // The third track adds its 0.0625 to each row: 0.3125, 0.1875, 0.3125, and 0.0625 alone after
    // 3 s. It shows that the gate leaves a track outside the group playing.
    const Case cases[] = {
        { "the first track's section",          { 0.1, 0.9 }, 0.25f + 0.0625f },
        { "the second track's section",         { 1.1, 1.9 }, 0.125f + 0.0625f },
        { "the first track's again",            { 2.1, 2.9 }, 0.25f + 0.0625f },
        { "after the last section: no track",   { 3.1, 3.9 }, 0.0625f },
    };

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        EXPECT_NEAR (peakOver (k.range), k.peak, 3.0e-3f);
    }
}

TEST_F (TrackCompPlaybackTest, SectionsOutOfOrderOrInsideOutPlayEachInstantFromAtMostOneTrack)
{
    struct Case { const char* name; juce::String sections; };

    // The first row has its second end at 1 after one at 2, the next ends a section before the
    // timeline begins, and the last leaves a section of no length at 2.
    const Case cases[] = {
        { "ends out of order",          section (1, 2.0) + section (2, 1.0) + section (1, 3.0) + section (2, 4.0) },
        { "a section ending before 0",  section (2, -1.0) + section (1, 2.0) + section (2, 4.0) },
        { "one end twice",              section (1, 2.0) + section (2, 2.0) + section (1, 4.0) },
    };

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        openComp (k.sections);

        // Both tracks at once would reach 0.375. Inside a boundary's convex crossfade (sine in,
        // cosine out) the two sum to at most the root of their squares, 0.2795.
        const auto crossfadePeak = std::sqrt (0.25f * 0.25f + 0.125f * 0.125f);

        // Sixteen windows cover the 4 s without a gap, and whole-second boundaries fall on window
        // edges, so their crossfades are measured as well. The limit is an upper one: the test
        // does not say which track wins a disputed stretch.
        for (double t = 0.0; t < 4.0; t += 0.25)
            EXPECT_LE (peakOver ({ t, t + 0.25 }), crossfadePeak + 3.0e-3f) << "at " << t;
    }
}

} // namespace fervaline_test

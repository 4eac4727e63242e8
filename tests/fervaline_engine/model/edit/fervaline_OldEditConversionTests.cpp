/*
 * Checks the conversion of old Edit XML to the current layout, and the test the loader uses to see
 * whether a file needs it. Most tests are tables of input and expected XML run through
 * expectConvertsTo, which checks the detection on the parsed tree, then again with the file's
 * bytes, and then the conversion itself. A row whose input equals its expected output therefore
 * also demands that no old layout is seen. The OldEditLoading tests at the end open whole files as
 * Edits and look for the converted content in the model and its state.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_OldEditConversion.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSetting.h"
#include "fervaline_engine/model/tempo/fervaline_TimeSigSetting.h"

#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    // Reports unparsable text as a failure but still returns the null pointer, so callers have to
    // check it before use.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto xml = juce::parseXML (text);
        EXPECT_NE (xml, nullptr) << text;
        return xml;
    }

    // Puts a tree on one line, so that in a failure message the two versions stand right below
    // each other.
    juce::String oneLine (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    // Takes its expectation for the detection from the test data: when input and expected output
    // are equivalent, needsConversion must say no, otherwise yes. The order of attributes is
    // ignored, but the order of children counts, and attribute values are compared as text. A row
    // must therefore spell numbers as the conversion writes them, 100.0 where the input said 100.
    // Line breaks and indentation between elements play no part, since the XML parser drops text
    // that is only white space.
    void expectConvertsTo (const juce::String& input, const juce::String& expected)
    {
        auto xml = parse (input);
        auto wanted = parse (expected);
        // ASSERT_TRUE returns from this function only, so runCases goes on with the next row.
        ASSERT_TRUE (xml != nullptr && wanted != nullptr);

        // The loader looks at the tree it read first: it must see an old layout exactly when a
        // conversion changes something.
        juce::String error;
        auto tree = OutsideXml::parseTree (input, error);
        // Has to be worked out before the conversion below, which changes the XML in place.
        auto changes = ! xml->isEquivalentTo (wanted.get(), true);
        EXPECT_EQ (OldEditConversion::needsConversion (tree), changes);

        // Told the file's bytes too, it may look at less of the tree, never answer differently.
        juce::MemoryBlock bytes (input.toRawUTF8(), input.getNumBytesAsUTF8());
        // The answer with the bytes must agree with the one from the tree alone, so each row tests
        // both ways of asking.
        EXPECT_EQ (OldEditConversion::needsConversion (tree, bytes), changes) << "with the file's bytes";

        OldEditConversion::convert (*xml);

        EXPECT_TRUE (xml->isEquivalentTo (wanted.get(), true))
            << "got:    " << oneLine (*xml) << "\nwanted: " << oneLine (*wanted);
    }

    struct Case
    {
        const char* name;
        const char* input;
        const char* expected;
    };

    // Names the row in each failure, as the messages inside expectConvertsTo show only the XML.
    void runCases (std::initializer_list<Case> cases)
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            expectConvertsTo (c.input, c.expected);
        }
    }

    // Everything in today's layout: the conversion must leave it alone.
    const char* currentLayout = R"(
        <EDIT appVersion="x">
          <TEMPOSEQUENCE>
            <TEMPO startBeat="0" bpm="120.0" curve="1"/>
            <TIMESIG startBeat="0" numerator="3" denominator="4" triplets="0"/>
          </TEMPOSEQUENCE>
          <VIEWSTATE markIn="1.0" markOut="2.0"/>
          <MARKERTRACK name="Markers" trackType="0" mediaId="1/5">
            <CLIP name="Verse" markerId="1" type="absoluteMarker" start="3.0" length="2.0"/>
          </MARKERTRACK>
          <FOLDERTRACK name="Folder" mediaId="1/1">
            <TRACK name="Inside" mediaId="1/2">
              <CLIP type="midi" speed="2.0">
                <MIDISEQUENCE ver="1"><NOTE p="60" b="1.0" l="0.5"/><CONTROL b="2.0" type="7" val="1"/></MIDISEQUENCE>
              </CLIP>
              <CLIP type="step">
                <CHANNELS><CHANNEL note="36" velocity="100"/></CHANNELS>
                <PATTERNS><PATTERN><CHANNEL pattern="1010"/></PATTERN></PATTERNS>
              </CLIP>
              <FILTER type="vst" state="QUJD"/>
              <FILTER type="auxsend" auxSendSliderPos="0.5"/>
            </TRACK>
          </FOLDERTRACK>
        </EDIT>)";
}

//==============================================================================
TEST (OldEditConversion, LeavesAFileInTheCurrentLayoutAlone)
{
    // The sample puts current shapes next to the old ones they could be taken for: a TEMPO with a
    // curve and no time signature, CLIP markers beside a VIEWSTATE, a versioned MIDISEQUENCE,
    // CHANNEL nodes inside CHANNELS and PATTERNS, an aux send that already has its slider
    // position. None of them may be seen as old.
    expectConvertsTo (currentLayout, currentLayout);
}

TEST (OldEditConversion, MovesTempoAndTimeSignaturesIntoTheTempoSequence)
{
    // A ramped flag of 1 becomes curve 0; a flag of 0 or none becomes curve 1, while a curve
    // already there is kept, as 0.5 is. Limits, traced from the third row: start -3 becomes 0, bpm
    // 0 and 5000 become 20 and 300, numerators 0 and 999 become 1 and 256, denominator 0 becomes
    // 1. Missing values give 120 bpm and 4/4. Root tempos are rewritten in pairs with their time
    // signatures; tempos already in the sequence keep their place and bpm text, and their time
    // signatures follow after all of them.
    runCases ({
        { "root tempos: pairs in order, ramped gives curve 0, the old ones go",
          R"(<EDIT><TEMPO startBeat="0" bpm="100" numerator="3" denominator="4" triplets="0" ramped="1"/>
                   <TEMPO startBeat="8" bpm="140.5" numerator="6" denominator="8" triplets="1"/></EDIT>)",
          R"(<EDIT><TEMPOSEQUENCE>
                     <TEMPO startBeat="0" bpm="100.0" curve="0"/><TIMESIG startBeat="0" numerator="3" denominator="4" triplets="0"/>
                     <TEMPO startBeat="8" bpm="140.5" curve="1"/><TIMESIG startBeat="8" numerator="6" denominator="8" triplets="1"/>
                   </TEMPOSEQUENCE></EDIT>)" },

        { "root tempos join an existing sequence; ramped 0 is no ramp",
          R"(<EDIT><TEMPOSEQUENCE/><TEMPO startBeat="4" bpm="90" numerator="4" denominator="4" ramped="0"/></EDIT>)",
          R"(<EDIT><TEMPOSEQUENCE><TEMPO startBeat="4" bpm="90.0" curve="1"/>
                   <TIMESIG startBeat="4" numerator="4" denominator="4" triplets="0"/></TEMPOSEQUENCE></EDIT>)" },

        { "values outside the tempo limits are limited; missing ones get the defaults",
          R"(<EDIT><TEMPO startBeat="-3" bpm="0" numerator="0" denominator="0"/><TEMPO bpm="5000" numerator="999"/>
                   <TEMPO startBeat="2"/></EDIT>)",
          R"(<EDIT><TEMPOSEQUENCE>
                     <TEMPO startBeat="0" bpm="20.0" curve="1"/><TIMESIG startBeat="0" numerator="1" denominator="1" triplets="0"/>
                     <TEMPO startBeat="0" bpm="300.0" curve="1"/><TIMESIG startBeat="0" numerator="256" denominator="4" triplets="0"/>
                     <TEMPO startBeat="2" bpm="120.0" curve="1"/><TIMESIG startBeat="2" numerator="4" denominator="4" triplets="0"/>
                   </TEMPOSEQUENCE></EDIT>)" },

        { "tempos inside the sequence that carry a time signature give it up",
          R"(<EDIT><TEMPOSEQUENCE bpm="120">
                     <TEMPO startBeat="0" bpm="120" numerator="3" denominator="4" triplets="0" ramped="1"/>
                     <TEMPO startBeat="4" bpm="130" curve="0.5"/>
                     <TEMPO startBeat="8" bpm="110" denominator="0"/>
                   </TEMPOSEQUENCE></EDIT>)",
          R"(<EDIT><TEMPOSEQUENCE bpm="120">
                     <TEMPO startBeat="0" bpm="120" curve="0"/>
                     <TEMPO startBeat="4" bpm="130" curve="0.5"/>
                     <TEMPO startBeat="8" bpm="110" curve="1"/>
                     <TIMESIG startBeat="0" numerator="3" denominator="4" triplets="0"/>
                     <TIMESIG startBeat="8" numerator="4" denominator="1" triplets="0"/>
                   </TEMPOSEQUENCE></EDIT>)" },
    });
}

TEST (OldEditConversion, TurnsViewStateMarkersIntoMarkerClips)
{
    // A marker's number becomes markerId and its time becomes start; both fall back to 0 when
    // missing. Name and length are the same for each converted marker, Marker and 2.0. A new track
    // is added at the end of the EDIT, and an existing one gets the markers after the clips it
    // has. Only the MARKER nodes leave the view state: markIn stays.
    runCases ({
        { "a marker track is made when there is none; the old markers leave the view state",
          R"(<EDIT><VIEWSTATE markIn="1"><MARKER number="3" time="1.5"/><MARKER/></VIEWSTATE></EDIT>)",
          R"(<EDIT><VIEWSTATE markIn="1"/>
                   <MARKERTRACK name="Marker" trackType="0">
                     <CLIP name="Marker" markerId="3" type="absoluteMarker" start="1.5" length="2.0"/>
                     <CLIP name="Marker" markerId="0" type="absoluteMarker" start="0.0" length="2.0"/>
                   </MARKERTRACK></EDIT>)" },

        { "the first marker track gets them",
          R"(<EDIT><MARKERTRACK name="A"><CLIP name="x"/></MARKERTRACK><MARKERTRACK name="B"/>
                   <VIEWSTATE><MARKER number="1" time="10"/></VIEWSTATE></EDIT>)",
          R"(<EDIT><MARKERTRACK name="A"><CLIP name="x"/>
                     <CLIP name="Marker" markerId="1" type="absoluteMarker" start="10.0" length="2.0"/></MARKERTRACK>
                   <MARKERTRACK name="B"/><VIEWSTATE/></EDIT>)" },
    });
}

// Old sequences hold times in seconds and are recognised by a ver that is missing or 0. Beats are
// seconds times bpm / 60, divided by the clip's speed: at 120 bpm and speed 2 that is 1.5 * 2 / 2
// = 1.5. At 180 bpm with no speed given, 2 seconds become 6 beats and a length of 1 becomes 3.
TEST (OldEditConversion, RetimesUnversionedMidiFromSecondsToBeats)
{
    // The renaming differs by event: t on a NOTE and time on a CONTROL become b, while a SYSEX
    // keeps the name time and only gets a new value. Other children are left as they are. A length
    // of -1 comes out as 0. Speed 0 gives 100 beats for 1 second at 60 bpm, which means it is
    // limited to 0.01. The row with the root TEMPO needs the rate from the old tempo although that
    // node is moved as well. Without any tempo, the seconds and their names stay untouched.
    runCases ({
        { "120 bpm at speed 2 is one beat a second; versioned sequences are left alone; takes too",
          R"(<EDIT><TEMPOSEQUENCE bpm="120"/>
                   <TRACK><CLIP speed="2">
                     <MIDISEQUENCE><NOTE p="60" t="1.5" l="0.5"/><NOTE t="1" l="-1"/><CONTROL time="3" val="2"/>
                                   <SYSEX time="4" data="F0F7"/><OTHER time="5"/></MIDISEQUENCE>
                     <MIDISEQUENCE ver="1"><NOTE t="1.5" l="0.5"/></MIDISEQUENCE>
                     <TAKES><TAKE><MIDISEQUENCE ver="0"><NOTE t="2" l="1"/></MIDISEQUENCE></TAKE></TAKES>
                   </CLIP></TRACK></EDIT>)",
          R"(<EDIT><TEMPOSEQUENCE bpm="120"/>
                   <TRACK><CLIP speed="2">
                     <MIDISEQUENCE><NOTE p="60" b="1.5" l="0.5"/><NOTE b="1.0" l="0.0"/><CONTROL val="2" b="3.0"/>
                                   <SYSEX time="4.0" data="F0F7"/><OTHER time="5"/></MIDISEQUENCE>
                     <MIDISEQUENCE ver="1"><NOTE t="1.5" l="0.5"/></MIDISEQUENCE>
                     <TAKES><TAKE><MIDISEQUENCE ver="0"><NOTE b="2.0" l="1.0"/></MIDISEQUENCE></TAKE></TAKES>
                   </CLIP></TRACK></EDIT>)" },

        { "a speed of 0 is limited, so beats stay finite",
          R"(<EDIT><TEMPOSEQUENCE bpm="60"/><TRACK><CLIP speed="0"><MIDISEQUENCE><NOTE t="1" l="1"/></MIDISEQUENCE></CLIP></TRACK></EDIT>)",
          R"(<EDIT><TEMPOSEQUENCE bpm="60"/><TRACK><CLIP speed="0"><MIDISEQUENCE><NOTE b="100.0" l="100.0"/></MIDISEQUENCE></CLIP></TRACK></EDIT>)" },

        { "with the oldest tempo layout the first tempo sets the rate",
          R"(<EDIT><TEMPO startBeat="0" bpm="180" numerator="4" denominator="4"/>
                   <TRACK><CLIP><MIDISEQUENCE><NOTE t="2" l="1"/></MIDISEQUENCE></CLIP></TRACK></EDIT>)",
          R"(<EDIT><TRACK><CLIP><MIDISEQUENCE><NOTE b="6.0" l="3.0"/></MIDISEQUENCE></CLIP></TRACK>
                   <TEMPOSEQUENCE><TEMPO startBeat="0" bpm="180.0" curve="1"/>
                     <TIMESIG startBeat="0" numerator="4" denominator="4" triplets="0"/></TEMPOSEQUENCE></EDIT>)" },

        { "no tempo sequence: nothing to go by",
          R"(<EDIT><TRACK><CLIP><MIDISEQUENCE><NOTE t="2" l="1"/></MIDISEQUENCE></CLIP></TRACK></EDIT>)",
          R"(<EDIT><TRACK><CLIP><MIDISEQUENCE><NOTE t="2" l="1"/></MIDISEQUENCE></CLIP></TRACK></EDIT>)" },
    });
}

TEST (OldEditConversion, ConvertsPluginDataAuxSendLevelsAndStepClips)
{
    // The state text is taken without the line breaks around it. An aux send gives up its gain for
    // a slider position, where 6 dB is the top at 1.0; one that has no gain gets no position
    // either. In a step clip, noteNumber and noteValue become note and velocity, and a channel
    // without noteValue gets no velocity. The channels are gathered into one list even when a
    // pattern stands between them, and both lists come after the clip's other children. The steps
    // move from a channel's text into its pattern attribute, trimmed.
    runCases ({
        { "VSTDATA becomes the trimmed state, anywhere in the tree",
          R"(<EDIT><MASTERFILTERS><FILTER type="vst"><VSTDATA>
                 QUJDRA==
               </VSTDATA></FILTER></MASTERFILTERS></EDIT>)",
          R"(<EDIT><MASTERFILTERS><FILTER type="vst" state="QUJDRA=="/></MASTERFILTERS></EDIT>)" },

        { "aux-send decibels become a slider position; -100 dB and below is 0; other gains stay",
          R"(<EDIT><TRACK><FILTER type="auxsend" gain="6"/><FILTER type="auxsend" gain="-100"/>
                   <FILTER type="auxsend" gain="-300"/><FILTER type="volume" gain="-6"/>
                   <FILTER type="auxsend"><VSTDATA>x</VSTDATA></FILTER></TRACK></EDIT>)",
          R"(<EDIT><TRACK><FILTER type="auxsend" auxSendSliderPos="1.0"/><FILTER type="auxsend" auxSendSliderPos="0.0"/>
                   <FILTER type="auxsend" auxSendSliderPos="0.0"/><FILTER type="volume" gain="-6"/>
                   <FILTER type="auxsend" state="x"/></TRACK></EDIT>)" },

        { "an old step clip gets channel and pattern lists; other children stay",
          R"(<EDIT><TRACK><CLIP type="step" name="Beat">
                 <STEPCLIPVIEWSTATE rows="4"/>
                 <CHANNEL noteNumber="36" noteValue="100" name="Kick"/>
                 <PATTERN numNotes="4"><CHANNEL> 1010 </CHANNEL><CHANNEL>0101</CHANNEL></PATTERN>
                 <CHANNEL noteNumber="38"/>
               </CLIP></TRACK></EDIT>)",
          R"(<EDIT><TRACK><CLIP type="step" name="Beat">
                 <STEPCLIPVIEWSTATE rows="4"/>
                 <CHANNELS><CHANNEL name="Kick" note="36" velocity="100"/><CHANNEL note="38"/></CHANNELS>
                 <PATTERNS><PATTERN numNotes="4"><CHANNEL pattern="1010"/><CHANNEL pattern="0101"/></PATTERN></PATTERNS>
               </CLIP></TRACK></EDIT>)" },
    });

    // Between the ends the position follows the level curve.
    auto xml = parse (R"(<EDIT><FILTER type="auxsend" gain="0"/></EDIT>)");
    OldEditConversion::convert (*xml);
    // 0 dB gives exp(-0.3), about 0.741, which fits exp((dB - 6) / 20), the curve that also gives
    // 1.0 at 6 dB. That curve never reaches 0, so the 0.0 at -100 dB in the table is a cut-off of
    // its own. The attribute is text that is read back as a number, hence the tolerance.
    EXPECT_NEAR (xml->getChildElement (0)->getDoubleAttribute ("auxSendSliderPos"), std::exp (-0.3), 1.0e-12);
}

TEST (OldEditConversion, NestsTracksUnderTheFolderTheyName)
{
    // The parentId goes in every row, even where the track could not be moved, so a converted file
    // is not seen as old again. Moves are made in file order and carry the whole subtree: track 3
    // goes into folder 2 first and then travels with it into folder 1. A folder must never end up
    // inside itself. When 1 has moved into 2, the parent that 2 names lies within 2, so 2 stays
    // where it is.
    runCases ({
        { "a track joins the folder whose id it names, at its end",
          R"(<EDIT><FOLDERTRACK mediaId="1/a"><TRACK mediaId="1/c"/></FOLDERTRACK>
                   <TRACK mediaId="1/b" parentId="1/a"/><AUTOMATIONTRACK mediaId="1/d" parentId="1/a"/></EDIT>)",
          R"(<EDIT><FOLDERTRACK mediaId="1/a"><TRACK mediaId="1/c"/><TRACK mediaId="1/b"/>
                   <AUTOMATIONTRACK mediaId="1/d"/></FOLDERTRACK></EDIT>)" },

        { "folders nest inside folders, whatever the order in the file",
          R"(<EDIT><TRACK mediaId="1/3" parentId="1/2"/><FOLDERTRACK mediaId="1/2" parentId="1/1"/>
                   <FOLDERTRACK mediaId="1/1"/></EDIT>)",
          R"(<EDIT><FOLDERTRACK mediaId="1/1"><FOLDERTRACK mediaId="1/2"><TRACK mediaId="1/3"/></FOLDERTRACK></FOLDERTRACK></EDIT>)" },

        { "a parent that names no track, or is no valid id, leaves the track where it is",
          R"(<EDIT><TRACK mediaId="1/1" parentId="1/9"/><TRACK mediaId="0/0" parentId="0/0"/><TRACK parentId=""/></EDIT>)",
          R"(<EDIT><TRACK mediaId="1/1"/><TRACK mediaId="0/0"/><TRACK/></EDIT>)" },

        { "a folder naming itself stays put",
          R"(<EDIT><FOLDERTRACK mediaId="1/1" parentId="1/1"><TRACK mediaId="1/2"/></FOLDERTRACK></EDIT>)",
          R"(<EDIT><FOLDERTRACK mediaId="1/1"><TRACK mediaId="1/2"/></FOLDERTRACK></EDIT>)" },

        { "two folders naming each other: the first moves, the second would loop and stays",
          R"(<EDIT><FOLDERTRACK mediaId="1/1" parentId="1/2"/><FOLDERTRACK mediaId="1/2" parentId="1/1"/></EDIT>)",
          R"(<EDIT><FOLDERTRACK mediaId="1/2"><FOLDERTRACK mediaId="1/1"/></FOLDERTRACK></EDIT>)" },

        { "a folder naming a track inside itself stays put",
          R"(<EDIT><FOLDERTRACK mediaId="1/1" parentId="1/3"><FOLDERTRACK mediaId="1/2"><TRACK mediaId="1/3"/></FOLDERTRACK></FOLDERTRACK></EDIT>)",
          R"(<EDIT><FOLDERTRACK mediaId="1/1"><FOLDERTRACK mediaId="1/2"><TRACK mediaId="1/3"/></FOLDERTRACK></FOLDERTRACK></EDIT>)" },
    });
}

// Each shape alone, and the near misses next to it: the loader's look at the tree must see
// exactly the shapes the conversions act on.
TEST (OldEditConversion, SeesEachOldShapeOnItsOwn)
{
    // Rows with equal input and output are the near misses, where both the detection and the
    // conversion must hold still. Several matter most when the file's bytes are given: CHANNEL and
    // PATTERN stand in the raw text inside a comment or an attribute without being elements,
    // auxsend is spelt with a character reference, and tags come in mixed case. The row with the
    // empty lower-case pattern shows that one old step part is enough to give the clip both lists,
    // with CHANNELS left empty, and that the node keeps its own spelling.
    runCases ({
        { "only the first tempo sequence is looked at",
          R"(<EDIT><TEMPOSEQUENCE/><TEMPOSEQUENCE><TEMPO startBeat="0" bpm="120" triplets="1"/></TEMPOSEQUENCE></EDIT>)",
          R"(<EDIT><TEMPOSEQUENCE/><TEMPOSEQUENCE><TEMPO startBeat="0" bpm="120" triplets="1"/></TEMPOSEQUENCE></EDIT>)" },

        { "a triplets flag alone splits a time signature out",
          R"(<EDIT><TEMPOSEQUENCE><TEMPO startBeat="0" bpm="120" triplets="1"/></TEMPOSEQUENCE></EDIT>)",
          R"(<EDIT><TEMPOSEQUENCE><TEMPO startBeat="0" bpm="120" curve="1"/>
                   <TIMESIG startBeat="0" numerator="4" denominator="4" triplets="1"/></TEMPOSEQUENCE></EDIT>)" },

        { "only the first view state's markers move",
          R"(<EDIT><VIEWSTATE/><VIEWSTATE><MARKER number="1" time="1"/></VIEWSTATE></EDIT>)",
          R"(<EDIT><VIEWSTATE/><VIEWSTATE><MARKER number="1" time="1"/></VIEWSTATE></EDIT>)" },

        { "markers elsewhere than the view state stay",
          R"(<EDIT><TRACK><MARKER number="1"/><TEMPO bpm="90"/></TRACK></EDIT>)",
          R"(<EDIT><TRACK><MARKER number="1"/><TEMPO bpm="90"/></TRACK></EDIT>)" },

        { "an unversioned sequence without events, or with them only inside another sequence, changes nothing",
          R"(<EDIT><TEMPOSEQUENCE/><TRACK><CLIP><MIDISEQUENCE><MIDISEQUENCE ver="1"><NOTE t="1"/></MIDISEQUENCE></MIDISEQUENCE></CLIP></TRACK></EDIT>)",
          R"(<EDIT><TEMPOSEQUENCE/><TRACK><CLIP><MIDISEQUENCE><MIDISEQUENCE ver="1"><NOTE t="1"/></MIDISEQUENCE></MIDISEQUENCE></CLIP></TRACK></EDIT>)" },

        { "a tempo sequence after the tracks still retimes their MIDI",
          R"(<EDIT><TRACK><CLIP><MIDISEQUENCE><CONTROL time="1"/></MIDISEQUENCE></CLIP></TRACK><TEMPOSEQUENCE bpm="60"/></EDIT>)",
          R"(<EDIT><TRACK><CLIP><MIDISEQUENCE><CONTROL b="1.0"/></MIDISEQUENCE></CLIP></TRACK><TEMPOSEQUENCE bpm="60"/></EDIT>)" },

        { "MIDI is retimed only in the clips of top-level tracks",
          R"(<EDIT><TEMPOSEQUENCE/><FOLDERTRACK><TRACK><CLIP><MIDISEQUENCE><NOTE t="1"/></MIDISEQUENCE></CLIP></TRACK></FOLDERTRACK>
                   <TRACK><MIDISEQUENCE><NOTE t="1"/></MIDISEQUENCE></TRACK></EDIT>)",
          R"(<EDIT><TEMPOSEQUENCE/><FOLDERTRACK><TRACK><CLIP><MIDISEQUENCE><NOTE t="1"/></MIDISEQUENCE></CLIP></TRACK></FOLDERTRACK>
                   <TRACK><MIDISEQUENCE><NOTE t="1"/></MIDISEQUENCE></TRACK></EDIT>)" },

        { "a step part outside a clip, or a plug-in's VSTDATA further down, is no old shape",
          R"(<EDIT><TRACK><CHANNEL/><FILTER type="vst"><X><VSTDATA>a</VSTDATA></X></FILTER></TRACK></EDIT>)",
          R"(<EDIT><TRACK><CHANNEL/><FILTER type="vst"><X><VSTDATA>a</VSTDATA></X></FILTER></TRACK></EDIT>)" },

        { "tag names in another case are the same tags",
          R"(<EDIT><Track><Filter type="vst"><VstData>x</VstData></Filter></Track></EDIT>)",
          R"(<EDIT><Track><Filter type="vst" state="x"/></Track></EDIT>)" },

        { "a track inside a folder may carry a parent too",
          R"(<EDIT><FOLDERTRACK mediaId="1/1"><TRACK mediaId="1/2" parentId="1/1"/></FOLDERTRACK></EDIT>)",
          R"(<EDIT><FOLDERTRACK mediaId="1/1"><TRACK mediaId="1/2"/></FOLDERTRACK></EDIT>)" },

        { "an aux send named through a character reference",
          R"(<EDIT><TRACK><FILTER type="&#97;uxsend" gain="6"/></TRACK></EDIT>)",
          R"(<EDIT><TRACK><FILTER type="auxsend" auxSendSliderPos="1.0"/></TRACK></EDIT>)" },

        { "step parts in a comment or in text are no elements",
          R"(<EDIT><!-- <CHANNEL/> --><TRACK name="&lt;PATTERN&gt;"><CLIP type="step"/></TRACK></EDIT>)",
          R"(<EDIT><!-- <CHANNEL/> --><TRACK name="&lt;PATTERN&gt;"><CLIP type="step"/></TRACK></EDIT>)" },

        { "a closing tag spelt in another case",
          R"(<EDIT><TRACK><CLIP><pattern></pattern></CLIP></TRACK></EDIT>)",
          R"(<EDIT><TRACK><CLIP><CHANNELS/><PATTERNS><pattern/></PATTERNS></CLIP></TRACK></EDIT>)" },

        { "a parent on a node that is no track, or below one, means nothing",
          R"(<EDIT><TRACK><CLIP parentId="1/1"><TRACK parentId="1/1"/></CLIP></TRACK></EDIT>)",
          R"(<EDIT><TRACK><CLIP parentId="1/1"><TRACK parentId="1/1"/></CLIP></TRACK></EDIT>)" },
    });
}

//==============================================================================
class OldEditLoading  : public EditTest {};

// Opens one file that mixes three old layouts, a root tempo, a view state marker and a parentId,
// and checks each through the loaded Edit rather than through XML. It shows that the loader runs
// the conversion by itself and that the model can read the result.
TEST_F (OldEditLoading, AnEditOpensAnOldLayoutFileInTheCurrentShape)
{
    auto edit = openEdit (R"(<EDIT appVersion="old">
        <TEMPO startBeat="0" bpm="90" numerator="3" denominator="4" triplets="0"/>
        <VIEWSTATE><MARKER number="2" time="4"/></VIEWSTATE>
        <FOLDERTRACK name="Group" mediaId="1234/10"/>
        <TRACK name="Bass" mediaId="1234/11" parentId="1234/10"/>
        <TRACK name="Keys" mediaId="1234/12"/>
        </EDIT>)");

    auto& tempo = edit->getTempoSequence();
    ASSERT_GE (tempo.getNumTempos(), 1);
    EXPECT_DOUBLE_EQ (tempo.getTempo (0)->getBpm(), 90.0);
    EXPECT_EQ (tempo.getTimeSig (0)->getNumerator(), 3);
    EXPECT_EQ (tempo.getTimeSig (0)->getDenominator(), 4);

    auto folders = tracksOf<FolderTrack> (*edit);
    ASSERT_EQ (folders.size(), 1);
    // Keys names no parent and must stay outside, so the folder holds exactly one track.
    auto inside = folders[0]->getAllSubTracks (false);
    ASSERT_EQ (inside.size(), 1);
    EXPECT_EQ (inside[0]->getName(), "Bass");

    juce::ValueTree markerClip;

    // Searches all marker tracks, so the check does not depend on how many the Edit has or on
    // which of them took the marker.
    for (auto* t : tracksOf<MarkerTrack> (*edit))
        for (auto c : t->state)
            if (c.hasType (IDs::CLIP) && (int) c[IDs::markerId] == 2)
                markerClip = c;

    ASSERT_TRUE (markerClip.isValid());
    EXPECT_EQ (markerClip[IDs::type].toString(), "absoluteMarker");
    EXPECT_DOUBLE_EQ ((double) markerClip[IDs::start], 4.0);
    // The old marker must be gone from the view state, or it would be converted once more after
    // the next save and load.
    EXPECT_EQ (edit->state.getChildWithName (IDs::VIEWSTATE).getChildWithName (IDs::MARKER).isValid(), false);
}

// The text inside old plug-in data and step patterns is no part of the tree the file reads into:
// the loader converts such a file from its XML, so the data survives.
TEST_F (OldEditLoading, PluginDataAndStepPatternsKeepTheirTextThroughTheLoad)
{
    auto edit = openEdit (R"(<EDIT appVersion="old">
        <TRACK name="Synth" mediaId="1234/11">
          <FILTER type="vst" id="1234/20"><VSTDATA>QUJDRA==</VSTDATA></FILTER>
          <CLIP type="step" name="Beat" start="0" length="4" mediaId="1234/21">
            <CHANNEL noteNumber="36" noteValue="100"/>
            <PATTERN><CHANNEL>1010</CHANNEL></PATTERN>
          </CLIP>
        </TRACK>
        </EDIT>)");

    juce::ValueTree filter, clip;

    // Looks two levels down, at the direct children of the top-level nodes, which is where the
    // plug-in and the clip stand. The id and the name pick them out from whatever else the loaded
    // Edit holds.
    for (auto t : edit->state)
        for (auto c : t)
        {
            if (c.hasType (IDs::FILTER) && c[IDs::id].toString() == "1234/20")   filter = c;
            if (c.hasType (IDs::CLIP) && c[IDs::name].toString() == "Beat")       clip = c;
        }

    ASSERT_TRUE (filter.isValid() && clip.isValid());
    EXPECT_EQ (filter[IDs::state].toString(), "QUJDRA==");
    // Goes through the pattern list, its first pattern and that pattern's first channel. A level
    // that is missing gives an invalid tree with empty properties, so the comparison fails without
    // crashing.
    EXPECT_EQ (clip.getChildWithName (IDs::PATTERNS).getChild (0).getChild (0)[IDs::pattern].toString(), "1010");
    // The cast is needed because a property read from XML holds text. The value was called
    // noteNumber in the file.
    EXPECT_EQ ((int) clip.getChildWithName (IDs::CHANNELS).getChild (0)[IDs::note], 36);
}

// The file holds a folder that names itself, two that name each other and a track inside the loop.
// The load must come to an end, lose none of them and leave no folder inside itself.
TEST_F (OldEditLoading, FoldersThatNameEachOtherOrThemselvesLoadAsTheyCan)
{
    auto edit = openEdit (R"(<EDIT>
        <FOLDERTRACK name="Self" mediaId="1234/1" parentId="1234/1"/>
        <FOLDERTRACK name="A" mediaId="1234/2" parentId="1234/3"/>
        <FOLDERTRACK name="B" mediaId="1234/3" parentId="1234/2"/>
        <TRACK name="Audio" mediaId="1234/4" parentId="1234/2"/>
        </EDIT>)");

    juce::StringArray names;

    // Writes each track as its name and, when it has one, the folder it sits in. Only folders and
    // audio tracks are listed, so tracks of other kinds in the Edit do not disturb the comparison.
    for (auto* t : collectAllTracks (*edit))
        if (dynamic_cast<FolderTrack*> (t) != nullptr || dynamic_cast<AudioTrack*> (t) != nullptr)
            names.add (t->getName() + (t->getParentFolderTrack() != nullptr ? " in " + t->getParentFolderTrack()->getName() : juce::String()));

    // Self stays at the top. A moves into B, after which B cannot move into A and stays too. Audio
    // names A and goes there, so it ends up two folders deep.
    EXPECT_EQ (names.joinIntoString (", "), "Self, B, A in B, Audio in A");
}

} // namespace fervaline_test

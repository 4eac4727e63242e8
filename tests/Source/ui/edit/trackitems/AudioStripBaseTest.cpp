/*
 * Exercises the strips that show audio clips in the track view, from their waveform, shading and
 * loop bars to their handle bar, clip effects and dropped plug-ins. A test builds a small edit as
 * rows of clip text, finds the strip by clip name and then judges it by painted pixels, by driven
 * mouse input or by the state of the clip. The fixture's services stand between the tests and the
 * user: answers to menus are queued before the click that needs them, and bubbles are read back
 * afterwards. Waveforms, menus and change notices arrive through the message loop, so a test has
 * to wait or pump before it looks. Undo checks rest on the edit's one undo manager and on where
 * its transactions begin.
 */
#include "AudioStripTestFixture.h"
#include "ui/ColourVariables.h"
#include "ui/edit/trackitems/StripComponentButtons.h"
#include "../../support/ComponentTestHelpers.h"
#include "ui/plugins/FilterComponent.h"
#include "ui/plugins/NewPluginDragSource.h"

#include <fervaline_engine/model/clips/fervaline_ClipEffect.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

using namespace fervaline_engine;
using fervaline_test::AudioStripTest;

namespace
{
    /** The rows of a column range where the image differs from the background colour. */
    juce::Array<int> rowsDrawnIn (const juce::Image& image, int x0, int x1, juce::Colour background)
    {
        // Rows come out in rising order and at most once, so getFirst() is the topmost drawn row.
        // An empty result means that nothing stood out from the background.
        juce::Array<int> rows;

        // The first and last rows are left out, so a line along the strip's top or bottom edge
        // does not count as waveform.
        for (int y = 1; y < image.getHeight() - 1; ++y)
            for (int x = x0; x < x1; ++x)
                if (std::abs (image.getPixelAt (x, y).getBrightness() - background.getBrightness()) > 0.05f)
                {
                    // One differing pixel is enough for the row, and leaving the column loop here
                    // keeps the row from being added again.
                    rows.add (y);
                    break;
                }

        return rows;
    }

    /** The component painted over black, so that every pixel is opaque. */
    juce::Image paintOnBlack (juce::Component& c)
    {
        // A component can have no width or height yet, but an image needs at least one pixel each
        // way, hence the lower limit of 1.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        c.paintEntireComponent (g, true);
        return image;
    }

    // Compares each colour channel with a tolerance of 2 out of 255, which absorbs the rounding of
    // alpha blending. Alpha is not compared, so both colours should already be blended onto an
    // opaque one.
    bool isNear (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
                && std::abs (a.getBlue() - b.getBlue()) <= 2;
    }

    // The ground that paintOnBlack fills. Expected colours are built with black.overlaidWith
    // (...), so they go through the same blending as the painted pixels.
    const juce::Colour black (juce::Colours::black);

    /** Summed coverage of the columns, in pixels, at one row of an image drawn on transparency. */
    float coverageAtRow (const juce::Image& image, int x0, int x1, int y)
    {
        // Alpha stands for coverage, so a bar 0.1 pixels wide adds about 0.1 even when it is
        // spread over two columns. The range is half-open and is clipped to the image, so a caller
        // may pass columns beyond its edges.
        float sum = 0.0f;

        for (int x = juce::jmax (0, x0); x < juce::jmin (image.getWidth(), x1); ++x)
            sum += image.getPixelAt (x, y).getFloatAlpha();

        return sum;
    }
}

//==============================================================================
class AudioStripBaseTest  : public AudioStripTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the setting below is written to the services
        // it prepares.
        AudioStripTest::SetUp();
        services.setUserSetting ("clipNamesVisible", false);   // no text over the waveform
    }

    /** One track of the named clips, each playing its item. */
    AudioStripBase& openOne (const juce::String& clipText, const juce::String& name = "A")
    {
        // The clip text may hold several clips. Only the strip called name is returned, so a test
        // that needs another one looks it up with stripNamed.
        openRows (row ("t1", clipText));
        auto* strip = stripNamed (name);
        EXPECT_NE (strip, nullptr);
        return *strip;
    }

    // Shows the strip's buttons and returns the bar that holds them. Tests call it again for each
    // use instead of keeping the reference across clicks that may change the strip.
    StripComponentButtons& barOf (AudioStripBase& strip)
    {
        strip.showButtons();
        auto* bar = dynamic_cast<StripComponentButtons*> (strip.getButtons());
        EXPECT_NE (bar, nullptr);
        return *bar;
    }
};

//==============================================================================
TEST_F (AudioStripBaseTest, WaveAndEditClipsGetAudioStripsAndOtherClipsDoNot)
{
    auto item = makeSine ("sine");
    openRows (row ("t1", waveClip ("A", item, 1.0, 2.0)
                         + "<CLIP type=\"midi\" name=\"M\" start=\"5\" length=\"1\" mediaId=\"1234/9001\"/>"));

    EXPECT_NE (stripNamed ("A"), nullptr);
    // The MIDI clip must have a component of its own. Without this check the missing strip below
    // could simply mean that the clip was not loaded.
    ASSERT_NE (componentOf (clipNamed ("M")), nullptr);
    EXPECT_EQ (stripNamed ("M"), nullptr);
}

TEST_F (AudioStripBaseTest, WhatTheStripShowsForEachKindOfSource)
{
    auto good = makeSine ("good");
    auto folderFile = project->getDirectory().getChildFile ("folder.wav");
    // A directory with an audio file's name: the path exists, yet there is nothing in it to read
    // as audio.
    folderFile.createDirectory();
    auto folderItem = project->createNewItem (folderFile, "wave", "folder", {}, 5, false);
    auto textFile = project->getDirectory().getChildFile ("text.wav");
    textFile.replaceWithText ("not audio at all");
    auto textItem = project->createNewItem (textFile, "wave", "text", {}, 5, false);

    // Only a file that exists but holds no audio gives a message. The directory shows neither
    // waveform nor message, so a missing thumbnail alone does not tell the cases apart.
    struct Case { const char* name; ProjectItem::Ptr item; bool thumbnail; juce::String message; };
    const Case cases[] = {
        { "a readable file",        good,       true,  {} },
        { "a directory",            folderItem, false, {} },
        { "not an audio file",      textItem,   false, "(Can't read this file)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& strip = openOne (waveClip ("A", c.item, 1.0, 2.0));
        EXPECT_EQ (strip.getThumbnail() != nullptr, c.thumbnail);
        EXPECT_EQ (strip.getMessage(), c.message);
        paintOnBlack (strip);   // every case paints without trouble
    }

    // A file deleted while it is shown: the next look drops the waveform.
    auto& strip = openOne (waveClip ("A", good, 1.0, 2.0));
    ASSERT_NE (strip.getThumbnail(), nullptr);
    // The file manager lets go of its files before the deletion. The strip still has its thumbnail
    // at this point and drops it in updateThumbnail.
    AudioFileManager::getInstance().clearFiles();
    ASSERT_TRUE (good->getSourceFile().deleteFile());
    strip.updateThumbnail();
    EXPECT_EQ (strip.getThumbnail(), nullptr);
    // A vanished file leaves the message empty, unlike the text file above, which exists but
    // cannot be read.
    EXPECT_TRUE (strip.getMessage().isEmpty());
    paintOnBlack (strip);
}

//==============================================================================
// Strips 58 high (rows of 60): the waveform area starts at row 2 and is 54 rows high; a stereo
// clip's left channel takes rows 2 .. 29 (centre 15.5), its right one rows 29 .. 56 (centre 42.5).
TEST_F (AudioStripBaseTest, WaveformRowsFollowLevelChannelsAndPan)
{
    auto full = makeSine ("full");
    auto half = makeWave ("half", { "synth", "4", "sine", "100", "vol", "0.5" });

    struct Case
    {
        // The expected top rows follow from centre minus half height times level. At half scale
        // the left channel gives 15.5 - 13.5 * 0.5 = 8.75, so row 9. One channel over all 54 rows
        // gives 29 - 27 * 0.5 = 15.5, so row 16. Pan -1 doubles the left level to 1.0, which
        // brings it back to row 2.
        const char* name;
        ProjectItem::Ptr item;
        juce::String attributes;
        int topRow;                 // the first row drawn, within 1
        // Rows that must hold waveform and rows that must not. With pan -1 the empty rows 38 and
        // 50 lie on either side of the right channel's centre at 42.5, so a flat line drawn there
        // does no harm.
        std::vector<int> drawn, empty;
    };

    const Case cases[] = {
        { "full scale reaches the top",            full, {},                    2,  { 10, 50 },     {} },
        { "half scale reaches a quarter",          half, {},                    9,  { 12, 45 },     { 6, 30 } },
        { "right channel off: left over all rows", half, "channels=\"l\"",      16, { 20, 30, 40 }, { 10, 48 } },
        { "left channel off: right over all rows", half, "channels=\"r\"",      16, { 20, 30, 40 }, { 10, 48 } },
        { "pan -1: left doubled, right flat",      half, "pan=\"-1\"",          2,  { 5, 25 },      { 38, 50 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& strip = openOne (waveClip ("A", c.item, 0.0, 4.0, c.attributes));
        // The thumbnail is filled in the background. Painting earlier could measure a waveform
        // that is missing or only partly loaded.
        ASSERT_TRUE (waitForWaveform (strip));
        auto image = paintOnBlack (strip);
        // Ten columns at each side are left out so that the strip's own edges are not measured.
        auto rows = rowsDrawnIn (image, 10, strip.getWidth() - 10, black.overlaidWith (audioClipBackground));
        // This has to stop the test, because getFirst() on an empty array returns 0 and would pass
        // for a real row.
        ASSERT_FALSE (rows.isEmpty());
        EXPECT_NEAR (rows.getFirst(), c.topRow, 1);

        for (auto r : c.drawn)
            EXPECT_TRUE (rows.contains (r)) << "row " << r;

        for (auto r : c.empty)
            EXPECT_FALSE (rows.contains (r)) << "row " << r;
    }
}

TEST_F (AudioStripBaseTest, GreyShadingBeforeTheSourceOnlyForANegativeOffset)
{
    auto half = makeWave ("half", { "synth", "4", "sine", "100", "vol", "0.5" });
    const auto background = black.overlaidWith (audioClipBackground);
    // The shading is translucent grey over the clip background, so the expected colour is blended
    // in the same order as it is painted.
    const auto shaded = background.overlaidWith (juce::Colours::grey.withAlpha (0.3f));

    for (double offset : { -1.0, 0.0 })
    {
        SCOPED_TRACE (offset);
        auto& strip = openOne (waveClip ("A", half, 1.0, 3.0));
        // The offset is written straight into the clip's state without an undo manager, before the
        // waveform is awaited and painted.
        strip.getClip().state.setProperty ("offset", offset, nullptr);
        ASSERT_TRUE (waitForWaveform (strip));
        auto image = paintOnBlack (strip);

        // Row 30 lies between the two channels' waveforms of a half-scale sine.
        const int beforeSource = strip.getWidth() / 6, inSource = strip.getWidth() * 2 / 3;
        // The clip lasts 3 seconds, so a sixth of its width is 0.5 s in and two thirds is 2 s in.
        // With offset -1 these are source times -0.5 s and 1 s, one before the source and one
        // inside it. With offset 0 both are inside.
        auto pixel = image.getPixelAt (beforeSource, 30);
        // Comparing the two truth values tests both directions: shaded for -1, and not shaded for
        // 0.
        EXPECT_EQ (isNear (pixel, shaded), offset < 0) << pixel.toDisplayString (true).toStdString();
        EXPECT_TRUE (isNear (image.getPixelAt (inSource, 30), background));
    }
}

TEST_F (AudioStripBaseTest, AStripWhollyUnderALaterStripIsDrawnOnlyInTheCoveredColour)
{
    auto full = makeSine ("full");
    // A runs from 1 to 3 s and B from 0.5 to 3.5 s, so B covers A with half a second to spare at
    // each end.
    auto& strip = openOne (waveClip ("A", full, 1.0, 2.0) + waveClip ("B", full, 0.5, 3.0));
    auto* cover = stripNamed ("B");
    ASSERT_NE (cover, nullptr);
    ASSERT_TRUE (waitForWaveform (strip));

    // Calls drawThumbnail directly, so that the count holds waveform pixels and no other part of
    // the strip. Rows 2 to 55 are the waveform area. Blended edge pixels match neither colour and
    // are not counted.
    auto countOf = [&strip] (juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (black);
        strip.drawThumbnail (g, strip.getAudioClip(), *strip.getThumbnail(), strip.getLocalBounds(), 2, 54);
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (isNear (image.getPixelAt (x, y), black.overlaidWith (colour)))
                    ++n;

        return n;
    };

    const auto uncovered = strip.getWaveformColour (true), covered = strip.getWaveformColour (false);
    // If the two colours were equal, both counts would be the same and the checks below would
    // prove nothing.
    ASSERT_NE (uncovered, covered);

    // The control: in front of B, A is drawn as uncovered.
    strip.toFront (false);
    EXPECT_GT (countOf (uncovered), 100);
    EXPECT_EQ (countOf (covered), 0);

    // Only the stacking order changes between the two halves of the test. The clips, their times
    // and the waveform stay as they were, so the change of colour can come from nothing else.
    cover->toFront (false);
    EXPECT_EQ (countOf (uncovered), 0);
    EXPECT_GT (countOf (covered), 100);
}

TEST_F (AudioStripBaseTest, LoopBarsAreATwentiethOfTheirSpacingBetweenATenthAndTwoPixels)
{
    auto full = makeSine ("full");
    auto& strip = openOne (waveClip ("A", full, 0.0, 8.0));
    auto& clip = strip.getAudioClip();
    // The clip starts at 0 and lasts 8 s, so the strip's width divided by 8 turns the pixel
    // spacings of the table into loop lengths. On a strip 800 pixels wide, 40 pixels would be 0.4
    // s.
    const double pixelsPerSecond = strip.getWidth() / 8.0;

    // The width is the spacing divided by 20, held between 0.1 and 2. A spacing of 100 would give
    // 5 and is cut to 2, while 20 gives 1 and 2 gives exactly the lower limit of 0.1.
    struct Case { const char* name; double loopPixels; float width; };
    const Case cases[] = {
        { "40 pixels apart: 2 wide",    40.0, 2.0f },
        { "100 pixels apart: still 2",  100.0, 2.0f },
        { "20 pixels apart: 1 wide",    20.0, 1.0f },
        { "2 pixels apart: 0.1 wide",   2.0, 0.1f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const double loopLength = c.loopPixels / pixelsPerSecond;
        clip.setLoopRange ({ 0.0, loopLength });
        // The loop must have been taken over as asked, since a changed length would move the bars
        // away from where they are measured.
        ASSERT_NEAR (clip.getLoopLength(), loopLength, 1.0e-9);

        // The image is left transparent here, as coverageAtRow reads alpha and a filled background
        // would count as full coverage.
        juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        {
            juce::Graphics g (image);
            strip.drawLoopLines (g, clip, 0, strip.getWidth());
        }

        // The first boundary lies one loop in; measure its bar alone.
        const int x = juce::roundToInt (strip.itemTimeToX (loopLength));
        // Half the spacing to each side keeps the neighbouring bars out. At 2 pixels apart this is
        // 1, a window of two columns.
        const int reach = juce::jmax (1, (int) c.loopPixels / 2);
        // The bars are drawn in a translucent colour, so dividing by its alpha makes one fully
        // covered column count as 1.
        EXPECT_NEAR (coverageAtRow (image, x - reach, x + reach, 10) / laneText.getFloatAlpha(), c.width, 0.06f);
    }
}

//==============================================================================
// The view shows 0 .. 10 s over the lane; the clip loops 1-second passes from 0 .. 8 s.
class AudioStripLoopDragTest  : public AudioStripBaseTest
{
protected:
    // Returns the strip of an 8-second clip with a 1-second loop, ready to paint and drag.
    // Boundary n then lies at clip time n - offset.
    AudioStripBase& openLooped (double offset = 0.0)
    {
        auto full = makeSine ("full");
        auto& strip = openOne (waveClip ("A", full, 0.0, 8.0));
        auto& clip = strip.getAudioClip();
        clip.setLoopRange ({ 0.0, 1.0 });
        clip.state.setProperty ("offset", offset, nullptr);
        // Keeps the set-up apart from what the test does next, so that undoing a drag cannot also
        // take back the loop range.
        edit->getUndoManager().beginNewTransaction();
        relayOut();
        // The strip is looked up again after the new layout, and the reference from before it is
        // not used any more.
        auto& shown = *stripNamed ("A");
        EXPECT_TRUE (waitForWaveform (shown));
        return shown;
    }

    float xOfClipTime (AudioStripBase& strip, double t) const   { return (float) strip.itemTimeToX (t); }
};

TEST_F (AudioStripLoopDragTest, LoopHandlesReachFourPixelsInSecondsAndNeverAtTheLoopStart)
{
    auto& strip = openLooped();
    // With offset 0 and a loop of 1 s, the boundary at 2 s has index 2. The position is rounded to
    // a whole pixel because getLoopLineIndexAt takes whole pixels.
    const int bx = juce::roundToInt (strip.itemTimeToX (2.0));

    // An index of -1 means no handle. The table tries 4 and 5 pixels on the left but 3 and 5 on
    // the right, and its last entry is the clip's start, where a pass begins but nothing can be
    // dragged.
    struct Case { int x; int index; };
    const Case cases[] = { { bx, 2 }, { bx - 4, 2 }, { bx + 3, 2 }, { bx - 5, -1 }, { bx + 5, -1 },
                           { juce::roundToInt (strip.itemTimeToX (0.0)), -1 } };

    for (auto& c : cases)
        EXPECT_EQ (strip.getLoopLineIndexAt (c.x), c.index) << "x " << c.x << " boundary at " << bx;
}

TEST_F (AudioStripLoopDragTest, TheSecondBoundaryDraggedToTGivesHalfOfOffsetPlusT)
{
    auto& strip = openLooped (0.25);
    auto& clip = strip.getAudioClip();

    // Something the user did just before the press stays when the drag is undone.
    clip.setName ("renamed");

    const float y = 40.0f;
    fervaline_test::MouseDriver mouse (strip, &services);
    // Boundary 2 lies at 2 * 1.0 - 0.25 = 1.75 s. The check that follows makes sure that the press
    // will land on a handle with that index.
    const float boundary2 = xOfClipTime (strip, 2.0 - 0.25);
    ASSERT_EQ (strip.getLoopLineIndexAt (juce::roundToInt (boundary2)), 2);
    const double loopBefore = clip.getLoopLength();

    mouse.down ({ boundary2, y });
    EXPECT_TRUE (strip.isHoldingTransport());
    mouse.drag ({ xOfClipTime (strip, 2.5), y });
    mouse.drag ({ xOfClipTime (strip, 3.0), y });
    // Mouse positions are turned into times by whole pixels, so t is read back from the rounded
    // pixel. Using 3.0 itself would miss the tight tolerance below.
    const double t = strip.xToItemTime (juce::roundToInt (xOfClipTime (strip, 3.0)));
    mouse.up ({ xOfClipTime (strip, 3.0), y });
    // The transport is held from press to release only, and a drag must not leave it held.
    EXPECT_FALSE (strip.isHoldingTransport());

    // Boundary n lies at n times the loop length minus the offset, so the length is (offset + t) /
    // n. For t near 3 this is (0.25 + 3) / 2 = 1.625 s.
    EXPECT_NEAR (clip.getLoopLength(), (0.25 + t) / 2.0, 1.0e-6);

    // Dragging to before the clip's start keeps a loop of 0.01 s.
    mouse.down ({ xOfClipTime (strip, 2.0 * clip.getLoopLength() - 0.25), y });
    // At x 0 the formula still gives (0.25 + 0) / 2 = 0.125 s. Only the next step, far to the left
    // of the strip, makes it negative and brings in the lower limit.
    mouse.drag ({ 0.0f, y });
    mouse.drag ({ -200.0f, y });
    mouse.up ({ -200.0f, y });
    EXPECT_NEAR (clip.getLoopLength(), AudioStripBase::minLoopLength, 1.0e-9);

    // Each drag is one undo step, and the rename made before the first press survives.
    edit->getUndoManager().undo();
    EXPECT_NEAR (clip.getLoopLength(), (0.25 + t) / 2.0, 1.0e-6);
    // The second undo takes back the first drag. The rename was made after the set-up's
    // transaction began, so it survives only if the press opens a transaction of its own.
    edit->getUndoManager().undo();
    EXPECT_NEAR (clip.getLoopLength(), loopBefore, 1.0e-9);
    EXPECT_EQ (clip.getName(), "renamed");
}

TEST_F (AudioStripLoopDragTest, NarrowStripsHaveNoLoopHandleAndDrawNothing)
{
    auto& strip = openLooped();

    // Two separate limits: a loop handle needs more than 16 pixels of width, while painting starts
    // at 32. At 17 and 31 the strip therefore reacts to the mouse although it draws nothing.
    struct Case { int width; bool handle; bool drawn; };
    const Case cases[] = { { 16, false, false }, { 17, true, false }, { 31, true, false }, { 32, true, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        strip.setBounds (strip.getX(), strip.getY(), c.width, strip.getHeight());
        // A loop boundary near the middle of the narrow strip.
        auto& clip = strip.getAudioClip();
        // Half of the visible time puts the first boundary in the middle, near x 16 on a strip 32
        // wide. It is thus as far from both ends as the width allows.
        clip.setLoopRange ({ 0.0, (strip.getVisibleEndTime() - strip.getVisibleStartTime()) / 2.0 });
        const int bx = juce::roundToInt (strip.itemTimeToX (clip.getLoopLength()));

        fervaline_test::MouseDriver mouse (strip, &services);
        mouse.move ({ (float) bx, 40.0f });
        EXPECT_EQ (strip.isMouseOverLoopLine(), c.handle);

        auto image = paintOnBlack (strip);
        auto rows = rowsDrawnIn (image, 1, c.width - 1, black.overlaidWith (audioClipBackground));
        EXPECT_EQ (! rows.isEmpty(), c.drawn);
    }
}

//==============================================================================
TEST_F (AudioStripBaseTest, HandlesShowByBarWidthAndWhichEndsAreOnScreen)
{
    auto full = makeSine ("full");
    auto& strip = openOne (waveClip ("A", full, 1.0, 2.0));
    auto& lane = *strip.getLane();
    const int laneWidth = lane.getWidth();

    // The numbers are button modes. Modes 0 and 1 disappear when the clip's start is off screen, 7
    // and 8 when its end is. Mode 6 is the effects button and needs a width of 166.
    struct Case { const char* name; int x, width; juce::Array<int> shown; };
    const Case cases[] = {
        { "44 wide: no handles",            10, 44,  {} },
        { "120 wide, both ends on screen",  10, 120, { 0, 1, 2, 3, 4, 5, 7, 8 } },
        { "165 wide: no effects button",    10, 165, { 0, 1, 2, 3, 4, 5, 7, 8 } },
        { "166 wide: effects button",       10, 166, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "start off screen",               -50, 200, { 2, 3, 4, 5, 6, 7, 8 } },
        { "end off screen",                 laneWidth - 100, 200, { 0, 1, 2, 3, 4, 5, 6 } },
        { "both ends off screen",           -50, laneWidth + 100, { 3, 4, 5, 6 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        strip.setBounds (c.x, 0, c.width, 60);
        auto& bar = barOf (strip);
        // Two neighbouring cases are both 200 wide and differ only in position. JUCE calls
        // resized() by itself only on a change of size, so the layout is run here by hand.
        bar.resized();

        juce::Array<int> shown;

        // Runs past the highest expected mode, so an unexpected button at 9 or 10 would be
        // noticed. A mode without a button counts as not shown.
        for (int mode = 0; mode <= 10; ++mode)
            if (auto* b = bar.getButton (mode); b != nullptr && b->isVisible())
                shown.add (mode);

        EXPECT_EQ (shown, c.shown);
    }

    // The bar still drags the clip when it shows no handles.
    EXPECT_TRUE (barOf (strip).isVisible());
}

TEST_F (AudioStripBaseTest, AltStretchesOnlyOnTheStartAndEndHandles)
{
    auto full = makeSine ("full");

    // Modes 2 and 3 are the controls: they are dragged with Alt in the same way but must leave the
    // speed alone.
    for (int mode : { 0, 1, 2, 3, 7, 8 })
    {
        SCOPED_TRACE (mode);
        auto& strip = openOne (waveClip ("A", full, 2.0, 2.0));
        strip.setBounds (strip.getBounds().withWidth (strip.getWidth()));
        auto& bar = barOf (strip);
        auto* handle = bar.getButton (mode);
        ASSERT_NE (handle, nullptr);
        ASSERT_TRUE (handle->isVisible());

        const bool stretches = mode == 0 || mode == 1 || mode == 7 || mode == 8;
        fervaline_test::MouseDriver mouse (*handle, &services);
        const juce::Point<float> from (2.0f, 5.0f);
        // Modes below 4 are pulled left and the others right. The clip starts at 2 s, which leaves
        // room for the leftward drag.
        const float dx = mode < 4 ? -30.0f : 30.0f;
        mouse.down (from, juce::ModifierKeys::altModifier);
        mouse.drag (from + juce::Point<float> (dx / 3, 0));
        mouse.drag (from + juce::Point<float> (dx, 0));
        mouse.up (from + juce::Point<float> (dx, 0));

        auto* clip = clipNamed ("A");
        // The speed ratio tells stretching from plain resizing, since only stretching moves it
        // away from 1.
        EXPECT_EQ (std::abs (clip->getSpeedRatio() - 1.0) > 1.0e-6, stretches);
    }
}

TEST_F (AudioStripBaseTest, HandleStepsBetweenTwoLoopTurnsMakeOneStep)
{
    auto full = makeSine ("full");
    auto& strip = openOne (waveClip ("A", full, 2.0, 2.0));
    auto& bar = barOf (strip);
    auto* end = bar.getButton (DragClipsOperation::endKeepSync);
    ASSERT_NE (end, nullptr);
    auto* clip = clipNamed ("A");
    auto& lane = *strip.getLane();

    fervaline_test::MouseDriver mouse (*end, &services);
    // Taken before the press, because the handle sits at the clip's end and moves once the drag is
    // applied. The lane stays put, so the release can be worked out from this point.
    const auto downInLane = lane.getLocalPoint (end, juce::Point<float> (2.0f, 5.0f));
    mouse.down ({ 2.0f, 5.0f });
    const double endBefore = clip->getEnd();

    // Three steps arrive without the message loop running in between. Their positions can all be
    // relative to the handle because nothing has moved it yet.
    for (float dx : { 10.0f, 20.0f, 40.0f })
        mouse.drag ({ 2.0f + dx, 5.0f });

    EXPECT_TRUE (end->hasPendingStep());
    // An exact comparison is right here, as the end must not have been written at all.
    EXPECT_EQ (clip->getEnd(), endBefore);   // nothing applied before the loop turns

    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Only the last step counts, 40 pixels and not 10 + 20 + 40. Pixels become seconds by the
    // lane's visible length over its width: with 10 s over 1000 pixels, 40 pixels would be 0.4 s.
    const double expected = endBefore + 40.0 * lane.getVisibleLength() / lane.getWidth();
    EXPECT_NEAR (clip->getEnd(), expected, 0.02);
    EXPECT_FALSE (end->hasPendingStep());

    // The release where the mouse is, wherever the lanes have moved the handle meanwhile.
    mouse.up (end->getLocalPoint (&lane, downInLane.translated (40.0f, 0.0f)));
    EXPECT_NEAR (clip->getEnd(), expected, 0.02);
    // One undo has to bring back the exact end, so the applied step and the release must share a
    // transaction.
    edit->getUndoManager().undo();
    EXPECT_NEAR (clip->getEnd(), endBefore, 1.0e-9);
}

TEST_F (AudioStripBaseTest, LoopToggleLinkAndEffectsButtons)
{
    auto full = makeSine ("full");
    auto& strip = openOne (waveClip ("A", full, 2.0, 3.0));
    auto* clip = clipNamed ("A");

    // Loop: on with two passes of the clip's length, then off again.
    barOf (strip).buttonClicked (DragClipsOperation::loopToggle);
    EXPECT_TRUE (clip->isLooping());
    // The clip is 3 s long, and two passes of it make 6 s.
    EXPECT_NEAR (clip->getLength(), 6.0, 1.0e-9);
    EXPECT_TRUE (barOf (strip).isButtonOn (DragClipsOperation::loopToggle));
    barOf (strip).buttonClicked (DragClipsOperation::loopToggle);
    EXPECT_FALSE (clip->isLooping());

    // Link, without a link group: the bubble that says how to make one.
    services.clearShownItems();
    // Without a link group there is no menu to answer, so no answer is queued and the bubble is
    // there as soon as the click returns.
    barOf (strip).buttonClicked (DragClipsOperation::linkedCopy);
    auto shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().text, "Drag this button to create a linked copy of this clip.");

    // With one: the menu answers after the click, and only while the clip still exists.
    clip->setLinkGroupID (ProjectItemID (5, 6));
    // The answer must be waiting before the click, because the menu takes it when the message loop
    // runs. Item 2 is the one that unlinks the clip.
    services.addAnswer (2);
    barOf (strip).buttonClicked (DragClipsOperation::linkedCopy);
    EXPECT_TRUE (clip->isLinked());   // not yet: the menu is shown from the message loop
    ASSERT_TRUE (fervaline_test::pumpUntil ([clip] { return ! clip->isLinked(); }));

    clip->setLinkGroupID (ProjectItemID (5, 6));
    // Holds a reference, so that the clip can still be asked about its link after it has been
    // taken off its track.
    Clip::Ptr kept (clip);
    services.addAnswer (2);
    barOf (strip).buttonClicked (DragClipsOperation::linkedCopy);
    clip->removeFromParentTrack();
    // Nothing is expected to happen, so there is no condition to wait for. The loop simply runs
    // long enough for the pending menu to be handled.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (kept->isLinked());
}

TEST_F (AudioStripBaseTest, ClipEffectsMenuShowsAndRemovesTheEffects)
{
    auto full = makeSine ("full");
    auto& strip = openOne (waveClip ("A", full, 2.0, 3.0, "effectsVisible=\"0\""),  "A");
    auto& clip = strip.getAudioClip();
    // The effects node is added by hand, without undo. It is enough to light the effects button,
    // although the effects themselves are still hidden.
    clip.state.appendChild (juce::ValueTree ("EFFECTS"), nullptr);
    ASSERT_TRUE (barOf (strip).isButtonOn (DragClipsOperation::clipEffectsMenu));

    services.addAnswer (StripComponentButtons::showEffectsId);
    barOf (strip).buttonClicked (DragClipsOperation::clipEffectsMenu);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&clip] { return clip.getEffectsVisible(); }));

    juce::StringArray items;

    const auto menu = barOf (strip).createClipEffectsMenu();

    // The iterator does not enter sub-menus here. An item is listed as its id, a space and its
    // text, so the separator appears as "0 " and the "Add effect" entry also has id 0.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);

    EXPECT_EQ (items.joinIntoString (", "), "65281 Show Clip Effects, 65282 Remove all Effects, 0 , 0 Add effect");

    // The strip's clip-effects editor goes as soon as the EFFECTS node does.
    strip.setClipEffectsEditor (std::make_unique<juce::Component>());
    ASSERT_NE (strip.getClipEffectsEditor(), nullptr);

    // Answers are used up in order: the first picks the menu item, the second confirms the
    // removal.
    services.addAnswer (StripComponentButtons::removeAllEffectsId);
    services.addAnswer (1);   // the confirmation
    barOf (strip).buttonClicked (DragClipsOperation::clipEffectsMenu);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&clip] { return ! clip.state.getChildWithName ("EFFECTS").isValid(); }));
    // Checked straight after the node is gone, with no further pumping, so the editor must not
    // outlive the node until some later message.
    EXPECT_EQ (strip.getClipEffectsEditor(), nullptr);
}

TEST_F (AudioStripBaseTest, AnEffectAddedFromTheClipMenuIsRenderedAndPlayed)
{
    auto full = makeSine ("full");
    auto& strip = openOne (waveClip ("A", full, 0.0, 2.0), "A");
    auto& clip = strip.getAudioClip();
    clip.state.appendChild (juce::ValueTree ("EFFECTS"), nullptr);

    // The "Add effect" sub-menu lists the effect types in their sections.
    juce::StringArray types;
    const auto menu = barOf (strip).createClipEffectsMenu();

    // Enters the sub-menus this time. Ids of 0 are separators and sub-menu headings, and those
    // from showEffectsId up are the show and remove commands, which leaves the effect types.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID > 0 && it.getItem().itemID < StripComponentButtons::showEffectsId)
            types.add (it.getItem().text);

    EXPECT_EQ (types.joinIntoString (", "), "Volume, Fade In/Out, Step Volume, Pitch Shift, Tape Stop/Start, Warp Time, "
                                            "Plugin, Reverse, Normalise, Mono, Phase Invert");

    // The id of a type's menu item is the number of the type itself, so the enum value serves as
    // the answer.
    services.addAnswer ((int) ClipEffect::EffectType::invert);
    barOf (strip).buttonClicked (DragClipsOperation::clipEffectsMenu);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&clip]
    {
        return clip.state.getChildWithName ("EFFECTS").getChildWithProperty ("type", "invert").isValid();
    }));

    // The clip then plays the chain's render: its source turned upside down.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&clip]
    {
        auto played = clip.getPlaybackFile();
        return played.getFile().getFileName().startsWith ("render_") && played.getSampleRate() > 0.0
                && clip.getCurrentRenderJob() == nullptr;
    }, 30000));

    auto read = [] (const juce::File& f)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (f));
        // A file that no format can open gives a buffer of no samples, so a failed render shows up
        // as a difference in length.
        juce::AudioBuffer<float> b (2, reader != nullptr ? (int) reader->lengthInSamples : 0);
        if (reader != nullptr)
            reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    };

    auto rendered = read (clip.getPlaybackFile().getFile());
    auto source = read (full->getSourceFile());
    // Stops the test on a mismatch, because the lines below index sample 1000 without checking the
    // length.
    ASSERT_EQ (rendered.getNumSamples(), source.getNumSamples());
    // The tolerance is two steps of a 16-bit sample, which leaves room for rounding in the render.
    EXPECT_NEAR (rendered.getSample (0, 1000), -source.getSample (0, 1000), 1.0 / 16384.0);
    EXPECT_GT (std::abs (source.getSample (0, 1000)), 0.01f);   // the control: a sample that inverting changes
}

TEST_F (AudioStripBaseTest, AFadeInIsDrawnOverItsOwnSpanOnly)
{
    auto half = makeWave ("half", { "synth", "4", "sine", "100", "vol", "0.5" });

    // Returns the painted strip together with the column of 1 s, where the longer fade ends. The
    // clip starts at 0 and lasts 4 s, so that is a quarter of the way across.
    auto paintWithFade = [&] (double fadeIn)
    {
        auto& strip = openOne (waveClip ("A", half, 0.0, 4.0, "fadeIn=\"" + juce::String (fadeIn) + "\""));
        EXPECT_TRUE (waitForWaveform (strip));
        return std::pair { paintOnBlack (strip), juce::roundToInt (strip.itemTimeToX (1.0)) };
    };

    auto [plain, fadeEndX] = paintWithFade (0.0);
    auto [faded, ignored] = paintWithFade (1.0);
    // The images are compared pixel by pixel, which only makes sense at equal size.
    ASSERT_EQ (plain.getBounds(), faded.getBounds());
    // Changes up to two columns past the end of the fade still count as inside it, which allows
    // for a soft edge there. Anything further right must be untouched.
    int changedInFade = 0, changedAfter = 0;

    for (int y = 1; y < plain.getHeight() - 1; ++y)
        for (int x = 1; x < plain.getWidth() - 1; ++x)
            if (! isNear (plain.getPixelAt (x, y), faded.getPixelAt (x, y)))
                ++(x < fadeEndX + 2 ? changedInFade : changedAfter);

    EXPECT_GT (changedInFade, 100);
    EXPECT_EQ (changedAfter, 0);
}

//==============================================================================
// Plug-in types and plug-in blocks dropped on an audio clip become its plug-ins, each shown as a
// block on the strip; a kind a clip cannot hold, or a sixth plug-in, is refused with the clip's
// reason in a bubble. A drop on a clip of a frozen track drops the freeze, which would go on
// playing the clip without it.
TEST_F (AudioStripBaseTest, DroppedPluginsBecomeClipPluginsShownAsBlocksOrSayWhyNot)
{
    auto item = makeSine ("sine");
    openRows (row ("t1", waveClip ("A", item, 1.0, 3.0)) + row ("t2", waveClip ("B", item, 1.0, 3.0)));
    auto& a = *stripNamed ("A");
    auto* clipA = dynamic_cast<AudioClipBase*> (clipNamed ("A"));
    auto* clipB = dynamic_cast<AudioClipBase*> (clipNamed ("B"));
    ASSERT_NE (clipA, nullptr);
    ASSERT_NE (clipB, nullptr);

    auto typeDrag = [] (const juce::String& type) -> juce::DragAndDropTarget::SourceDetails
    {
        return { createNewPluginDragDescription (type), nullptr, { 5, 5 } };
    };

    // Reads the plug-ins from the clip itself, while blocksOf reads what the strip shows. Checking
    // both against the same text proves that the contents and their order agree.
    auto typesOn = [] (AudioClipBase& c)
    {
        juce::StringArray s;

        for (auto* f : c.getPluginList()->getFilters())
            s.add (f->getPluginType());

        return s.joinIntoString (",");
    };

    auto blocksOf = [] (AudioStripBase& strip)
    {
        juce::StringArray s;

        for (auto* b : strip.getFilterComponents())
            if (auto* block = dynamic_cast<FilterComponent*> (b))
                s.add (block->getFilter()->getPluginType());

        return s.joinIntoString (",");
    };

    // Follows the course of a real drag: the strip is asked first, then entered, then dropped on.
    // It returns false if the strip declines, so a refused plug-in, which is accepted as a drag
    // and turned down on the drop, still returns true.
    auto drop = [&] (AudioStripBase& strip, const juce::DragAndDropTarget::SourceDetails& d)
    {
        if (! strip.isInterestedInDragSource (d))
            return false;

        strip.itemDragEnter (d);
        strip.itemDropped (d);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);   // the clip's change notice
        return true;
    };

    // Control: a drag of anything but a plug-in is no concern of the strip.
    EXPECT_FALSE (a.isInterestedInDragSource ({ juce::var ("move input"), nullptr, { 5, 5 } }));

    struct Case { const char* type; const char* pluginsAfter; const char* bubble; };
    // The cases build on each other on one clip, so their order matters. A refused drop repeats
    // the list of the row before it: freezePoint is turned down for its kind, lowpass because five
    // plug-ins are already there.
    const Case cases[] = {
        { "reverb",      "reverb",                                   nullptr },
        { "freezePoint", "reverb",                                   "Can't add this kind of filter to a clip!" },
        { "compressor",  "reverb,compressor",                        nullptr },
        { "chorus",      "reverb,compressor,chorus",                 nullptr },
        { "delay",       "reverb,compressor,chorus,delay",           nullptr },
        { "phaser",      "reverb,compressor,chorus,delay,phaser",    nullptr },
        { "lowpass",     "reverb,compressor,chorus,delay,phaser",    "Can't add any more filters to this clip!" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // Clears earlier bubbles, so that a message from the previous case cannot be taken for one
        // of this case.
        services.clearShownItems();
        ASSERT_TRUE (drop (a, typeDrag (c.type)));
        EXPECT_EQ (typesOn (*clipA), c.pluginsAfter);
        EXPECT_EQ (blocksOf (a), c.pluginsAfter);

        juce::String bubble;

        for (auto& shown : services.getShownItems())
            if (shown.kind == "bubble")
                bubble = shown.text;

        EXPECT_EQ (bubble, c.bubble != nullptr ? juce::String (c.bubble) : juce::String());
    }

    // The blocks stand at the strip's right end, 40 pixels apart, the last plug-in rightmost.
    ASSERT_EQ (a.getFilterComponents().size(), 5);
    // The last block starts 48 pixels from the right edge and is 46 wide, leaving 2. The fourth
    // starts another 40 to the left, at 48 + 40 = 88 from the edge.
    EXPECT_EQ (a.getFilterComponents().getLast()->getRight(), a.getWidth() - 48 + 46);
    EXPECT_EQ (a.getFilterComponents()[3]->getX(), a.getWidth() - 88);

    // A block dragged from one clip to another moves its plug-in, undoable; the track of the
    // clip it lands on is frozen, and the drop unfreezes it.
    auto* trackB = dynamic_cast<AudioTrack*> (clipB->getTrack());
    ASSERT_NE (trackB, nullptr);
    trackB->setFrozen (true, Track::groupFreeze);
    // The freeze has to be in force before the drop, or the later check that it is gone would pass
    // without testing anything.
    ASSERT_TRUE (trackB->isFrozen (Track::anyFreeze));

    auto* reverbBlock = dynamic_cast<FilterComponent*> (a.getFilterComponents().getFirst());
    ASSERT_NE (reverbBlock, nullptr);
    // The counted pointer keeps the drag source alive for the whole drop, while the var in the
    // drag details refers to the same object.
    juce::ReferenceCountedObjectPtr<FilterComponent::DragSource> source (new FilterComponent::DragSource (*reverbBlock));
    auto& b = *stripNamed ("B");
    // Starts a transaction for the move alone, so that the undo below does not reach back to the
    // plug-ins added earlier.
    edit->getUndoManager().beginNewTransaction();
    ASSERT_TRUE (drop (b, { juce::var (source.get()), reverbBlock, { 5, 5 } }));
    EXPECT_EQ (typesOn (*clipB), "reverb");
    EXPECT_EQ (typesOn (*clipA), "compressor,chorus,delay,phaser");
    EXPECT_EQ (blocksOf (b), "reverb");
    EXPECT_EQ (blocksOf (a), "compressor,chorus,delay,phaser");
    EXPECT_FALSE (trackB->isFrozen (Track::anyFreeze));

    edit->getUndoManager().beginNewTransaction();
    edit->undo();
    EXPECT_EQ (typesOn (*clipB), "");
    // The reverb comes back in its old first place and not at the end, so the undo restores the
    // order as well as the plug-in.
    EXPECT_EQ (typesOn (*clipA), "reverb,compressor,chorus,delay,phaser");
}

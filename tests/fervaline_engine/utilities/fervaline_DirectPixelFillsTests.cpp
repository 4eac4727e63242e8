/*
 * Compares DirectPixelFills with the toolkit's own drawing, pixel by pixel. The main test crosses
 * three target formats with a table of graphics settings and a table of drawings. For each
 * combination it draws twice on identical starting images, once through DirectPixelFills and once
 * through plain juce::Graphics calls, and expects no pixel to differ. It also checks when the
 * fills claim to write directly. The second test proves that the comparison notices small errors.
 */
#include <fervaline_engine/utilities/fervaline_DirectPixelFills.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using fervaline_engine::DirectPixelFills;

namespace
{
    // An RGB image of four bytes a pixel, as the window's shared X image is.
    struct PaddedRgbPixels  : juce::ImagePixelData
    {
        // The rows follow each other without gaps, so a 61 by 47 image takes 61 * 47 * 4 = 11468
        // bytes, all zero at first.
        PaddedRgbPixels (int w, int h)  : juce::ImagePixelData (juce::Image::RGB, w, h), bytes ((size_t) (w * h * 4)) {}

        std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
        {
            // Whoever listens to the image's pixel data must hear that it is about to change. The
            // image made from this below takes a counted reference, so the object has to live on
            // the heap.
            sendDataChangeMessage();
            return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
        }

        void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
        {
            // Pixel (2, 1) of a 61 pixel wide image starts at byte 2 * 4 + 1 * 61 * 4 = 252; the
            // size given below is what remains from there to the end.
            const auto offset = (size_t) (x * 4 + y * width * 4);
            bitmap.data = bytes.data() + offset;
            bitmap.size = bytes.size() - offset;
            bitmap.pixelFormat = pixelFormat;
            bitmap.lineStride = width * 4;
            // The format says RGB, whose pixel type has three bytes, so code that walks this
            // bitmap must step by this stride and not by the size of the pixel type.
            bitmap.pixelStride = 4;

            if (mode != juce::Image::BitmapData::readOnly)
                sendDataChangeMessage();
        }

        // Copies the bytes into another object of this class, so a duplicated image keeps the
        // four-byte layout.
        Ptr clone() override
        {
            auto* copy = new PaddedRgbPixels (width, height);
            copy->bytes = bytes;
            return *copy;
        }

        std::unique_ptr<juce::ImageType> createType() const override   { return std::make_unique<juce::SoftwareImageType>(); }

        std::vector<juce::uint8> bytes;
    };

    // The test expects direct writing on argb and paddedRgb, both four bytes a pixel, and never on
    // rgb.
    enum class Target { argb, rgb, paddedRgb };

    // Gives the same pixels on every call for a given target. The comparisons rely on this, since
    // each drawing starts from an image of its own.
    juce::Image makeTarget (Target target)
    {
        constexpr int w = 61, h = 47;
        auto image = target == Target::paddedRgb ? juce::Image (new PaddedRgbPixels (w, h))
                                                 : juce::Image (target == Target::argb ? juce::Image::ARGB : juce::Image::RGB, w, h, true);

        // Varied pixels, translucent ones too where the format has alpha.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The product wraps around in unsigned arithmetic, which is well defined and
                // scatters the bits of neighbouring pixels.
                const auto mix = (juce::uint32) ((x * 37 + y * 101) * 2654435761u);
                // The shift binds tighter than the or, so the alpha is the top byte with bit 0x20
                // set: it runs from 32 to 255 and no pixel starts fully transparent.
                const auto alpha = target == Target::argb ? (juce::uint8) (mix >> 24 | 0x20) : (juce::uint8) 0xff;
                image.setPixelAt (x, y, juce::Colour (juce::Colour (mix | 0xff000000u).withAlpha (alpha)));
            }

        return image;
    }

    /** The pixels that differ (colour bytes only: an RGB pixel's fourth byte is padding). */
    int countDifferences (const juce::Image& a, const juce::Image& b)
    {
        // Both images must have the same size, as only the first one's width and height are
        // walked.
        int n = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;

        return n;
    }

    juce::Image opaqueSource (juce::Image::PixelFormat format)
    {
        // The image is not cleared, because the loop writes every pixel. The or with 0xff000000
        // makes each one opaque, as the opaque image calls require.
        juce::Image image (format, 23, 9, false);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) ((x * 7919 + y * 104729) * 40503u))));

        return image;
    }
}

// Every fill, straight to the pixels or through the context, must leave the pixels the toolkit's
// own drawing leaves, and the graphics' fill as it was: on each target format, under origins,
// clips with holes, clips of other shapes and scales (the last two left to the context).
TEST (DirectPixelFills, FillsLeaveThePixelsTheToolkitsDrawingLeaves)
{
    // The flag says whether writesDirectly() must be true under this setting, given a target with
    // four bytes a pixel.
    struct Setting { const char* name; bool direct; std::function<void (juce::Graphics&)> apply; };
    const Setting settings[] = {
        { "plain", true, [] (juce::Graphics&) {} },
        { "origin", true, [] (juce::Graphics& g) { g.setOrigin ({ 7, -3 }); } },
        { "clip with holes", true, [] (juce::Graphics& g)
          {
              // The clip is set before the origin moves, so its numbers are image coordinates. The
              // second hole reaches beyond the clip's right edge at 53. The drawings then land 2
              // pixels further left and 5 further down.
              g.reduceClipRegion (3, 2, 50, 40);
              g.excludeClipRegion ({ 10, 5, 8, 30 });
              g.excludeClipRegion ({ 30, 20, 40, 4 });
              g.setOrigin ({ -2, 5 });
          } },
        { "clip to a shape", false, [] (juce::Graphics& g)
          {
              juce::Path p;
              p.addEllipse (4.0f, 3.0f, 50.0f, 37.0f);
              g.reduceClipRegion (p);
          } },
        { "scaled", false, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.5f)); } },
    };

    const auto opaque = juce::Colour (0xff3d8fa7), translucent = juce::Colour (0x7fe0401c);
    const auto argbSource = opaqueSource (juce::Image::ARGB), rgbSource = opaqueSource (juce::Image::RGB);

    // The same picture described twice, for each way of drawing. The last member may be left out
    // of a table entry and then does nothing.
    struct Drawing
    {
        const char* name;
        std::function<void (DirectPixelFills&)> direct;
        std::function<void (juce::Graphics&)> toolkit;
        std::function<void (juce::Graphics&)> before = [] (juce::Graphics&) {};   // the fill both start from
    };

    // Waveform columns: ends within one row, on a row's edge, a hair either side of it, covering
    // nothing of the last row, reaching out of the image, under a hole in the clip.
    juce::RectangleList<float> waveform;

    for (int x = -2; x < 64; ++x)
    {
        // Column 10 starts at 15 + 114/256, about 15.45, and is 0.3 high, so it both starts and
        // ends within row 15. The tops have fractions in 256ths, so some fall on or close to a
        // row's edge.
        const auto top = 2.0f + (float) ((x * 7) % 19) + (float) ((x * 37) % 256) / 256.0f;
        const auto height = x % 5 == 0 ? 0.3f : x % 7 == 0 ? 1.0f : 0.01f + (float) ((x * 13) % 29) + (float) ((x * 91) % 97) / 97.0f;
        // Every eleventh column starts at the nearest float below its top: column 0 starts just
        // under 2.0 and so touches row 1 by a hair.
        waveform.addWithoutMerging ({ (float) x, x % 11 == 0 ? std::nextafter (top, 0.0f) : top, 1.0f, height });
    }

    // The second rectangle is one pixel wide but starts at 5.5, so it covers halves of two pixel
    // columns. The lists below hold a single column, and two that share an x and overlap from 12.7
    // to 32.9.
    juce::RectangleList<float> notColumns;
    notColumns.addWithoutMerging ({ 3.0f, 2.5f, 1.0f, 20.0f });
    notColumns.addWithoutMerging ({ 5.5f, 2.5f, 1.0f, 20.0f });
    juce::RectangleList<float> oneColumn, twoAtOneX;
    oneColumn.addWithoutMerging ({ 8.0f, 2.3f, 1.0f, 30.6f });
    twoAtOneX.addWithoutMerging ({ 8.0f, 2.3f, 1.0f, 30.6f });
    twoAtOneX.addWithoutMerging ({ 8.0f, 12.7f, 1.0f, 30.6f });

    // A picture of two ends and a middle column, stretched across areas wider than itself: the
    // toolkit's way is the ends drawn and the column as a tiled fill.
    juce::Image picture (juce::Image::ARGB, 9, 20, false);

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            picture.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) ((x * 7919 + y * 104729 + 11) * 40503u))));

    // Builds the expected picture from its 4 pixel ends and the single column at x 4 between them.
    // For the area { 3, 2, 40, 20 } the ends cover x 3 to 6 and 39 to 42, and the column repeats
    // over 7 to 38.
    auto stretchedByToolkit = [picture] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        juce::Graphics::ScopedSaveState state (g);
        // Images are drawn at the graphics' current opacity, so it is set to full here; the saved
        // state gives the caller's fill back afterwards.
        g.setOpacity (1.0f);
        g.drawImageAt (picture.getClippedImage ({ 0, 0, 4, 20 }), area.getX(), area.getY());
        g.drawImageAt (picture.getClippedImage ({ 5, 0, 4, 20 }), area.getRight() - 4, area.getY());

        // The tile is anchored at the area's top left corner, which keeps its rows level with
        // those of the ends.
        g.setTiledImageFill (picture.getClippedImage ({ 4, 0, 1, 20 }), area.getX(), area.getY(), 1.0f);
        g.fillRect (area.reduced (4, 0));
    };

    // The two entries at x 9 must blend in list order, and the transparent one must change
    // nothing. Entries 70 and -1 lie outside the image, but an origin of 7 brings -1 into view at
    // x 6.
    const std::vector<DirectPixelFills::Column> columns = { { 4, opaque }, { 9, translucent }, { 9, translucent.withAlpha (0.3f) },
                                                            { 12, juce::Colours::transparentBlack }, { 70, opaque }, { -1, translucent } };
    const auto gradient = juce::FillType (juce::ColourGradient::vertical (opaque, 0.0f, translucent, 40.0f));

    const Drawing drawings[] = {
        { "opaque fills", [&] (auto& f) { f.fill ({ 5, 4, 40, 30 }, opaque); f.fill ({ -8, 30, 100, 40 }, opaque.darker()); f.fill ({ 3, 3, 0, 9 }, opaque); },
                          [&] (auto& g) { g.setColour (opaque); g.fillRect (5, 4, 40, 30); g.setColour (opaque.darker()); g.fillRect (-8, 30, 100, 40);
                                          g.setColour (opaque); g.fillRect (3, 3, 0, 9); } },
        { "translucent fill", [&] (auto& f) { f.fill ({ 2, 6, 50, 33 }, translucent); f.fill ({ 2, 6, 50, 33 }, juce::Colours::transparentWhite); },
                              [&] (auto& g) { g.setColour (translucent); g.fillRect (2, 6, 50, 33); g.setColour (juce::Colours::transparentWhite); g.fillRect (2, 6, 50, 33); } },
        // A fill left to the context saves and restores its state; those after it still go direct.
        { "fill types", [&] (auto& f) { f.fill ({ 1, 1, 30, 30 }, juce::FillType (opaque)); f.fill ({ 20, 10, 30, 30 }, gradient);
                                        f.fill ({ 40, 2, 10, 10 }, opaque.brighter()); f.drawOpaqueImageAt (argbSource, { 30, 30 }); },
                        [&] (auto& g) { g.setColour (opaque); g.fillRect (1, 1, 30, 30); g.setFillType (gradient); g.fillRect (20, 10, 30, 30);
                                        // The direct side leaves the graphics' own opaque fill in
                                        // place, so its image is drawn at full opacity; setting
                                        // black gives the toolkit's image the same opacity.
                                        g.setColour (opaque.brighter()); g.fillRect (40, 2, 10, 10); g.setColour (juce::Colours::black); g.drawImageAt (argbSource, 30, 30); } },
        { "columns", [&] (auto& f) { f.fillColumns ({ 2, 44 }, columns); },
                     [&] (auto& g) { for (auto& c : columns) { g.setColour (c.colour); g.fillRect (c.x, 2, 1, 42); } } },
        { "opaque images", [&] (auto& f) { f.drawOpaqueImageAt (argbSource, { 3, 4 }); f.drawOpaqueImageAt (rgbSource, { 45, 40 }); f.drawOpaqueImageAt (rgbSource, { -5, 20 }); },
                           [&] (auto& g) { g.drawImageAt (argbSource, 3, 4); g.drawImageAt (rgbSource, 45, 40); g.drawImageAt (rgbSource, -5, 20); } },
        { "image at the graphics' opacity", [&] (auto& f) { f.drawOpaqueImageAt (argbSource, { 6, 6 }); },
                                            [&] (auto& g) { g.drawImageAt (argbSource, 6, 6); } },
        { "waveform columns", [&] (auto& f) { f.fillRectList (waveform); }, [&] (auto& g) { g.fillRectList (waveform); },
                              [&] (auto& g) { g.setColour (translucent); } },
        { "opaque waveform columns", [&] (auto& f) { f.fillRectList (waveform); }, [&] (auto& g) { g.fillRectList (waveform); },
                                     [&] (auto& g) { g.setColour (opaque); } },
        { "columns of a gradient, one column, two at one x, not columns",
          [&] (auto& f) { f.fillRectList (waveform); f.fillRectList (oneColumn); f.fillRectList (twoAtOneX); f.fillRectList (notColumns); },
          [&] (auto& g) { g.fillRectList (waveform); g.fillRectList (oneColumn); g.fillRectList (twoAtOneX); g.fillRectList (notColumns); },
          [&] (auto& g) { g.setFillType (gradient); } },
        { "stretched pictures", [&] (auto& f) { f.drawOpaqueImageWithMiddleRepeated (picture, { 3, 2, 40, 20 });
                                                // As wide as the picture itself, so the middle
                                                // column appears just once, at x 44; the lower rows
                                                // run out of the image.
                                                f.drawOpaqueImageWithMiddleRepeated (picture, { 40, 30, 9, 20 });
                                                // With no origin set, the left end falls on x -6 to
                                                // -3, wholly outside the image.
                                                f.drawOpaqueImageWithMiddleRepeated (picture, { -6, 24, 30, 20 }); },
                                [&] (auto& g) { stretchedByToolkit (g, { 3, 2, 40, 20 }); stretchedByToolkit (g, { 40, 30, 9, 20 });
                                                stretchedByToolkit (g, { -6, 24, 30, 20 }); } },
        { "stretched picture at any opacity", [&] (auto& f) { f.drawOpaqueImageWithMiddleRepeated (picture, { 10, 10, 25, 20 }); },
                                              [&] (auto& g) { stretchedByToolkit (g, { 10, 10, 25, 20 }); } },
    };

    for (auto target : { Target::argb, Target::rgb, Target::paddedRgb })
        for (auto& s : settings)
            for (auto& d : drawings)
            {
                SCOPED_TRACE (juce::String (s.name) + ", " + d.name + ", target " + juce::String ((int) target));
                // The drawing's name decides this, so renaming an entry can change what it tests.
                // At half opacity the plain image must blend, while the stretched picture must
                // still come out opaque.
                const bool halfOpacity = juce::String (d.name).contains ("opacity");

                auto draw = [&] (bool direct)
                {
                    auto image = makeTarget (target);
                    juce::Graphics g (image);
                    s.apply (g);
                    d.before (g);

                    if (halfOpacity)
                        g.setOpacity (0.5f);

                    if (direct)
                    {
                        // The fills object ends with this block, so the fillRect after it uses
                        // whatever fill the graphics is left with. A fill that was not put back
                        // shows up as differing pixels.
                        DirectPixelFills fills (g);
                        // Plain drawing is direct on argb and paddedRgb but not on rgb, and scaled
                        // drawing is direct on none of them.
                        EXPECT_EQ (fills.writesDirectly(), s.direct && target != Target::rgb);
                        d.direct (fills);
                    }
                    else
                    {
                        // Puts back the fill that the toolkit calls change, so both ways reach the
                        // last fillRect with the same one.
                        juce::Graphics::ScopedSaveState state (g);
                        d.toolkit (g);
                    }

                    // The graphics' own fill is as it was before the fills.
                    g.fillRect (50, 38, 6, 5);
                    return image;
                };

                EXPECT_EQ (countDifferences (draw (true), draw (false)), 0);
            }
}

// The comparison above can fail: a fill a pixel off, or a blend left out, differs.
TEST (DirectPixelFills, TheComparisonFindsAFillAPixelOff)
{
    for (auto target : { Target::argb, Target::paddedRgb })
    {
        auto direct = makeTarget (target), toolkit = makeTarget (target), unblended = makeTarget (target);

        {
            juce::Graphics g (direct);
            DirectPixelFills (g).fill ({ 5, 4, 40, 30 }, juce::Colour (0xff3d8fa7));
        }
        {
            juce::Graphics g (toolkit);
            g.setColour (juce::Colour (0xff3d8fa7));
            g.fillRect (5, 4, 40, 31);
        }
        {
            juce::Graphics g (unblended);
            g.setColour (juce::Colour (0x7fe0401c));
            g.fillRect (5, 4, 40, 30);
        }

        // The toolkit's fill is 31 rows high instead of 30, so exactly one row of 40 pixels
        // differs.
        EXPECT_EQ (countDifferences (direct, toolkit), 40);
        // The translucent fill covers 40 * 30 = 1200 pixels of an otherwise untouched target. The
        // lower bound leaves room for pixels whose colour the blend happens not to change.
        EXPECT_GT (countDifferences (makeTarget (target), unblended), 1000);
    }
}

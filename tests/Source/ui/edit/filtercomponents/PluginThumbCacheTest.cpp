/*
 * Checks the path of a plug-in picture from the file store to the screen: PluginLibrary scales and
 * saves it under a key, PluginThumbCache renders it on a worker at a requested size, and
 * PluginThumbComponent draws the result. Most tests write pictures or raw bytes into the images
 * folder, ask for a thumb by key and size, and wait until it is ready before reading pixels.
 * Thumbs are shared pointers, and the cache tests depend on who still holds one.
 */
#include "../../PixelProbe.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/edit/filtercomponents/PluginThumbClasses.h"
#include "ui/plugins/PluginLibrary.h"

#include "support/fervaline_TestSupport.h"

using namespace fervaline_test;
using namespace PluginThumbClasses;

namespace
{
    // The fill covers the whole image with one colour, opaque red by default, so a transparent
    // pixel in a rendered thumb must come from a margin and not from the picture.
    juce::Image makePicture (int w, int h, juce::Colour colour = juce::Colours::red)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    juce::PluginDescription describe (const juce::String& name)
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = "/plugins/" + name + ".vst3";
        d.uniqueId = name.hashCode();
        return d;
    }

    /** The size of a picture file as ImageMagick reads it, "w h". */
    juce::String identifySize (const juce::File& file)
    {
        // Reading the file with a separate program checks the stored size independently of the
        // toolkit that wrote it. If the program cannot start, the returned text makes the
        // comparison fail with a readable reason.
        juce::ChildProcess p;

        if (! p.start (juce::StringArray { "identify", "-format", "%w %h", file.getFullPathName() }))
            return "identify did not start";

        auto out = p.readAllProcessOutput().trim();
        p.waitForProcessToFinish (10000);
        return out;
    }

    void writeBytes (const juce::File& file, const void* data, size_t size)
    {
        file.deleteFile();
        // The images folder may not exist yet when a test puts bytes there before any picture has
        // been saved.
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data, size);
    }

    class PluginThumbStoreTest  : public ScratchAppDataTest {};
    class PluginThumbCacheTest  : public ScratchAppDataTest {};
}

//==============================================================================
TEST_F (PluginThumbStoreTest, PicturesAreStoredFittedIntoThe512Box)
{
    struct Case { int w, h; const char* stored; };
    // The longer side becomes 512 and the other keeps the proportion: 300 x 1200 is scaled by 512
    // / 1200 to 128 x 512. Smaller pictures are enlarged too, as 100 x 100 shows.
    const Case cases[] = { { 1024, 600, "512 300" }, { 100, 100, "512 512" }, { 300, 1200, "128 512" }, { 512, 512, "512 512" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        const auto key = "VST3-Box-" + juce::String (c.w) + "x" + juce::String (c.h);
        const auto path = PluginLibrary::writeThumbnailFile (key, makePicture (c.w, c.h));

        ASSERT_TRUE (path.isNotEmpty());
        EXPECT_EQ (identifySize (juce::File (path)), juce::String (c.stored));
    }

    // A null image gives an empty path, which is how callers learn that nothing was stored.
    EXPECT_TRUE (PluginLibrary::writeThumbnailFile ("VST3-Null", {}).isEmpty());
}

TEST_F (PluginThumbStoreTest, ReplacingAPictureLeavesOneFileAndNoTemporaries)
{
    const auto key = "VST3-Replace";
    const juce::File file (PluginLibrary::writeThumbnailFile (key, makePicture (100, 50)));
    ASSERT_TRUE (file.existsAsFile());
    // The same key has to give the same path. The first picture was wide and this one is tall, so
    // the size 256 x 512 read below can only belong to the second.
    ASSERT_EQ (PluginLibrary::writeThumbnailFile (key, makePicture (50, 100)), file.getFullPathName());

    EXPECT_EQ (identifySize (file), "256 512");
    EXPECT_EQ (PluginLibrary::getPluginImagesFolder().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (PluginThumbStoreTest, HostileKeysNeverNameAFileOutsideTheImagesFolder)
{
    const auto folder = PluginLibrary::getPluginImagesFolder();
    // This file lies one level above the images folder, just where the key "../evil" would lead if
    // it were used as a plain relative path.
    const auto bait = folder.getParentDirectory().getChildFile ("evil.png");
    bait.replaceWithText ("keep me");

    const juce::String keys[] = { "../evil", "../../evil", "a/b/../../evil", "..", "~/evil", "/evil", "",
                                  juce::String::repeatedString ("x", 300), "evil\\..\\..\\x" };

    for (auto& key : keys)
    {
        SCOPED_TRACE (key);
        const auto file = PluginLibrary::getDefaultThumbnailFile (key);

        // A key may be refused with a null file or turned into a name inside the folder; both
        // count as correct. The 300-character key also has to come out within the length limit.
        if (file != juce::File())
        {
            EXPECT_EQ (file.getParentDirectory(), folder);
            EXPECT_LE (file.getFileName().length(), 132);
        }

        const auto path = PluginLibrary::writeThumbnailFile (key, makePicture (10, 10));

        if (path.isNotEmpty())
            EXPECT_EQ (juce::File (path).getParentDirectory(), folder);
    }

    EXPECT_EQ (bait.loadFileAsString(), "keep me");
}

TEST_F (PluginThumbStoreTest, TheLibraryRecordsIconsAndIgnoresOnesOutsideTheFolder)
{
    juce::SharedResourcePointer<PluginLibrary> library;
    const auto known = describe ("Known Gain");
    juce::ValueTree entry ("PLUGIN");
    entry.setProperty ("idString", PluginLibrary::getPluginLibraryKey (known), nullptr);
    // A ValueTree is a handle to shared data, so adding the entry here changes the library's own
    // state, and what the library later writes into the entry can be read through the local
    // variable.
    auto tree = library->getState();
    tree.appendChild (entry, nullptr);
    ASSERT_TRUE (library->findPluginState (known).isValid());

    // Saving records the icon; a plug-in without an entry still gets its file and path.
    const auto path = PluginLibrary::saveThumbnail (known, makePicture (64, 64));
    EXPECT_EQ (entry[PluginLibrary::iconProperty].toString(), path);
    const auto loose = PluginLibrary::saveThumbnail (describe ("No Entry"), makePicture (64, 64));
    EXPECT_TRUE (juce::File (loose).existsAsFile());

    const auto key = PluginLibrary::getPluginLibraryKey (known);
    const auto outside = appDataFolder.getChildFile ("outside.png");
    outside.replaceWithText ("not a picture of ours");
    // No file is created under this name, yet it is expected back below: a recorded icon is
    // accepted for where it lies, not because it exists.
    const auto otherInside = PluginLibrary::getPluginImagesFolder().getChildFile ("renamed.png");

    struct Case { juce::String icon; juce::File expected; };
    // An icon outside the folder, a relative path and an empty one each fall back to the file
    // saved above. The empty one has to stay last, because the check after the loop reads what
    // that lookup wrote back.
    const Case cases[] = { { outside.getFullPathName(), juce::File (path) },
                           { otherInside.getFullPathName(), otherInside },     // the control: an icon inside is used
                           { "relative/x.png", juce::File (path) },
                           { {}, juce::File (path) } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.icon);
        entry.setProperty (PluginLibrary::iconProperty, c.icon, nullptr);
        EXPECT_EQ (PluginLibrary::getThumbnail (key), c.expected);
    }

    EXPECT_EQ (entry[PluginLibrary::iconProperty].toString(), path);   // the empty icon was filled in
    EXPECT_EQ (outside.loadFileAsString(), "not a picture of ours");
}

//==============================================================================
namespace
{
    // Asks for a thumb and waits for the worker. Ready means finished, not successful, so the
    // caller still has to check whether there is an image.
    PluginThumbPtr renderNow (const juce::String& key, int w, int h)
    {
        auto thumb = PluginThumbCache::getInstance().getThumb (key, 0, 0, w, h);
        EXPECT_TRUE (pumpUntil ([&] { return thumb->isReady(); }));
        return thumb;
    }
}

TEST_F (PluginThumbCacheTest, FilesThatAreMissingOrBadGiveAReadyThumbWithoutAPicture)
{
    const auto folder = PluginLibrary::getPluginImagesFolder();

    // A PNG header claiming 20000 x 20000, with nothing after it.
    const uint8_t huge[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                             0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20, 8, 6, 0, 0, 0 };
    writeBytes (folder.getChildFile ("VST3-Huge.png"), huge, sizeof (huge));
    writeBytes (folder.getChildFile ("VST3-Empty.png"), "", 0);
    const char corrupt[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40 and then no picture at all";
    // The array holds zero bytes, so its length comes from sizeof; a string length would stop at
    // the first of them.
    writeBytes (folder.getChildFile ("VST3-Corrupt.png"), corrupt, sizeof (corrupt));
    PluginLibrary::writeThumbnailFile ("VST3-Good", makePicture (200, 100));

    struct Case { const char* key; bool picture; };
    const Case cases[] = { { "VST3-Missing", false }, { "VST3-Huge", false }, { "VST3-Empty", false },
                           { "VST3-Corrupt", false }, { "VST3-Good", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        auto thumb = renderNow (c.key, 120, 80);
        EXPECT_EQ (thumb->getImage().isValid(), c.picture);

        if (c.picture)
        {
            EXPECT_EQ (thumb->getImage().getBounds(), juce::Rectangle<int> (0, 0, 120, 80));
            EXPECT_EQ (thumb->getImage().getPixelAt (60, 40), juce::Colours::red);
            // The 200 x 100 picture fits into 120 x 80 as 120 x 60, which leaves bands of 10
            // pixels above and below. The point at y 5 lies in the upper one.
            EXPECT_EQ (thumb->getImage().getPixelAt (60, 5).getAlpha(), 0);   // 120 x 60 centred: a band above
            EXPECT_FALSE (thumb->getTransform().isIdentity());
        }
        else
        {
            EXPECT_TRUE (thumb->getTransform().isIdentity());
        }
    }
}

TEST_F (PluginThumbCacheTest, ThumbsAreSharedPerPluginAndSizeWhileHeld)
{
    auto& cache = PluginThumbCache::getInstance();
    auto a = cache.getThumb ("VST3-Shared", 0, 0, 100, 80);
    auto b = cache.getThumb ("VST3-Shared", 0, 0, 100, 80);
    auto resized = cache.getThumb ("VST3-Shared", 0, 0, 101, 80);
    // Differs from the first key in case only, which shows that keys are compared exactly.
    auto other = cache.getThumb ("vst3-shared", 0, 0, 100, 80);

    EXPECT_EQ (a, b);
    EXPECT_NE (a, resized);
    EXPECT_NE (a, other);

    // Known by its weak pointer, not its address: a new thumb is often made where the old one
    // was freed, and one without a picture is ready at once.
    std::weak_ptr<PluginThumb> first = a;
    // These two are the test's only references to the first thumb. The worker may still hold one
    // while it renders, so the check waits until the cache is idle.
    a = b = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return ! cache.isBusy(); }));
    EXPECT_TRUE (first.expired()) << "the cache held on to a thumb that no one uses";

    auto again = cache.getThumb ("VST3-Shared", 0, 0, 100, 80);
    // Two pointers share an owner when neither orders before the other. Unlike an address
    // comparison, this still works after the first thumb has been freed.
    const bool sameThumb = ! first.owner_before (again) && ! again.owner_before (first);
    EXPECT_FALSE (sameThumb) << "the old thumb came back once it had gone";
}

TEST_F (PluginThumbCacheTest, RequestsMadeWhileTheWorkerFinishesAreAllRendered)
{
    PluginLibrary::writeThumbnailFile ("VST3-Hammer", makePicture (64, 64));
    auto& cache = PluginThumbCache::getInstance();
    std::vector<PluginThumbPtr> thumbs;

    // Bursts with pauses of varied length land requests at every point of a pass, the end included.
    for (int burst = 0; burst < 60; ++burst)
    {
        // The 60 bursts of 5 have 300 different sizes, so no request is answered by sharing an
        // earlier thumb, and the vector keeps them all alive until the end.
        for (int i = 0; i < 5; ++i)
            thumbs.push_back (cache.getThumb ("VST3-Hammer", 0, 0, 10 + burst, 10 + i));

        // After every third burst the cache may run idle, so the next request has to get the work
        // going again. The other bursts mostly arrive while it is still busy.
        if (burst % 3 == 0)
            pumpUntil ([&] { return ! cache.isBusy(); }, 1000);
        else
            juce::Thread::yield();
    }

    // A request lost between two passes would leave its thumb unready for good, and this wait
    // would time out.
    EXPECT_TRUE (pumpUntil ([&] { return std::all_of (thumbs.begin(), thumbs.end(), [] (auto& t) { return t->isReady(); }); }));
}

// The toolkit's image cache, which the worker decodes into, must go after the worker at shut-down.
TEST_F (PluginThumbCacheTest, ShuttingDownWhileTheWorkerRendersLeavesNothingBehind)
{
    int exitCode = -1;
    // Runs as a program of its own so that its whole shut-down, up to the process exit, takes
    // place while this test can still read the output.
    const auto output = runProgram ({ getHelperProgram ("thumb_cache_shutdown").getFullPathName() }, exitCode, 60000);
    ASSERT_EQ (exitCode, 0) << output;

    // Still at work when shut-down began, or the check would prove nothing.
    const auto counts = juce::StringArray::fromTokens (output.fromFirstOccurrenceOf ("requested ", false, false), " ", "");
    // The first and third words after "requested " are the two numbers compared. If that text is
    // missing, both read as 0 and the check fails instead of passing unnoticed.
    EXPECT_LT (counts[2].getIntValue(), counts[0].getIntValue()) << output;

    // The toolkit can print these messages without changing the exit code, so the output is
    // searched as well.
    EXPECT_FALSE (output.contains ("Leaked objects")) << output;
    EXPECT_FALSE (output.contains ("Assertion failure")) << output;
}

//==============================================================================
namespace
{
    struct ThumbComponentFixture
    {
        PluginThumbComponent component;

        ThumbComponentFixture (const juce::String& key, bool highlighted)
        {
            // The key and the highlight come before the bounds, because giving the component its
            // size is what makes it ask for a thumb. A test can then expect one right after
            // construction.
            component.pluginId = key;
            component.highlighted = highlighted;
            component.setBounds (0, 0, 100, 100);
        }
    };
}

TEST_F (PluginThumbCacheTest, TheComponentDropsItsSpinnerAndShowsNothingWithoutAPicture)
{
    ThumbComponentFixture f ("VST3-Nothing", false);
    // A thumb object exists even for a key without a file; what is missing is the image inside it.
    ASSERT_NE (f.component.getThumb(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! f.component.isWaiting(); }));

    auto probe = PixelProbe::ofComponent (f.component);
    // The centre is where a picture or a spinner would show, so an untouched pixel there means
    // that neither was drawn.
    EXPECT_TRUE (probe.isUntouchedAt (50, 50));
}

TEST_F (PluginThumbCacheTest, AHighlightedThumbFillsItsBoxAndCarriesTheFormatBadge)
{
    // Sets the shared scheme colours, among them the dark used for the badge below, so it has to
    // run before anything is drawn or compared.
    applyColourScheme (ColourScheme());
    PluginLibrary::writeThumbnailFile ("VST3-Badge", makePicture (100, 100, juce::Colours::red));

    for (bool highlighted : { false, true })
    {
        SCOPED_TRACE (highlighted ? "highlighted" : "plain");
        ThumbComponentFixture f ("VST3-Badge", highlighted);
        ASSERT_TRUE (pumpUntil ([&] { return ! f.component.isWaiting(); }));

        auto probe = PixelProbe::ofComponent (f.component);
        EXPECT_TRUE (probe.hasColourAt (50, 50, juce::Colours::red));

        // At 0.9 the picture leaves a 5-pixel margin; at full size it reaches the edge.
        if (highlighted)
            EXPECT_TRUE (probe.hasColourAt (97, 97, juce::Colours::red));
        else
            EXPECT_TRUE (probe.isUntouchedAt (97, 97));

        // The badge's box: the scheme's dark at 0.7 over the picture's corner, only when highlighted.
        const auto badgeBackground = dark.withAlpha (0.7f);
        // At 0.7 the overlay leaves 0.3 of the red, about 76 of 255, plus 0.7 of the dark colour.
        // The tolerance of 6 used below allows for rounding in the drawing.
        const auto expected = juce::Colours::red.overlaidWith (badgeBackground);

        if (highlighted)
            EXPECT_TRUE (probe.hasColourAt (1, 1, expected, 6));
        else
            EXPECT_FALSE (probe.hasColourAt (1, 1, expected, 6));
    }

    // The badge is chosen from the format name at the start of the key. An internal plug-in has no
    // badge, so callers must expect null.
    EXPECT_EQ (PluginThumbComponent::getPluginFormatDrawable ("FervalineInternal-x"), nullptr);
    EXPECT_NE (PluginThumbComponent::getPluginFormatDrawable ("VST3-x"), nullptr);
}

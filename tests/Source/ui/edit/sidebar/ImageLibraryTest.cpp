#include "../../support/WindowTest.h"
#include "../../support/ComponentTestHelpers.h"
#include "ui/edit/sidebar/ImageChooser.h"
#include "ui/edit/sidebar/ImageLibrary.h"

#include "support/fervaline_LogCapture.h"
#include "support/fervaline_UnwritableFolder.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace fervaline_test
{
namespace
{
    juce::String runTool (const juce::StringArray& args)
    {
        juce::ChildProcess p;

        if (! p.start (args))
            return args[0] + " did not start";

        auto out = p.readAllProcessOutput();
        p.waitForProcessToFinish (30000);
        return out.trim();
    }

    /** A picture file made by ImageMagick, whose format follows the name's extension
        unless a prefix ("jpeg:") names another. */
    juce::File makePicture (const juce::File& folder, const juce::String& name, const juce::String& size,
                            const juce::String& formatPrefix = {})
    {
        auto file = folder.getChildFile (name);
        runTool ({ "convert", "-size", size, "gradient:red-blue", formatPrefix + file.getFullPathName() });
        return file;
    }

    /** The toolkit's base-64 text form, written by an independent peer. */
    juce::String pythonBase64 (const juce::File& file)
    {
        return runTool ({ "python3", "-c",
                          "import sys\n"
                          "b = open(sys.argv[1], 'rb').read()\n"
                          "a = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'\n"
                          "v = int.from_bytes(b, 'little')\n"
                          "n = (len(b) * 8 + 5) // 6\n"
                          "print(str(len(b)) + '.' + ''.join(a[(v >> (6 * i)) & 63] for i in range(n)))\n",
                          file.getFullPathName() });
    }

    /** What identify says of bytes: "PNG 128 64". */
    juce::String identifyBytes (const juce::MemoryBlock& bytes, const juce::File& scratch)
    {
        auto f = scratch.getNonexistentChildFile ("thumb", ".bin");
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return runTool ({ "identify", "-format", "%m %w %h", f.getFullPathName() });
    }

    class ImageLibraryTest  : public WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            ImageLibrary::deleteInstance();
            ImageLibrary::getImagesFile().deleteFile();
            folder = juce::File::createTempFile ("pictures");
            folder.createDirectory();
        }

        void TearDown() override
        {
            ImageLibrary::deleteInstance();
            folder.deleteRecursively();
            WindowTest::TearDown();
        }

        ImageLibrary& loadedLibrary()
        {
            auto* library = ImageLibrary::getInstance();
            EXPECT_TRUE (pumpUntil ([library] { return library->isLoaded(); }, 10000));
            return *library;
        }

        juce::File folder;
    };
}

// The thirty built-in names are stored in users' Edits: they must stay exactly so.
TEST_F (ImageLibraryTest, TheBuiltInPicturesKeepTheirStoredNames)
{
    const juce::StringArray kinds { "Acoustic_Guitar", "Bass_Buitar", "Cymbal", "Drums", "Electric_Guitar", "FloorTom", "HiHat",
                                    "Keyboard", "Kick", "Mic", "Sax", "Snare", "TomTom", "Trumpet", "Viola" };
    juce::StringArray expected;

    for (auto& k : kinds)
        for (auto n : { "1", "2" })
            expected.add ("TrackImage_" + k + "_" + n + "_svg");

    auto names = ImageLibrary::getBuiltInImageNames();
    names.sort (false);
    expected.sort (false);
    EXPECT_EQ (names.joinIntoString (","), expected.joinIntoString (","));
    EXPECT_EQ (ImageLibrary::getNumBuiltInImages(), 30);
}

// References: built-in names, base-64 written by a peer, and what must give no picture.
TEST_F (ImageLibraryTest, ReferencesTurnIntoPicturesAndBadOnesIntoNone)
{
    auto png = makePicture (folder, "a.png", "40x20");
    juce::MemoryBlock pngBytes;
    ASSERT_TRUE (png.loadFileAsData (pngBytes));
    const auto peer = pythonBase64 (png);
    ASSERT_EQ (peer, pngBytes.toBase64Encoding()) << "the peer writes the toolkit's form";

    juce::MemoryBlock cut (pngBytes.getData(), pngBytes.getSize() / 2);

    struct Case { juce::String reference; int width, height; };
    const Case cases[] = {
        { "id:TrackImage_Bass_Buitar_1_svg",    128, 128 },
        { "id:TrackImage_Viola_2_svg",          128, 128 },
        { peer,                                 40,  20 },
        { "",                                   0,   0 },
        { "id:",                                0,   0 },
        { "id:TrackImage_Bass_Guitar_1_svg",    0,   0 },      // no such drawing
        { cut.toBase64Encoding(),               0,   0 },      // damaged
        { "4000000000." + peer.fromFirstOccurrenceOf (".", false, false), 0, 0 },   // claims 4 GB
        { "-5." + peer.fromFirstOccurrenceOf (".", false, false), 0, 0 },
        { "not a picture at all",               0,   0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.reference.substring (0, 40));
        auto image = ImageLibrary::getImageForReference (c.reference);
        EXPECT_EQ (image.isValid(), c.width > 0);

        if (image.isValid())
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (c.width, c.height));
    }

    // A built-in drawing is drawn once and then shared while in use; another is another image.
    auto a = ImageLibrary::getImageForReference ("id:TrackImage_Kick_1_svg");
    auto b = ImageLibrary::getImageForReference ("id:TrackImage_Kick_1_svg");
    auto c = ImageLibrary::getImageForReference ("id:TrackImage_Kick_2_svg");
    EXPECT_EQ (a.getPixelData(), b.getPixelData());
    EXPECT_NE (a.getPixelData(), c.getPixelData());
}

// Adding pictures: the thumbnail's format and size (judged by identify), the MD5 once per content,
// and the refusals. A GIF's thumbnail is a PNG: the toolkit cannot write GIFs.
TEST_F (ImageLibraryTest, AddedPicturesBecomeThumbnailsOncePerContent)
{
    auto& library = loadedLibrary();

    auto jpegBytes = makePicture (folder, "j.jpg", "100x50");
    juce::MemoryBlock big;
    jpegBytes.loadFileAsData (big);

    // A JPEG whose header claims 20000 x 20000: the frame's size fields patched.
    for (size_t i = 2; i + 9 < big.getSize(); ++i)
    {
        auto* p = static_cast<juce::uint8*> (big.getData());

        if (p[i] == 0xff && p[i + 1] == 0xc0)
        {
            p[i + 5] = p[i + 7] = 0x4e;
            p[i + 6] = p[i + 8] = 0x20;
            break;
        }
    }

    auto huge = folder.getChildFile ("huge.jpg");
    huge.replaceWithData (big.getData(), big.getSize());

    // A GIF whose screen claims 20000 x 20000 (the toolkit's decoder would make an image that big).
    juce::MemoryBlock gifBytes;
    makePicture (folder, "small.gif", "20x20").loadFileAsData (gifBytes);
    auto* g = static_cast<juce::uint8*> (gifBytes.getData());
    g[6] = g[8] = 0x20;
    g[7] = g[9] = 0x4e;
    auto hugeGif = folder.getChildFile ("huge.gif");
    hugeGif.replaceWithData (gifBytes.getData(), gifBytes.getSize());

    auto png = makePicture (folder, "wide.png", "512x256");
    juce::MemoryBlock whole;
    png.loadFileAsData (whole);
    auto cut = folder.getChildFile ("cut.png");
    cut.replaceWithData (whole.getData(), whole.getSize() / 3);
    auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("hello");

    struct Case { juce::File file; const char* thumb; int userImages; };
    const Case cases[] = {
        { png,                                                          "PNG 128 64",   1 },
        { makePicture (folder, "tall.jpg", "100x300"),                  "JPEG 128 384", 2 },
        { makePicture (folder, "anim.gif", "64x32"),                    "PNG 128 64",   3 },
        { makePicture (folder, "jpegInside.png", "50x100", "jpeg:"),    "PNG 128 256",  4 },
        { png,                                                          "PNG 128 64",   4 },    // again: the first one's
        { text,                                                         nullptr,        4 },
        { cut,                                                          nullptr,        4 },
        { huge,                                                         nullptr,        4 },
        { hugeGif,                                                      nullptr,        4 },
        { folder.getChildFile ("missing.png"),                          nullptr,        4 },
    };

    juce::StringArray references;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        services.clearShownItems();
        auto reference = library.addImageFromFile (c.file);
        EXPECT_EQ (library.getNumUserImages(), c.userImages);

        if (c.thumb == nullptr)
        {
            EXPECT_TRUE (reference.isEmpty());
            auto shown = services.getShownItems();
            ASSERT_FALSE (shown.empty());
            EXPECT_EQ (shown.back().title, "Unable to add image");
            continue;
        }

        if (references.contains (reference))
        {
            EXPECT_EQ (reference, references[0]) << "the same bytes again";
            continue;
        }

        juce::MemoryBlock thumb;
        ASSERT_TRUE (thumb.fromBase64Encoding (reference));
        EXPECT_EQ (identifyBytes (thumb, folder), c.thumb);
        EXPECT_TRUE (ImageLibrary::getImageForReference (reference).isValid());

        auto entry = library.getImagesTree().getChild (c.userImages - 1);
        EXPECT_EQ (library.getImageReference (ImageLibrary::getNumBuiltInImages() + c.userImages - 1), reference);
        EXPECT_EQ (entry["thumbMd5"].toString(), runTool ({ "md5sum", c.file.getFullPathName() }).upToFirstOccurrenceOf (" ", false, false));
        references.add (reference);
    }

    // The file holds the same tree, as the toolkit's own reader reads it.
    juce::FileInputStream in (ImageLibrary::getImagesFile());
    auto stored = juce::ValueTree::readFromStream (in);
    EXPECT_TRUE (stored.isEquivalentTo (library.getImagesTree()));
    EXPECT_EQ (stored.getChild (2)["name"].toString(), "anim");
}

// Thumbnail heights keep the proportions within bounds: never 0, never beyond the decodable side.
TEST_F (ImageLibraryTest, ThumbnailHeightsStayWithinBounds)
{
    struct Case { int w, h, expected; };
    const Case cases[] = { { 512, 256, 64 }, { 100, 300, 384 }, { 8192, 1, 1 }, { 1, 8192, ImageLibrary::maxImageSide },
                           { 128, 128, 128 }, { 0, 10, 0 }, { 10, 0, 0 } };

    for (auto& c : cases)
        EXPECT_EQ (ImageLibrary::getThumbnailHeight (c.w, c.h), c.expected) << c.w << " x " << c.h;
}

// A save that fails says so (log and bubble) and leaves the previous file as it was.
TEST_F (ImageLibraryTest, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    auto& library = loadedLibrary();
    ASSERT_TRUE (library.addImageFromFile (makePicture (folder, "one.png", "20x20")).isNotEmpty());
    const auto before = ImageLibrary::getImagesFile().loadFileAsString();

    ScopedUnwritableFolder unwritable (ImageLibrary::getImagesFile().getParentDirectory());

    if (! unwritable.isUnwritable())
        GTEST_SKIP() << "the folder could not be made unwritable";

    LogCapture log;
    services.clearShownItems();
    EXPECT_TRUE (library.addImageFromFile (makePicture (folder, "two.png", "30x20")).isNotEmpty()) << "the picture is used even so";
    EXPECT_TRUE (log.contains ("*** ERROR: the image library"));

    bool bubble = false;

    for (auto& item : services.getShownItems())
        bubble = bubble || (item.kind == "bubble" && item.text.contains ("could not be saved"));

    EXPECT_TRUE (bubble);
    EXPECT_EQ (ImageLibrary::getImagesFile().loadFileAsString(), before);
}

// The file as the toolkit writes it, its XML text, and files that must give an empty library
// (kept aside, so the next save does not take the user's file).
TEST_F (ImageLibraryTest, TheImagesFileIsReadInEitherFormAndBadFilesStartEmpty)
{
    juce::ValueTree tree ("IMAGES");
    juce::ValueTree image ("IMAGE");
    image.setProperty ("name", "x", nullptr);
    image.setProperty ("thumbMd5", "00", nullptr);
    tree.appendChild (image, nullptr);

    juce::MemoryOutputStream binary;
    tree.writeToStream (binary);
    juce::MemoryBlock wrongRoot;
    {
        juce::MemoryOutputStream out (wrongRoot, false);
        juce::ValueTree ("PRESETS").writeToStream (out);
    }

    // A node that claims two billion children in a few bytes.
    const juce::uint8 hugeCount[] = { 'I', 'M', 'A', 'G', 'E', 'S', 0, 0, 0xfe, 0xff, 0xff, 0xff, 0x7f };

    struct Case { const char* name; juce::MemoryBlock bytes; int images; bool keptAside; };
    const Case cases[] = {
        { "binary",       binary.getMemoryBlock(),                               1, false },
        { "xml",          juce::MemoryBlock (tree.toXmlString().toRawUTF8(), tree.toXmlString().getNumBytesAsUTF8()), 1, false },
        { "wrong root",   wrongRoot,                                             0, true },
        { "huge count",   juce::MemoryBlock (hugeCount, sizeof (hugeCount)),    0, true },
        { "garbage",      juce::MemoryBlock ("\x01\x02garbage", 9),             0, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ImageLibrary::deleteInstance();
        auto file = ImageLibrary::getImagesFile();
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        file.getSiblingFile ("TrackImages (unreadable).fvlnimages").deleteFile();

        auto& library = loadedLibrary();
        EXPECT_EQ (library.getNumUserImages(), c.images);
        EXPECT_EQ (file.getSiblingFile ("TrackImages (unreadable).fvlnimages").existsAsFile(), c.keptAside);
    }
}

// The chooser: 30 drawings and the two first cells in rows of 6; a spinner until the library is
// in; a choice gives every track the picture (one undo step takes it back); "NONE" clears them;
// a user picture can be deleted and the tracks keep showing it.
TEST_F (ImageLibraryTest, TheChooserSetsThePictureOfEveryChosenTrack)
{
    openEditFromXml ("<EDIT><TRACK name=\"a\" mediaId=\"1/1\"/><TRACK name=\"b\" mediaId=\"1/2\"/><TRACK name=\"c\" mediaId=\"1/3\"/></EDIT>");
    juce::ReferenceCountedArray<Track> tracks;

    for (auto* t : edit->getTopLevelTracks())
        if (t->canHaveImage())
            tracks.add (t);

    ASSERT_EQ (tracks.size(), 3);

    auto* library = ImageLibrary::getInstance();
    ImageLibrary::ImageChooser chooser (tracks, 308, 50);
    chooser.setSize (308, 300);

    // The read arrives through the message loop, which has not run yet.
    ASSERT_FALSE (library->isLoaded());
    EXPECT_TRUE (chooser.isWaitingForLibrary());
    EXPECT_FALSE (chooser.getListBox().isVisible());

    ASSERT_TRUE (pumpUntil ([&] { return ! chooser.isWaitingForLibrary(); }, 10000));
    EXPECT_TRUE (chooser.getListBox().isVisible());
    EXPECT_EQ (chooser.getNumCells(), 32);
    EXPECT_EQ (chooser.getCellsPerRow(), 6);
    EXPECT_EQ (chooser.getNumRows(), 6);

    auto pictureOf = [] (Track* t) { return t->state[IDs::imageIdOrData].toString(); };

    chooser.setImageIndex (2 + 3);
    for (auto* t : tracks)
        EXPECT_EQ (pictureOf (t), "id:" + ImageLibrary::getBuiltInImageNames()[3]);

    edit->getUndoManager().beginNewTransaction();
    chooser.setImageIndex (1);
    for (auto* t : tracks)
        EXPECT_EQ (pictureOf (t), "");

    edit->getUndoManager().undo();
    for (auto* t : tracks)
        EXPECT_EQ (pictureOf (t), "id:" + ImageLibrary::getBuiltInImageNames()[3]);

    // Cell 0 asks for a file after the click; the new picture goes to every track.
    services.addFileAnswer (makePicture (folder, "mine.png", "64x64"));
    chooser.setImageIndex (0);
    ASSERT_TRUE (pumpUntil ([&] { return library->getNumUserImages() == 1; }, 5000));
    const auto mine = library->getImageReference (30);
    for (auto* t : tracks)
        EXPECT_EQ (pictureOf (t), mine);

    chooser.updateItemCount();
    EXPECT_EQ (chooser.getNumCells(), 33);

    EXPECT_EQ (chooser.createCellMenu (0).getNumItems(), 0);
    EXPECT_EQ (chooser.createCellMenu (1).getNumItems(), 0);

    auto textOf = [] (const juce::PopupMenu& m)
    {
        juce::PopupMenu::MenuItemIterator it (m);
        return it.next() ? it.getItem().text + (it.getItem().isEnabled ? "" : " (disabled)") : juce::String();
    };

    EXPECT_EQ (textOf (chooser.createCellMenu (2)), "Can't Delete (disabled)");
    EXPECT_EQ (textOf (chooser.createCellMenu (32)), "Delete Image");

    chooser.handleCellMenuResult (32, 1);
    EXPECT_EQ (library->getNumUserImages(), 0);
    EXPECT_EQ (chooser.getNumCells(), 32);
    EXPECT_EQ (pictureOf (tracks[0]), mine);
    EXPECT_TRUE (ImageLibrary::getImageForReference (mine).isValid()) << "the track keeps showing it";
}

} // namespace fervaline_test

/*
 * Keeps the user's pictures as thumbnails in one ValueTree and turns a track's text reference into
 * an image. The constructor starts a LoadTask, which reads the file on a pool thread and posts the
 * tree to the message thread, where installTree() makes the library count as loaded. Adding or
 * deleting a picture changes that tree and then writes the whole file again. For drawing, a
 * reference either names an embedded resource or holds encoded bytes, and both ways go through the
 * image cache. Picture bytes from files and references alike pass through decodeImage(), which
 * applies the size limit.
 */
#include "ImageLibrary.h"
#include "../../SafeImageDecoding.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>
#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>
#include <fervaline_engine/utilities/fervaline_UnreadableFiles.h>

#include <juce_cryptography/juce_cryptography.h>

#include <BinaryData.h>

using namespace fervaline_engine;

namespace
{
    // These names are the file's format: a library saved under other names would not be
    // recognised, or would lose its thumbnails.
    const juce::Identifier imagesType ("IMAGES"), imageType ("IMAGE"), nameProperty ("name"),
                           thumbProperty ("thumb"), thumbMd5Property ("thumbMd5");

    // Tells the two kinds of reference apart. The toolkit's base-64 text starts with the byte
    // count, so a thumbnail's text cannot begin with this.
    const char* const idPrefix = "id:";

    juce::Image drawBuiltInImage (const char* data, int size)
    {
        auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);

        if (drawable == nullptr)
            return {};

        // Cleared to transparent, so what the drawing leaves uncovered shows the background behind
        // it.
        juce::Image image (juce::Image::ARGB, ImageLibrary::builtInImageSize, ImageLibrary::builtInImageSize, true);
        juce::Graphics g (image);
        drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return image;
    }

    // JPEG headers store numbers with the high byte first, GIF headers with the low byte first.
    int readBigEndian16 (const juce::uint8* p)      { return (p[0] << 8) | p[1]; }
    int readLittleEndian16 (const juce::uint8* p)   { return p[0] | (p[1] << 8); }

    /** The size a JPEG's or GIF's header claims, read before the toolkit's decoder makes an
        image of that size; empty when the header does not say. */
    juce::Rectangle<int> findClaimedSize (const void* data, size_t size)
    {
        auto* bytes = static_cast<const juce::uint8*> (data);

        // A GIF has its width at byte 6 and its height at byte 8, hence the ten bytes. The bytes
        // 0x40 0x01 read as 0x0140, a width of 320.
        if (size >= 10 && memcmp (bytes, "GIF8", 4) == 0)
            return { readLittleEndian16 (bytes + 6), readLittleEndian16 (bytes + 8) };

        if (size < 4 || bytes[0] != 0xff || bytes[1] != 0xd8)
            return {};

        // Walks the JPEG's segments: 0xff, a marker byte, then a two-byte length. The condition
        // keeps all four within the data.
        for (size_t pos = 2; pos + 4 <= size;)
        {
            if (bytes[pos] != 0xff)
                return {};

            const auto marker = bytes[pos + 1];

            if (marker == 0xff)     // fill bytes
            {
                ++pos;
                continue;
            }

            // The markers 0xc0 to 0xcf start a frame, which holds the picture's size, except 0xc4,
            // 0xc8 and 0xcc, which have other uses in the standard.
            const bool isFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;

            // After the marker and length come one byte of sample precision, the height at pos + 5
            // and the width at pos + 7. The last byte read is pos + 8, so nine bytes must be
            // there.
            if (isFrame)
                return pos + 9 <= size ? juce::Rectangle<int> (readBigEndian16 (bytes + pos + 7), readBigEndian16 (bytes + pos + 5))
                                       : juce::Rectangle<int>();

            // The end of the picture or the start of its pixel data came before a frame, so no
            // size is known.
            if (marker == 0xd9 || marker == 0xda)
                return {};

            // The length counts its own two bytes but not the marker's. A segment at 2 with length
            // 16 puts the next one at 2 + 2 + 16 = 20. Even a length of 0 moves on by two, so the
            // loop ends.
            pos += 2 + (size_t) readBigEndian16 (bytes + pos + 2);
        }

        return {};
    }

    // Goes by the file's extension alone; the contents are tested when they are decoded. The
    // returned format is a static object that the caller must not delete.
    juce::ImageFileFormat* findFormatForFile (const juce::File& file)
    {
        static juce::PNGImageFormat png;
        static juce::JPEGImageFormat jpeg;
        static juce::GIFImageFormat gif;

        for (auto* format : std::initializer_list<juce::ImageFileFormat*> { &png, &jpeg, &gif })
            if (format->usesFileExtension (file))
                return format;

        return nullptr;
    }

    juce::String md5OfFile (const juce::File& file)
    {
        // Sums are compared as text with the stored ones, so the letter case has to be fixed.
        return juce::MD5 (file).toHexString().toLowerCase();
    }
}

//==============================================================================
/** Reads the images file on a pool thread and hands the tree to the message thread. */
class ImageLibrary::LoadTask  : public ThreadPoolJobWithProgress
{
public:
    explicit LoadTask (ImageLibrary& owner)
        : ThreadPoolJobWithProgress (TRANS ("Loading Images")), library (&owner), file (getImagesFile()) {}

    // Leaves the manager while the members that runJob() uses still exist.
    ~LoadTask() override        { removeFromManager(); }

    float getProgress() override        { return progress.load(); }

    JobStatus runJob() override
    {
        bool fileKept = true;
        auto tree = loadValueTree (file, fileKept);
        progress = 0.5f;

        // The library's tree belongs to the message thread, so this thread only posts the result.
        // The lambda copies what it needs and does not touch the task, and the weak reference
        // turns null if the library is deleted first.
        juce::MessageManager::callAsync ([library = library, tree, fileKept]
        {
            // A picture added before this arrived read the file itself (see addImageFromFile).
            if (library != nullptr && ! library->isLoaded())
            {
                library->installTree (tree);
                library->mayReplaceFile = fileKept;
            }
        });

        progress = 1.0f;
        return jobHasFinished;
    }

    /** The tree of the file: the binary form, else its XML text, else an empty library (a file
        that could not be read is kept beside itself, so the next save does not take it; when
        no copy could be made, fileKept is false and the file must stay as it is). */
    static juce::ValueTree loadValueTree (const juce::File& file, bool& fileKept)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto tree = readFile (file, fileKept);
        const auto elapsed = juce::RelativeTime::milliseconds ((juce::int64) (juce::Time::getMillisecondCounterHiRes() - start));

        juce::Logger::writeToLog ("Image database loaded " + juce::String (tree.getNumChildren()) + " images in "
                                  + elapsed.getDescription ("0") + " seconds");
        return tree;
    }

private:
    static juce::ValueTree readFile (const juce::File& file, bool& fileKept)
    {
        // Stays true wherever there is nothing to lose: no file yet, or one that was read.
        fileKept = true;

        if (! file.exists())
            return juce::ValueTree (imagesType);

        juce::String error;
        juce::MemoryBlock bytes;

        // The size is tested first, so that a huge file is never brought into memory.
        if (file.getSize() > maxFileBytes)
            error = "larger than " + juce::String (maxFileBytes) + " bytes";
        else if (! file.loadFileAsData (bytes))
            error = "the file can't be read";

        if (error.isEmpty())
        {
            OutsideXmlLimits limits;
            limits.maxBytes = maxFileBytes;
            juce::String binaryError, xmlError;
            auto tree = OutsideXml::parseBinaryTree (bytes.getData(), bytes.getSize(), binaryError, limits);

            // The XML text is tried only when the binary form gave no IMAGES tree. The next save
            // writes the binary form, which converts such a library.
            if (! tree.hasType (imagesType))
                tree = OutsideXml::parseTree (bytes.getData(), bytes.getSize(), xmlError, limits);

            if (tree.hasType (imagesType))
                return tree;

            // A valid tree here means that one form was parsed but had another root; otherwise
            // both parsers' errors are reported.
            error = tree.isValid() ? "its root is " + tree.getType().toString() + ", not IMAGES"
                                   : binaryError + "; as XML: " + xmlError;
        }

        logError ("the image library " + file.getFullPathName() + " can't be read (" + error + "); it starts empty");
        // An empty File means that no copy was made. The result ends up in mayReplaceFile, which
        // stops saveImagesFile() from writing over the only copy.
        fileKept = UnreadableFiles::keepFile (file, TRANS ("The image library") + " " + file.getFileName().quoted()) != juce::File();
        return juce::ValueTree (imagesType);
    }

    juce::WeakReference<ImageLibrary> library;
    const juce::File file;
    // Written by the pool thread while getProgress() may be called from another.
    std::atomic<float> progress { 0.0f };
};

//==============================================================================
ImageLibrary::ImageLibrary()
{
    auto* task = new LoadTask (*this);

    if (auto* manager = BackgroundJobManager::getInstance())
    {
        manager->addJob (task, true);
    }
    else
    {
        // With no manager the read runs right here, but the tree still arrives through
        // callAsync(), so isLoaded() is false when the constructor returns.
        task->runJob();
        delete task;
    }
}

ImageLibrary::~ImageLibrary()
{
    // Turns the weak reference of a posted load to null before the object goes. Nothing is saved
    // here, as adding and deleting each save their change.
    masterReference.clear();
    clearSingletonInstance();
}

juce::File ImageLibrary::getImagesFile()
{
    return GlobalFunctions::getAppDataFolder().getChildFile ("TrackImages.fvlnimages");
}

void ImageLibrary::installTree (const juce::ValueTree& tree)
{
    // The result is valid in either case, so isLoaded() is true from here on, even for an empty
    // library. A ValueTree is a shared handle: later changes to the library also show in the
    // caller's tree.
    images = tree.hasType (imagesType) ? tree : juce::ValueTree (imagesType);
}

bool ImageLibrary::saveImagesFile()
{
    // Nothing has been loaded, so there is nothing to write, and the file on disk must not be
    // replaced by an empty one.
    if (! images.isValid())
        return true;

    const auto file = getImagesFile();

    if (! mayReplaceFile)
    {
        logError ("the image library " + file.getFullPathName() + " is not written: it could not be read, nor kept aside");
        ApplicationServices::get().showBubbleMessage (TRANS ("The image library could not be saved (see the log)"));
        return false;
    }

    juce::MemoryOutputStream bytes;
    images.writeToStream (bytes);

    if (auto result = EditFileWriter::writeAtomically (file, bytes.getData(), bytes.getDataSize()); result.failed())
    {
        logError ("the image library " + file.getFullPathName() + " could not be written: " + result.getErrorMessage());
        ApplicationServices::get().showBubbleMessage (TRANS ("The image library could not be saved (see the log)"));
        return false;
    }

    return true;
}

//==============================================================================
juce::StringArray ImageLibrary::getBuiltInImageNames()
{
    juce::StringArray names;

    // The order found here gives the built-in pictures their indexes, so getImageReference()
    // relies on it staying the same.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (juce::String (BinaryData::namedResourceList[i]).startsWithIgnoreCase ("TrackImage"))
            names.add (BinaryData::namedResourceList[i]);

    return names;
}

int ImageLibrary::getNumBuiltInImages()
{
    // The resources are part of the program, so they are counted once.
    static const int count = getBuiltInImageNames().size();
    return count;
}

int ImageLibrary::getNumImages() const
{
    return getNumBuiltInImages() + getNumUserImages();
}

juce::String ImageLibrary::getImageReference (int index) const
{
    const auto builtIn = getNumBuiltInImages();

    if (index < 0)
        return idPrefix;

    if (index < builtIn)
        return idPrefix + getBuiltInImageNames()[index];

    // With 30 built-in pictures, index 32 is child 2. Past the end getChild() gives an invalid
    // tree, whose property reads as empty text.
    return images.getChild (index - builtIn)[thumbProperty].toString();
}

juce::Image ImageLibrary::getImage (int index) const
{
    const auto builtIn = getNumBuiltInImages();
    return index < builtIn ? getImageForReference (getImageReference (index)) : getThumbnailImage (index - builtIn);
}

juce::Image ImageLibrary::getThumbnailImage (int childIndex) const
{
    auto thumb = images.getChild (childIndex)[thumbProperty];

    // Keyed by the bytes' text, so a track showing this picture shares the decoded image.
    return thumb.isBinaryData() ? getImageFromText (thumb.toString()) : juce::Image();
}

void ImageLibrary::deleteUserImage (int childIndex)
{
    if (! juce::isPositiveAndBelow (childIndex, getNumUserImages()))
        return;

    // The null undo manager means that a deletion cannot be undone.
    images.removeChild (childIndex, nullptr);
    saveImagesFile();
}

//==============================================================================
juce::Image ImageLibrary::getImageForReference (const juce::String& reference)
{
    if (reference.startsWith (idPrefix))
    {
        int size = 0;

        // Looks up the text after the prefix. A name with no resource falls through to
        // getImageFromText() below.
        if (auto* data = BinaryData::getNamedResource (reference.fromFirstOccurrenceOf (idPrefix, false, false).toRawUTF8(), size))
        {
            // Every header paints its picture; drawing the SVG each time costs milliseconds.
            const auto key = (juce::int64) reference.hashCode64();

            if (auto cached = juce::ImageCache::getFromHashCode (key); cached.isValid())
                return cached;

            auto image = drawBuiltInImage (data, size);

            // A failed drawing is not cached, so it is tried again at the next call.
            if (image.isValid())
                juce::ImageCache::addImageToCache (image, key);

            return image;
        }
    }

    return getImageFromText (reference);
}

juce::Image ImageLibrary::getImageFromText (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    const auto key = (juce::int64) text.hashCode64();

    if (auto cached = juce::ImageCache::getFromHashCode (key); cached.isValid())
        return cached;

    juce::MemoryBlock bytes;

    // The toolkit's decoder makes a block of whatever size the text claims before reading it.
    if (! fervaline_engine::OutsideXml::base64ValueFitsItsText (text) || ! bytes.fromBase64Encoding (text) || bytes.getSize() < 5)
        return {};

    auto image = decodeImage (bytes.getData(), bytes.getSize());

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);

    return image;
}

juce::Image ImageLibrary::decodeImage (const void* data, size_t size)
{
    // The size is tested before the format checks, which look at the first bytes.
    if (data == nullptr || size < 5)
        return {};

    // A damaged PNG must not take the program down (see SafeImageDecoding).
    if (SafeImageDecoding::isPngData (data, size))
        return SafeImageDecoding::decodePng (data, size, maxImageSide);

    const auto claimed = findClaimedSize (data, size);

    // Bytes that are neither GIF nor JPEG have no claimed size and stop here, as does a JPEG
    // without a frame header. A side of exactly 8192 still passes.
    if (claimed.isEmpty() || claimed.getWidth() > maxImageSide || claimed.getHeight() > maxImageSide)
        return {};

    return juce::ImageFileFormat::loadFrom (data, size);
}

int ImageLibrary::getThumbnailHeight (int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;

    // 1920 x 1080 gives 128 * 1080 / 1920 = 72. A very flat 5000 x 10 would round to 0 and is
    // raised to 1. Working in double keeps the fraction and avoids an int overflow.
    return juce::jlimit (1, maxImageSide, juce::roundToInt (thumbnailWidth * (double) height / width));
}

juce::MemoryBlock ImageLibrary::createThumbnailData (const juce::File& file)
{
    auto* format = findFormatForFile (file);
    juce::MemoryBlock source;

    if (format == nullptr || file.getSize() > maxFileBytes || ! file.loadFileAsData (source))
        return {};

    // Decoding goes by the bytes while the writer below goes by the extension, so a PNG named .jpg
    // is decoded as a PNG and gets a JPEG thumbnail.
    auto image = decodeImage (source.getData(), source.getSize());

    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return {};

    // Narrower pictures are scaled up, so each thumbnail has the same width.
    auto thumbnail = image.rescaled (thumbnailWidth, getThumbnailHeight (image.getWidth(), image.getHeight()),
                                     juce::Graphics::highResamplingQuality);

    // The toolkit cannot write GIFs: a GIF's thumbnail is a PNG, so it never comes out empty.
    juce::PNGImageFormat png;
    auto* writer = dynamic_cast<juce::GIFImageFormat*> (format) != nullptr ? &png : format;

    juce::MemoryOutputStream out;

    if (! writer->writeImageToStream (thumbnail, out) || out.getDataSize() == 0)
        return {};

    return out.getMemoryBlock();
}

juce::String ImageLibrary::addImageFromFile (const juce::File& file)
{
    auto refuse = []
    {
        ApplicationServices::get().showWarningMessage (TRANS ("Unable to add image"),
                                                       TRANS ("The selected image was unable to be added to the library because the image format "
                                                              "could not be recognised. Try using a standard JPEG, PNG or GIF image."));
        return juce::String();
    };

    // These cheap tests come before the library is loaded and the file is hashed.
    if (findFormatForFile (file) == nullptr || ! file.existsAsFile() || file.getSize() > maxFileBytes)
        return refuse();

    if (! images.isValid())
    {
        // Added before the pool thread's read arrived: read it here, so nothing is written over.
        bool fileKept = true;
        // This read blocks the message thread. The tree of a LoadTask still under way is dropped
        // later, because the library is loaded by then.
        installTree (LoadTask::loadValueTree (getImagesFile(), fileKept));
        mayReplaceFile = fileKept;
    }

    // Taken over the whole picture file, not the thumbnail, although it is stored as thumbMd5.
    const auto md5 = md5OfFile (file);

    for (int i = images.getNumChildren(); --i >= 0;)
    {
        auto existing = images.getChild (i);

        // An entry of an older version may have no thumbnail (a GIF's): it is made again below.
        if (existing[thumbMd5Property].toString() == md5 && existing[thumbProperty].getBinaryData() != nullptr
             && existing[thumbProperty].getBinaryData()->getSize() > 0)
            return existing[thumbProperty].toString();
    }

    // Made before any old entry is removed, so a refused file leaves the library unchanged.
    auto thumb = createThumbnailData (file);

    if (thumb.isEmpty())
        return refuse();

    // Only entries without a usable thumbnail can still match here. Counting down keeps the
    // remaining indexes right as children are removed.
    for (int i = images.getNumChildren(); --i >= 0;)
        if (images.getChild (i)[thumbMd5Property].toString() == md5)
            images.removeChild (i, nullptr);

    juce::ValueTree image (imageType);
    image.setProperty (nameProperty, file.getFileNameWithoutExtension(), nullptr);
    image.setProperty (thumbProperty, juce::var (std::move (thumb)), nullptr);
    image.setProperty (thumbMd5Property, md5, nullptr);
    images.appendChild (image, nullptr);
    saveImagesFile();
    // The bytes were moved into the property, so the text is read back from there. It is the same
    // text that getImageReference() gives for this picture.
    return image[thumbProperty].toString();
}

juce::String ImageLibrary::browseForImage()
{
    auto file = ApplicationServices::get().browseForFile (TRANS ("Browse for image to load") + "...",
                                                          juce::File::getSpecialLocation (juce::File::userPicturesDirectory),
                                                          "*.jpg;*.jpeg;*.png;*.gif", false);
    return file == juce::File() ? juce::String() : addImageFromFile (file);
}

void ImageLibrary::setTracksImage (const juce::ReferenceCountedArray<Track>& tracks, const juce::String& reference)
{
    if (tracks.isEmpty())
        return;

    // The transaction is started on the first track's edit alone, so the tracks are expected to
    // belong to one edit.
    tracks.getFirst()->edit.startUndoTransactionTimer();

    for (auto* t : tracks)
        t->setImageIdOrData (reference);
}

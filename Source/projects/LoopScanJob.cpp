/*
 * Brings a LOOPS tree in line with the files on disk and has the result installed on the message
 * thread. runJob hands its tree, the options and two callbacks to the static scan, which drops
 * dead items, searches the folders, filters what it finds, adds or refreshes items and reads tags
 * last. The tree that comes back goes to the library through InstallScannedTree, and the job waits
 * for that before it reports completion. The library is held by weak reference and looked up when
 * the message thread gets to it, so one deleted meanwhile is skipped. The destructor posts
 * scanFinished whatever the outcome was.
 */
#include "LoopScanJob.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

#include <unordered_map>

namespace
{
    const juce::Identifier loopType ("LOOP"), loopsType ("LOOPS");
    const juce::Identifier pathProperty ("path"), sizeProperty ("size"), timeProperty ("time");

    // The cast may drop the upper half of the hash where size_t has 32 bits. That costs at most
    // some speed, because the map still compares whole paths within a bucket.
    struct PathHash
    {
        size_t operator() (const juce::String& s) const noexcept   { return (size_t) s.hashCode64(); }
    };

    juce::StringPairArray readMetadata (const juce::File& file)
    {
        if (auto reader = LoopLibrary::createReaderForFile (file))
            return reader->metadataValues;

        return {};
    }

    /** Hands the scanned tree to the library on the message thread while the job waits. */
    class InstallScannedTree  : public fervaline_engine::MessageThreadCallback
    {
    public:
        InstallScannedTree (const juce::WeakReference<TaggedLibrary>& l, const juce::ValueTree& t) : library (l), tree (t) {}
        // A pending call must be cancelled or waited for here, while library and tree still exist;
        // performAction reads both on another thread.
        ~InstallScannedTree() override      { cancelAndWaitForAction(); }

        void performAction() override
        {
            // A dynamic_cast of a null pointer gives null, so a library that is gone and one of
            // another kind end the same way: nothing is installed.
            if (auto* loops = dynamic_cast<LoopLibrary*> (library.get()))
                loops->installScannedTree (tree);
        }

    private:
        juce::WeakReference<TaggedLibrary> library;
        juce::ValueTree tree;
    };
}

//==============================================================================
LoopScanJob::LoopScanJob (LoopLibrary& l, juce::ValueTree treeToScan, LoopScanOptions o, bool shouldAnnounce)
    : ThreadPoolJobWithProgress (jobName), library (&l), tree (std::move (treeToScan)),
      options (std::move (o)), announce (shouldAnnounce)
{
}

LoopScanJob::~LoopScanJob()
{
    // Has to come before the members are destroyed, since getProgress reads one of them.
    removeFromManager();

    // The library learns on the message thread that it may start another scan.
    juce::MessageManager::callAsync ([weak = library, job = this, shouldAnnounce = announce]
    {
        // By the time this runs the job is being destroyed or already gone, so the pointer can
        // only tell which scan ended; nothing may be called on it.
        if (auto* loops = dynamic_cast<LoopLibrary*> (weak.get()))
            loops->scanFinished (job, shouldAnnounce);
    });
}

juce::ThreadPoolJob::JobStatus LoopScanJob::runJob()
{
    const auto start = juce::Time::getMillisecondCounterHiRes();

    auto scanned = scan (tree, options, [this] { return shouldExit(); },
                         [this] (const juce::String& phase, float p)
                         {
                             // An empty phase means that only the fraction moved, so the name of
                             // the current phase stays on show.
                             if (phase.isNotEmpty())
                                 setName (phase);

                             progress = p;
                         });

    // Asked once more because a stop can arrive after the last check inside scan, which then
    // returns a valid tree.
    if (! scanned.isValid() || shouldExit())
        return jobHasFinished;

    InstallScannedTree install (library, scanned);
    install.triggerAndWaitForCallback();

    if (! install.hasFinished())
        return jobHasFinished;     // told to stop while waiting: nothing was installed

    progress = 1.0f;

    const auto elapsed = juce::RelativeTime::milliseconds ((juce::int64) (juce::Time::getMillisecondCounterHiRes() - start));
    juce::Logger::writeToLog ("LoopLibrary scanned " + juce::String (scanned.getNumChildren()) + " loops in "
                              + elapsed.getDescription ("0"));
    return jobHasFinished;
}

//==============================================================================
juce::ValueTree LoopScanJob::scan (juce::ValueTree loops, const LoopScanOptions& options,
                                   const std::function<bool()>& shouldStop,
                                   const std::function<void (const juce::String&, float)>& report)
{
    // An invalid tree is replaced as well. The result of a full scan must be valid, because an
    // invalid one tells runJob that the scan was stopped.
    if (! loops.hasType (loopsType))
        loops = juce::ValueTree (loopsType);

    // Items whose files are gone (or are folders now) go; files outside the folders stay.
    report (TRANS ("Preparing loop database for scan"), 0.0f);

    // Backwards, so that a removal doesn't shift the items still to be visited.
    for (int i = loops.getNumChildren(); --i >= 0;)
    {
        auto item = loops.getChild (i);

        if (item.hasType (loopType))
        {
            auto path = item[pathProperty].toString();

            // The path is tested as text first, because juce::File expects an absolute path and
            // asserts in debug builds on anything else.
            if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
                loops.removeChild (i, nullptr);
        }
    }

    report (TRANS ("Searching for loops"), 0.0f);
    juce::Array<juce::File> found;

    for (auto& folder : options.searchFolders)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::noCycles))
        {
            found.add (entry.getFile());

            if (shouldStop())
                return {};
        }
    }

    // One index instead of a search of the items for each file; the last of equal paths wins.
    std::unordered_map<juce::String, juce::ValueTree, PathHash> itemsByPath;

    // The map holds references to the nodes in loops, not copies, so properties set through it
    // later land in the returned tree. It is built after the clean-up and so holds no item that
    // was just removed.
    for (auto item : loops)
        if (item.hasType (loopType))
            itemsByPath[item[pathProperty].toString()] = item;

    // A file the library holds unchanged passed the same test before: it is not opened again.
    auto isUnchangedItem = [&itemsByPath] (const juce::File& file)
    {
        // Size and time must both match: an item stored with 1000 bytes whose file still has 1000
        // bytes but a newer time counts as changed, and its metadata is read again.
        auto known = itemsByPath.find (file.getFullPathName());

        return known != itemsByPath.end()
            && (juce::int64) known->second[sizeProperty] == file.getSize()
            && (juce::int64) known->second[timeProperty] == file.getLastModificationTime().toMilliseconds();
    };

    juce::Array<juce::File> kept;

    for (int i = found.size(); --i >= 0;)
    {
        auto& file = found.getReference (i);

        if (options.keepsFile (file, [&] (const juce::File& f)
                                     {
                                         // Only the metadata rules ask; a known file answers as it did.
                                         if (isUnchangedItem (f))
                                         {
                                             juce::StringPairArray known;
                                             // The text is no number, so a rule that gets this
                                             // array may ask whether a key is present but must not
                                             // calculate with its value.
                                             known.set (juce::WavAudioFormat::acidDenominator, "known");
                                             known.set (juce::AiffAudioFormat::appleDenominator, "known");
                                             return known;
                                         }

                                         return readMetadata (f);
                                     }))
            kept.add (file);

        if (shouldStop())
            return {};
    }

    // Nested loop folders list a file twice under the same path.
    std::sort (kept.begin(), kept.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    // Sorting put equal paths side by side, so comparing neighbours is enough. With a, b, b the
    // last b goes at i = 2, then b is compared with a at i = 1.
    for (int i = kept.size(); --i > 0;)
        if (kept.getReference (i).getFullPathName() == kept.getReference (i - 1).getFullPathName())
            kept.remove (i);

    juce::Array<juce::ValueTree> knownItems, itemsToTag;
    juce::Array<juce::File> newFiles;
    const auto total = (float) juce::jmax (1, kept.size());

    for (int i = 0; i < kept.size(); ++i)
    {
        auto& file = kept.getReference (i);

        if (auto known = itemsByPath.find (file.getFullPathName()); known != itemsByPath.end())
            knownItems.add (known->second);
        else
            newFiles.add (file);

        // Progress runs in quarters: matching, adding, comparing, reading tags. The third of eight
        // files reports 0.25 * 2 / 8 = 0.0625.
        report ({}, 0.25f * (float) i / total);

        if (shouldStop())
            return {};
    }

    if (! newFiles.isEmpty())
    {
        report (TRANS ("Adding files"), 0.25f);

        for (int i = 0; i < newFiles.size(); ++i)
        {
            auto& file = newFiles.getReference (i);
            juce::ValueTree item (loopType);
            item.setProperty (pathProperty, file.getFullPathName(), nullptr);
            // Clamped like the size in the comparison of known items below, so that the two agree
            // on a later scan.
            item.setProperty (sizeProperty, juce::jmax ((juce::int64) 0, file.getSize()), nullptr);
            item.setProperty (timeProperty, file.getLastModificationTime().toMilliseconds(), nullptr);
            loops.appendChild (item, nullptr);
            itemsToTag.add (item);

            report ({}, 0.25f + 0.25f * (float) i / (float) newFiles.size());

            if (shouldStop())
                return {};
        }
    }

    // Unchanged files keep their tags and are not opened.
    for (int i = knownItems.size(); --i >= 0;)
    {
        auto item = knownItems.getReference (i);
        const juce::File file (item[pathProperty].toString());
        const auto size = juce::jmax ((juce::int64) 0, file.getSize());
        const auto time = file.getLastModificationTime().toMilliseconds();

        if ((juce::int64) item[sizeProperty] != size || (juce::int64) item[timeProperty] != time)
        {
            // A stop between here and the tag pass leaves a new size and time beside old tags. The
            // item would then pass for unchanged, which is why a stopped scan returns an invalid
            // tree and not loops.
            item.setProperty (sizeProperty, size, nullptr);
            item.setProperty (timeProperty, time, nullptr);
            itemsToTag.add (item);
        }

        report ({}, 0.5f + 0.25f * (float) (knownItems.size() - i) / (float) knownItems.size());

        if (shouldStop())
            return {};
    }

    report (TRANS ("Scanning files for tags"), 0.75f);

    for (int i = itemsToTag.size(); --i >= 0;)
    {
        auto item = itemsToTag.getReference (i);
        LoopLibrary::updateTagsFromFile (item, juce::File (item[pathProperty].toString()));

        report ({}, 0.75f + 0.25f * (float) (itemsToTag.size() - i) / (float) itemsToTag.size());

        if (shouldStop())
            return {};
    }

    // This is the tree passed in, changed in place, unless it had another type. A caller that
    // needs the old state must pass a copy.
    return loops;
}

#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace fervaline_engine
{

//==============================================================================
/**
    Puts the bytes of an Edit file on disk so that a crash or a full disk never leaves a half
    file in place of the old one: the bytes go to a new hidden file beside the target, are
    flushed to the disk (fsync) and only then renamed over the target, which rename(2) does in
    one step. The old file is never deleted first; when anything fails it stays as it was.

    A target that is a symbolic link is followed, so the file it leads to is replaced, not the link.

    POSIX lets rename and unlink replace a file whose write bits are off, and root ignores the
    bits altogether, so a file the user made read-only is refused here by its mode bits.

    Static functions; any thread, one writer per target at a time.
*/
class EditFileWriter
{
public:
    /** Writes the bytes to the target by way of a temporary sibling and a rename. */
    static juce::Result writeAtomically (const juce::File& target, const void* data, size_t numBytes);

    /** Moves an existing file over another in one step, giving it the permissions of the file
        it replaces; the source is left when it fails. A target on another file system (through
        a link) is written atomically beside itself instead, and the source then deleted. */
    static juce::Result moveOver (const juce::File& source, const juce::File& target);

    /** Deletes the hidden temporary files that a save of this target killed mid-write left beside
        it: only regular files named exactly as writeAtomically names them (".<name>.writing_"
        and six letters or digits), last written over a minute ago, nothing else. Returns how
        many went. */
    static int removeLeftoverTemporaryFiles (const juce::File& target);

    /** True when the file or folder exists and the user has taken its write permission away
        (no write bit at all), or the process may not write it. */
    static bool isReadOnly (const juce::File&);

    /** True when nothing stops a new file being written to that path: its folder exists, is
        not read-only, and the path is not a folder or a read-only file. */
    static juce::Result checkCanReplace (const juce::File& target);

    //==============================================================================
    /** What renames a file: ::rename unless a test put a failing one in place. */
    using RenameFunction = std::function<bool (const juce::File& source, const juce::File& target)>;

    /** Replaces the rename for as long as it lives (tests inject failures with it). */
    struct ScopedRenameOverride
    {
        explicit ScopedRenameOverride (RenameFunction);
        ~ScopedRenameOverride();

        RenameFunction previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedRenameOverride)
    };

private:
    static juce::String getTemporaryPrefix (const juce::File& target);
    static bool rename (const juce::File& source, const juce::File& target);
    static juce::Result copyOverAndDelete (const juce::File& source, const juce::File& target);
};

} // namespace fervaline_engine

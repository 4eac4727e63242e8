#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

/** A name made safe as one file-name element: illegal characters removed, no leading dots (so
    neither "." nor ".." nor a hidden file), never empty. */
juce::String makeLegalFileName (const juce::String& name);

/** True when the file lies somewhere inside the folder (the folder itself is not inside). */
bool isInsideFolder (const juce::File& file, const juce::File& folder);

/** True when the file exists and nobody may write to it (no write permission bit set, or the
    process is refused write access). */
bool isFileReadOnly (const juce::File& file);

/** Moves a freshly written file over the target with one atomic rename (after flushing it to
    the disk), so that the target is always either the old or the new file. Never deletes the
    target first; on failure both files stay as they were. */
juce::Result replaceFileAtomically (const juce::File& newContent, const juce::File& target);

} // namespace fervaline_engine

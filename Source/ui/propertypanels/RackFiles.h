#pragma once

#include <fervaline_engine/plugins/racks/fervaline_RackFileReader.h>

namespace fervaline_engine { class RackFilterType; }

//==============================================================================
/**
    Rack files (".fvlnrack"): a rack type's graph as a UTF-8 XML document whose root is the
    RACKFILTER tree, written by the preset row's "Export..." and read back by its "Import...".
    The folder of the last one is remembered under "rackFilter" (engine setting
    "lastpath_rackFilter").

    An import takes only a RACKFILTER root, read within bounds by RackFileReader, and gives every
    plug-in in it a fresh ID. Hosted plug-ins named in a file load only when they match the
    scanned known-plug-in list (VSTPlugin's rule), never from the path the file gives.

    Static functions; message thread.
*/
class RackFiles
{
public:
    static constexpr const char* fileExtension = "fvlnrack";
    static constexpr const char* lastPathKind = "rackFilter";

    /** Larger rack files are refused before they are read. */
    static constexpr juce::int64 maxFileBytes = fervaline_engine::RackFileReader::maxFileBytes;

    /** Writes the rack's state copy to the file (its extension made ".fvlnrack") atomically:
        when the write fails the old file stays and the result says why. */
    static juce::Result exportRack (fervaline_engine::RackFilterType&, const juce::File&);

    /** Replaces the rack's graph by the file's (with undo); on failure the rack is unchanged
        and the result says why. */
    static juce::Result importRack (fervaline_engine::RackFilterType&, const juce::File&);

    /** The export's file in the remembered folder: the rack's name made a legal file name. */
    static juce::File getProposedExportFile (fervaline_engine::RackFilterType&);

    /** The import and export with their file choosers; a failure is shown in a warning box.
        False only for a failure, not for a cancel. */
    static bool importWithChooser (fervaline_engine::RackFilterType&);
    static bool exportWithChooser (fervaline_engine::RackFilterType&);

private:
    RackFiles() = delete;
};

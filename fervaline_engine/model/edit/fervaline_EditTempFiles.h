#pragma once

#include "../../project/fervaline_ProjectItemID.h"

namespace fervaline_engine
{

class ProjectManager;

//==============================================================================
/**
    Names of the files an Edit keeps beside its own file and in the engine's temporary folder,
    and the start-up clean-up of the per-Edit folders whose Edit has gone.

    The temporary version of an Edit file is ".tmp_" and the whole file name, so that two Edit
    files of one name with different extensions never share one. A per-Edit folder is "edit_"
    and the file-name form of the Edit's id; the files in it start with a prefix that says what
    they are and the id of the element they belong to.

    Clean-ups delete only derived files (clip and comp renders, proxies, freeze files), which the
    Edit makes again when it needs them; renders and anything else may be the only copy of
    something a clip uses and are kept.

    Static functions; message thread for the clean-up, any thread otherwise.
*/
class EditTempFiles
{
public:
    /** ".tmp_<name>" beside the file; empty for an empty file. */
    static juce::File getTempVersionOfFile (const juce::File& editFile);

    /** "edit_" followed by the id's file-name form. */
    static juce::String getTempFolderName (ProjectItemID editID);

    /** The id in a name "<prefix>_<project>_<item>[_...]"; 0 when there are not two parts. */
    static ProjectItemID itemIDFromFileName (const juce::String& fileName);

    enum class Kind
    {
        clipRender,     // "clip_": a clip's rendered audio
        compRender,     // "comp_": a clip's rendered comp
        proxy,          // "proxy_": a proxy of a clip's source
        trackFreeze,    // "trackFreeze_": a track's own freeze file
        editFreeze,     // "freeze_": the Edit-wide freeze file of one output device
        render,         // "render_": a rendered file
        other
    };

    static Kind getKind (const juce::String& fileName);

    /** True for the kinds the Edit can always make again. */
    static bool isDerived (Kind);

    /** Deletes the derived files of every "edit_" folder in the temporary folder whose id names
        no item the project manager knows, and the folder itself when nothing else is left in
        it; each is logged with the reason. */
    static void purgeOrphanEditFolders (const juce::File& tempFolder, ProjectManager&);
};

} // namespace fervaline_engine

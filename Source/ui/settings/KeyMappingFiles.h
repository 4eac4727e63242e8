#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FervalineCommandManager;

//==============================================================================
/**
    The ".fervalinekeys" files and the built-in alternative layouts: the toolkit's KEYMAPPINGS
    document in UTF-8 with an XML declaration. A differences file (basedOnDefaults "1") holds a
    MAPPING per key the set has and the defaults lack and an UNMAPPING per default key it lacks;
    a full file (basedOnDefaults "0") a MAPPING per key. Rows carry commandId (hexadecimal, no
    prefix), description and key.

    Files are written atomically (the old file stays when a write fails) and read through the
    reader for outside XML; the key set changes only once a document has parsed. Rows naming
    unknown commands or keys are skipped (and logged) by the command manager.

    Static functions; message thread.
*/
struct KeyMappingFiles
{
    static constexpr const char* fileExtension = ".fervalinekeys";

    /** Larger files are refused unread: a full set of every key is a few hundred KB. */
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

    /** The set's differences from the defaults, or every key. */
    static std::unique_ptr<juce::XmlElement> createDocument (FervalineCommandManager&, bool everyKey);

    /** The document's text as the files hold it. */
    static juce::String createDocumentText (const juce::XmlElement&);

    static juce::Result save (FervalineCommandManager&, const juce::File&, bool everyKey);

    /** Parses the file and, when it is a KEYMAPPINGS document, resets the set to the defaults and
        reads the document into it. */
    static juce::Result load (FervalineCommandManager&, const juce::File&);

    /** Parses a document's text; null and the reason when it is not XML or not KEYMAPPINGS. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& error);

    //==============================================================================
    /** The built-in layouts, numbered as the reset menu lists them (1 to 3). */
    static constexpr int numLayouts = 3;

    /** The text of a built-in layout; empty for another number. */
    static juce::String getLayoutText (int layoutNumber);

    /** The defaults with the layout's additions and removals. */
    static juce::Result applyLayout (FervalineCommandManager&, int layoutNumber);
};

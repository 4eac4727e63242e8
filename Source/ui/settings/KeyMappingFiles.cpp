/*
 * Turns the command manager's key set into a KEYMAPPINGS document and back again. Writing builds
 * the whole document and its text first, then hands the finished bytes to one atomic write.
 * Reading, from a file or from a layout built into the program, passes through keepKeyMappings, so
 * a document with another root never reaches restoreKeyMappings. Failures travel back as a
 * juce::Result with the reason, and nothing is kept between calls.
 */
#include "KeyMappingFiles.h"
#include "../macros/FervalineCommandManager.h"

#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <BinaryData.h>

std::unique_ptr<juce::XmlElement> KeyMappingFiles::createDocument (FervalineCommandManager& commands, bool everyKey)
{
    if (! everyKey)
        return commands.createKeyMappingsDiff();

    auto xml = std::make_unique<juce::XmlElement> ("KEYMAPPINGS");
    // In the toolkit's format false means that the rows are the whole set and not changes to the
    // defaults; it is written as "0".
    xml->setAttribute ("basedOnDefaults", false);

    auto& mappings = *commands.getKeyMappings();

    // A command without keys leaves no row, and one with two keys leaves two rows with the same
    // commandId.
    for (int i = 0; i < commands.getNumCommands(); ++i)
    {
        auto id = commands.getCommandForIndex (i)->commandID;

        for (auto& key : mappings.getKeyPressesAssignedToCommand (id))
        {
            auto* mapping = xml->createNewChildElement ("MAPPING");
            // For example, command 4097 is written as "1001".
            mapping->setAttribute ("commandId", juce::String::toHexString ((int) id));
            mapping->setAttribute ("description", commands.getDescriptionOfCommand (id));
            mapping->setAttribute ("key", FervalineCommandManager::describeKey (key));
        }
    }

    return xml;
}

juce::String KeyMappingFiles::createDocumentText (const juce::XmlElement& xml)
{
    return xml.toString();
}

juce::Result KeyMappingFiles::save (FervalineCommandManager& commands, const juce::File& file, bool everyKey)
{
    // The std::string owns the UTF-8 bytes for the length of the write, and its size counts bytes,
    // not characters.
    auto text = createDocumentText (*createDocument (commands, everyKey)).toStdString();
    return fervaline_engine::EditFileWriter::writeAtomically (file, text.data(), text.size());
}

namespace
{
    std::unique_ptr<juce::XmlElement> keepKeyMappings (std::unique_ptr<juce::XmlElement> xml, juce::String& error)
    {
        // Gives callers a reason to show when the parser returned neither a document nor a
        // message.
        if (xml == nullptr && error.isEmpty())
            error = "the file is empty";

        if (xml != nullptr && ! xml->hasTagName ("KEYMAPPINGS"))
        {
            // The root's name has to be read before the next line frees the document.
            error = "the document is not a key-mappings file (its root is " + xml->getTagName() + ")";
            xml = nullptr;
        }

        return xml;
    }
}

std::unique_ptr<juce::XmlElement> KeyMappingFiles::parse (const juce::String& text, juce::String& error)
{
    // The parser fills error through its reference while the argument is evaluated, so
    // keepKeyMappings already sees its message.
    return keepKeyMappings (fervaline_engine::OutsideXml::parseXml (text, error), error);
}

juce::Result KeyMappingFiles::load (FervalineCommandManager& commands, const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("No such file: " + file.getFullPathName());

    // Checked before any byte is read, so an oversized file costs no memory; exactly 16777216
    // bytes still pass.
    if (file.getSize() > maxFileBytes)
        return juce::Result::fail ("The file is too large to be a key-mappings file: " + file.getFullPathName());

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return juce::Result::fail ("Couldn't read " + file.getFullPathName());

    juce::String error;
    // The bytes go to the parser undecoded, not through a juce::String first.
    auto xml = keepKeyMappings (fervaline_engine::OutsideXml::parseXml (bytes.getData(), bytes.getSize(), error), error);

    if (xml == nullptr)
        return juce::Result::fail (file.getFullPathName() + ": " + error);

    // The first step that touches the key set: each failure above returns with the user's keys as
    // they were.
    commands.restoreKeyMappings (xml.get());
    return juce::Result::ok();
}

//==============================================================================
juce::String KeyMappingFiles::getLayoutText (int layoutNumber)
{
    switch (layoutNumber)
    {
        case 1:  return juce::String::fromUTF8 (BinaryData::AlternativePC_fervalinekeys, BinaryData::AlternativePC_fervalinekeysSize);
        case 2:  return juce::String::fromUTF8 (BinaryData::Layout2PC_fervalinekeys, BinaryData::Layout2PC_fervalinekeysSize);
        case 3:  return juce::String::fromUTF8 (BinaryData::Layout3PC_fervalinekeys, BinaryData::Layout3PC_fervalinekeysSize);
        default: return {};
    }
}

juce::Result KeyMappingFiles::applyLayout (FervalineCommandManager& commands, int layoutNumber)
{
    juce::String error;
    // Built-in layouts take the same checks as text from elsewhere, and a failure likewise leaves
    // the current keys alone.
    auto xml = parse (getLayoutText (layoutNumber), error);

    if (xml == nullptr)
        return juce::Result::fail ("Key layout " + juce::String (layoutNumber) + ": " + error);

    commands.restoreKeyMappings (xml.get());
    return juce::Result::ok();
}

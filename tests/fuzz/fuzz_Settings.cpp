// The engine settings file "Fervaline.settings": every file opens (or is refused as damaged), and
// whatever it opened with survives a save and the next start, value for value.

#include "fervaline_FuzzTarget.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

using namespace fervaline_engine;
using PropsFileHolder = GlobalFunctions::PropsFileHolder;

namespace
{
    juce::File settingsFile()
    {
        return GlobalFunctions::getAppDataFolder().getChildFile (PropsFileHolder::settingsFileName);
    }

    // Writes the binary layout: the four letters, the number of pairs, then each key and value as
    // null-terminated UTF-8. The integers are little-endian, so the letters stand in the file in
    // reading order. The single pair cpu=4 gives 4 + 4 + 4 + 2 = 14 bytes, and an empty array
    // gives 8.
    juce::MemoryBlock binaryFile (const juce::StringPairArray& values)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
        out.writeInt (values.size());

        for (int i = 0; i < values.size(); ++i)
        {
            out.writeString (values.getAllKeys()[i]);
            out.writeString (values.getAllValues()[i]);
        }

        return out.getMemoryBlock();
    }

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        // The false makes key comparison case-sensitive, so keys that differ only in case stay
        // separate entries.
        juce::StringPairArray small (false), texts (false);
        small.set ("userName", "Tester");
        small.set ("cpu", "4");
        small.set ("lastClickTrackLevel", "0.6");
        texts.set ("tempDirectory", juce::String::fromUTF8 ("/tmp/caf\xc3\xa9 \xe2\x82\xac"));
        // A value that is itself XML, with quotes and angle brackets, has to come back unchanged
        // as plain text.
        texts.set ("devices", "<DEVICESETUP deviceType=\"JACK\"><CHANNELS/></DEVICESETUP>");
        texts.set ("empty", "");
        return { binaryFile (small), binaryFile (texts), binaryFile ({}) };
    }

    // Runs two starts of the engine's settings over one file: the first opens the input and
    // changes a setting, the second opens what the first wrote. Every pair seen at the first start
    // must have the same value at the second.
    void runOne (const std::uint8_t* data, size_t size)
    {
        // The holder is a singleton. One left from an earlier input would keep its own settings
        // and never read the bytes written next.
        PropsFileHolder::deleteInstance();
        auto file = settingsFile();
        file.replaceWithData (data, size);

        juce::StringPairArray opened;
        {
            auto& props = PropsFileHolder::getInstance()->getPropertiesFile();
            // This is a copy, which the comparison at the end needs: the properties behind the
            // reference go away with the holder.
            opened = props.getAllProperties();

            // The extra byte in the length lets the check reach the string's terminator.
            for (auto& key : opened.getAllKeys())
                fervaline_fuzz::require (juce::CharPointer_UTF8::isValidString (key.toRawUTF8(), (int) key.getNumBytesAsUTF8() + 1),
                                         "a key is not valid UTF-8");

            // One real change makes the next deletion write the file.
            GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "fuzzMarker" }, "1");
        }

        PropsFileHolder::deleteInstance();

        auto& reopened = PropsFileHolder::getInstance()->getPropertiesFile();
        fervaline_fuzz::require (! PropsFileHolder::getInstance()->wasDamagedWhenOpened(), "the saved file does not open again");

        for (int i = 0; i < opened.size(); ++i)
            fervaline_fuzz::require (reopened.getValue (opened.getAllKeys()[i]) == opened.getAllValues()[i],
                                     "setting " + opened.getAllKeys()[i].quoted() + " changed over a save");

        // The holder goes before the file, since deleting a holder that has changes writes the
        // file again.
        PropsFileHolder::deleteInstance();
        file.deleteFile();
    }
}

FERVALINE_FUZZ_TARGET ("Settings", makeSeeds, runOne)

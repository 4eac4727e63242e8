/*
 * Imports small MIDI files whose track name may be invalid UTF-8 and checks the name that arrives
 * on the first list. The file is assembled byte by byte, so the name's bytes reach the reader
 * exactly as the case gives them.
 */
#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/utilities/fervaline_OutsideText.h>

#include <support/fervaline_TestSupport.h>

using namespace fervaline_engine;

namespace
{
    /** One track: a name event of the given bytes and one note. */
    juce::MemoryBlock midiFileWithTrackName (const std::string& name)
    {
        // The track is built in its own stream first, because the MTrk header has to state its
        // size in bytes.
        juce::MemoryOutputStream track;
        track.writeByte (0);
        track.writeByte ((char) 0xff);
        track.writeByte (0x03);
        // MIDI lengths are variable-length numbers whose top bit means that another byte follows,
        // so this single byte is right only for names under 128 bytes.
        track.writeByte ((char) name.size());
        track.write (name.data(), name.size());

        // Note 60 starts at once with velocity 100 and ends 0x60 = 96 ticks later, which is one
        // beat at the division of 96 written below; the end-of-track event follows.
        const unsigned char events[] = { 0x00, 0x90, 0x3c, 0x64, 0x60, 0x80, 0x3c, 0x00, 0x00, 0xff, 0x2f, 0x00 };
        track.write (events, sizeof (events));

        juce::MemoryOutputStream file;
        file.write ("MThd", 4);
        file.writeIntBigEndian (6);
        file.writeShortBigEndian (0);
        file.writeShortBigEndian (1);
        file.writeShortBigEndian (96);
        file.write ("MTrk", 4);
        file.writeIntBigEndian ((int) track.getDataSize());
        file << track.getMemoryBlock();
        return file.getMemoryBlock();
    }
}

// A track name that is not UTF-8 (the last one ends inside a sequence, where the toolkit's
// decoding reads past the event) is read as Latin-1; a valid name is kept.
TEST (HostileMidiFile, TrackNamesThatAreNotUTF8AreReadAsLatin1)
{
    struct Case { const char* name; std::string bytes; juce::String expected; };
    const Case cases[] = {
        { "control: valid",      "Piano \xc3\xa9",   juce::String::fromUTF8 ("Piano \xc3\xa9") },
        { "overlong",            "a\xc0\xaf",        juce::String ("a") + juce::String::charToString (0xc0) + juce::String::charToString (0xaf) },
        { "cut at the end",      "bass \xe2",        juce::String ("bass ") + juce::String::charToString (0xe2) },
    };

    auto folder = juce::File::createTempFile ("hostile_midi");
    ASSERT_TRUE (folder.createDirectory());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = folder.getChildFile ("t.mid");
        auto bytes = midiFileWithTrackName (c.bytes);
        ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));

        juce::OwnedArray<MidiList> lists;
        juce::Array<double> beats, bpms;
        juce::Array<int> numerators, denominators;
        double length = 0;
        ASSERT_TRUE (MidiList::readMidiFileIntoLists (f, lists, beats, bpms, numerators, denominators, length));
        ASSERT_FALSE (lists.isEmpty());

        auto name = lists[0]->getImportedName();
        EXPECT_EQ (name, c.expected);
        // The expected string already fixes the characters; this also checks that the converted
        // name is stored as well-formed UTF-8.
        EXPECT_TRUE (OutsideText::isValidUTF8 (name.toRawUTF8(), std::strlen (name.toRawUTF8())));
    }

    folder.deleteRecursively();
}

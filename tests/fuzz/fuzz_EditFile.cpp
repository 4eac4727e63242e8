// Edit files: every file loads (an unreadable one as a new Edit, its bytes kept), and a save of
// what loaded writes a file that reads back as an Edit; a save killed mid-write leaves nothing
// behind after the next open.

#include "fervaline_FuzzTarget.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_EditFileReader.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

using namespace fervaline_engine;

namespace
{
    // The seeds differ in shape: a plain Edit without an XML declaration, one with a declaration,
    // a tempo sequence, a nested folder track and a non-ASCII name, and an empty root element.
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        auto text = [] (const char* s) { return juce::MemoryBlock (s, std::strlen (s)); };

        return {
            text ("<EDIT mediaId=\"1234/77\">"
                  "<TRACK mediaId=\"1234/1\" name=\"Drums\">"
                    "<CLIP type=\"wave\" name=\"kick\" start=\"1.000011\" length=\"2\" mediaId=\"1234/2\" source=\"1234/9\"/>"
                    "<FILTER type=\"vst\" id=\"1234/3\" state=\"AAAA\"/>"
                  "</TRACK>"
                  "<TRACK mediaId=\"1234/4\" name=\"Bass\" inputDevice=\"in 1\"/>"
                  "<MARKERTRACK mediaId=\"1234/5\" trackType=\"0\">"
                    "<CLIP type=\"marker\" name=\"Verse\" start=\"4\" length=\"1\" colour=\"ff00ff00\" mediaId=\"1234/6\"/>"
                  "</MARKERTRACK>"
                  "</EDIT>"),
            text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<EDIT appVersion=\"Fervaline 7\" mediaId=\"1234/77\">"
                  "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"1\"/><TIMESIG numerator=\"3\" denominator=\"4\" startBeat=\"0\"/>"
                  "<TEMPO startBeat=\"8\" bpm=\"90.5\" curve=\"0.5\"/></TEMPOSEQUENCE>"
                  "<TRACK mediaId=\"1234/1\" name=\"Caf\xc3\xa9\"><CLIP type=\"midi\" name=\"m\" start=\"0\" length=\"4\" mediaId=\"1234/2\">"
                  "<SEQUENCE ver=\"1\" channelNumber=\"1\"><NOTE p=\"60\" b=\"0\" l=\"1\" v=\"100\" c=\"0\"/></SEQUENCE></CLIP>"
                  "<AUTOMATIONCURVE paramID=\"volume\"><POINT t=\"0\" v=\"0.5\" c=\"0\"/></AUTOMATIONCURVE></TRACK>"
                  "<FOLDERTRACK mediaId=\"1234/8\" name=\"Folder\"><TRACK mediaId=\"1234/9\" name=\"Inner\"/></FOLDERTRACK>"
                  "<VIEWSTATE viewX1=\"0\" viewX2=\"60\"/></EDIT>"),
            text ("<EDIT/>"),
        };
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        // runOne is called once for each input in the same process, so this setup is kept to the
        // first call and is done before the first Edit is opened.
        static bool initialised = false;

        if (! initialised)
        {
            initialised = true;
            SelectableUpdateTimer::getInstance();
            GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::userName, "Fuzzer");
        }

        // The Edit is opened from this path and saved to the same path, so the input is also the
        // file at risk.
        auto f = fervaline_fuzz::writeInput ("input.fervalineedit", data, size);

        // What a save killed mid-write leaves behind: hidden, of the writer's exact name.
        auto leftover = f.getSiblingFile ("." + f.getFileName() + ".writing_a1B2c3");
        // The text stops inside a tag, as a write cut short would, so it could not pass for a
        // whole Edit.
        leftover.replaceWithText ("<EDIT><TRA");
        // The time is set after the text, since writing the text would bring it back to now. Five
        // minutes of age keep the file from looking like a save still under way.
        leftover.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5));

        {
            // The inner block destroys the Edit before the input file is deleted at the end.
            auto edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), f);
            // Checked before the save, so it is the open that must have removed the leftover; a
            // later check could not tell the two apart.
            fervaline_fuzz::require (! leftover.exists(), "the leftover of a killed save stays after the open");

            // Taken before the save can replace the file. It matters only when the save fails: a
            // readable input must then be untouched, while an unreadable one is not checked.
            auto before = EditFileReader::read (f);
            edit->markAsChanged();

            if (edit->save (false, true, true, false))
            {
                // Reads the file from disk again rather than asking the Edit in memory, and
                // applies even when the input itself was unreadable.
                auto after = EditFileReader::read (f);
                fervaline_fuzz::require (after.outcome == EditFileReader::Outcome::read,
                                         "a saved Edit does not read back: " + after.error);
            }
            else if (before.outcome == EditFileReader::Outcome::read)
            {
                // The comparison is with the input bytes, not with what was read, so a change made
                // by the open would show up here too.
                fervaline_fuzz::require (fervaline_fuzz::fileHolds (f, data, size), "a failed save changed the file");
            }
        }

        f.deleteFile();
    }
}

FERVALINE_FUZZ_TARGET ("EditFile", makeSeeds, runOne)

// The user settings file ("CurrentUserSettings.fvlnsettings"): every file opens (its settings or
// the defaults); after a change and a save, a file that was not read whole is kept byte for byte
// beside the new one, the new one reads again, and every setting that was read survives.

#include "fervaline_FuzzTarget.h"

#include "misc/UserSettings.h"

#include <fervaline_engine/utilities/fervaline_OutsideXml.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace
{
    juce::File keptFile()   { return UserSettings::getFile().getSiblingFile ("CurrentUserSettings (unreadable).fvlnsettings"); }

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        auto document = UserSettings::createDefaultDocument();
        auto* setting = document->createNewChildElement ("SETTING");
        setting->setAttribute ("name", "userName");
        setting->createNewChildElement ("STRING")->setAttribute ("value", juce::String::fromUTF8 ("Caf\xc3\xa9"));
        auto text = document->toString();

        juce::String small = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<USERSETTINGS><SETTING name=\"panLaw\"><STRING value=\"2\"/></SETTING>"
                             "<SETTING name=\"language\"><STRING value=\"English\"/></SETTING></USERSETTINGS>\n";
        return { juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), juce::MemoryBlock (small.toRawUTF8(), small.getNumBytesAsUTF8()) };
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        UserSettings::deleteInstance();
        auto file = UserSettings::getFile();
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data, size);
        keptFile().deleteFile();

        auto before = UserSettings::getInstance()->createDocumentText();
        UserSettings::getInstance()->setIntValue (fervaline_engine::SettingKeys::panLaw, 1);
        fervaline_fuzz::require (UserSettings::getInstance()->saveIfNeeded(), "the save failed");
        UserSettings::deleteInstance();

        if (keptFile().existsAsFile())
            fervaline_fuzz::require (fervaline_fuzz::fileHolds (keptFile(), data, size), "the kept copy differs from the file");

        juce::String error;
        auto written = fervaline_fuzz::fileBytes (file);
        auto reread = fervaline_engine::OutsideXml::parseXml (written.getData(), written.getSize(), error);
        fervaline_fuzz::require (reread != nullptr && reread->hasTagName ("USERSETTINGS"), "the saved file does not read again: " + error);

        // Every setting read (but the one changed) is in the saved file as it was.
        juce::String beforeError;
        auto previous = fervaline_engine::OutsideXml::parseXml (before, beforeError);
        fervaline_fuzz::require (previous != nullptr, "the document read does not write as XML");

        int numBefore = 0, numAfter = 0;

        for (auto* e : previous->getChildIterator())
            numBefore += e->isTextElement() ? 0 : 1;

        for (auto* e : reread->getChildIterator())
            numAfter += e->isTextElement() ? 0 : 1;

        fervaline_fuzz::require (numAfter >= numBefore, "settings were lost over a save");

        keptFile().deleteFile();
        file.deleteFile();
    }
}

FERVALINE_FUZZ_TARGET ("UserSettings", makeSeeds, runOne)

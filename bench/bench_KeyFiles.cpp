// Loading a ".fervalinekeys" file of 2 000 mappings on the keys page: the file is read through the
// outside-XML reader, the key set reset and refilled, and the key editor's tree rebuilt for the
// change; against parsing the same file with "xmllint --noout" (a plain parse, the floor).
// Counters: milliseconds of each and their ratio, and the number of keys the set ends with.

#include "fervaline_BenchTiming.h"

#include "ui/macros/FervalineCommandManager.h"
#include "ui/macros/MacrosManager.h"
#include "ui/settings/KeyMappingFiles.h"
#include "ui/settings/MacroKeyMappingEditorComponent.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    /** 2 000 MAPPING rows over the built-in commands, keys from letters, digits and F-keys with
        every mix of modifiers. */
    juce::File writeKeyFile (FervalineCommandManager& commands, const juce::File& folder)
    {
        juce::StringArray keys;
        const juce::StringArray modifiers { "", "ctrl + ", "alt + ", "shift + ", "ctrl + alt + ", "ctrl + shift + ",
                                            "alt + shift + ", "ctrl + alt + shift + " };

        for (auto& m : modifiers)
        {
            for (auto c = 'A'; c <= 'Z'; ++c)   keys.add (m + juce::String::charToString (c));
            for (auto c = '0'; c <= '9'; ++c)   keys.add (m + juce::String::charToString (c));
            for (int f = 1; f <= 12; ++f)       keys.add (m + "F" + juce::String (f));
        }

        juce::XmlElement xml ("KEYMAPPINGS");
        xml.setAttribute ("basedOnDefaults", false);

        for (int i = 0; i < 2000; ++i)
        {
            auto id = commands.getCommandForIndex (i % commands.getNumCommands())->commandID;
            auto* row = xml.createNewChildElement ("MAPPING");
            row->setAttribute ("commandId", juce::String::toHexString ((int) id));
            row->setAttribute ("description", commands.getDescriptionOfCommand (id));
            row->setAttribute ("key", keys[i % keys.size()]);
        }

        auto file = folder.getChildFile ("big.fervalinekeys");
        file.replaceWithText (KeyMappingFiles::createDocumentText (xml));
        return file;
    }

    void loadTwoThousandMappingsAgainstXmllint (benchmark::State& state)
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench-key-files");
        folder.createDirectory();

        juce::SharedResourcePointer<MacrosManager> macros;
        FervalineCommandManager commands;
        auto& keys = *commands.getKeyMappings();
        FervalineKeyMappingEditorComponent editor (keys);
        editor.setBounds (0, 0, 800, 900);
        keys.dispatchPendingMessages();

        const auto file = writeKeyFile (commands, folder);
        const auto command = "xmllint --noout '" + file.getFullPathName() + "'";
        const auto xmllint = fervaline_bench::bestSecondsOf (3, [&] { std::system (command.toRawUTF8()); });
        double best = 1.0e9;
        int failures = 0;

        for (auto _ : state)
        {
            keys.resetToDefaultMappings();
            keys.dispatchPendingMessages();

            const auto start = juce::Time::getMillisecondCounterHiRes();
            failures += KeyMappingFiles::load (commands, file).failed() ? 1 : 0;
            keys.dispatchPendingMessages();     // the editor's rebuild
            best = juce::jmin (best, fervaline_bench::secondsSince (start));
        }

        int numKeys = 0;

        for (int i = 0; i < commands.getNumCommands(); ++i)
            numKeys += keys.getKeyPressesAssignedToCommand (commands.getCommandForIndex (i)->commandID).size();

        state.counters["load_ms"] = best * 1000.0;
        state.counters["xmllint_ms"] = xmllint * 1000.0;
        state.counters["ratio_to_xmllint"] = best / xmllint;
        state.counters["keys"] = numKeys;
        state.counters["failures"] = failures;
        folder.deleteRecursively();
    }
}

BENCHMARK (loadTwoThousandMappingsAgainstXmllint)->Iterations (5)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    auto scratch = juce::File::createTempFile ("bench-key-files");
    scratch.createDirectory();
    setenv ("FERVALINE_APPDATA", scratch.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI gui;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    scratch.deleteRecursively();
    return 0;
}

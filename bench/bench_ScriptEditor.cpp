// The keys page's two editors under a full load.
// - Key tree: the 144 built-in commands and 200 macros; one key change (the tree rebuilds, its
//   openness kept) against building the editor once. Counters: milliseconds of each, their ratio.
// - Script: a 2 000-line macro; checkScript (the editor's test run) against runScript of the same
//   text, and the longest stall of typing 20 characters into it (each a change of the document
//   followed by the test run that the editor's timer would make).

#include "ui/macros/FervalineCommandManager.h"
#include "ui/macros/MacrosManager.h"
#include "ui/macros/ScriptEditor.h"
#include "ui/settings/MacroKeyMappingEditorComponent.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace
{
    template <typename Function>
    double msFor (Function&& f)
    {
        auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    juce::String makeLongScript (int numLines)
    {
        juce::String script;

        for (int i = 0; i < numLines; ++i)
            script << "var v" << i << " = " << i << " * 2 + 1; if (v" << i << " < 0) Fervaline.stopPlayback();\n";

        return script;
    }

    void keyTreeRebuildAgainstBuildingOnce (benchmark::State& state)
    {
        juce::SharedResourcePointer<MacrosManager> macros;

        while (macros->getScriptLibrary().getNumChildren() < 200)
            macros->createNewMacro();

        FervalineCommandManager commands;
        auto& keys = *commands.getKeyMappings();
        keys.dispatchPendingMessages();
        double build = 0, rebuild = 0;
        int key = 0;

        for (auto _ : state)
        {
            std::unique_ptr<FervalineKeyMappingEditorComponent> editor;
            build = msFor ([&] { editor = std::make_unique<FervalineKeyMappingEditorComponent> (keys); editor->setBounds (0, 0, 600, 800); });

            rebuild = msFor ([&]
            {
                keys.addKeyPress (MacrosManager::firstMacroID, juce::KeyPress ('a' + (key++ % 20), juce::ModifierKeys::altModifier, 0));
                keys.dispatchPendingMessages();
            });
        }

        state.counters["build_ms"] = build;
        state.counters["rebuild_after_one_key_ms"] = rebuild;
        state.counters["ratio_to_build"] = build > 0 ? rebuild / build : 0.0;
    }

    void checkScriptAgainstRunScript (benchmark::State& state)
    {
        juce::SharedResourcePointer<MacrosManager> macros;
        const auto script = makeLongScript (2000);
        double check = 0, run = 0;
        int failures = 0;

        for (auto _ : state)
        {
            check = msFor ([&] { failures += macros->checkScript (script).failed() ? 1 : 0; });
            run = msFor ([&] { failures += macros->runScript (script).failed() ? 1 : 0; });
        }

        state.counters["check_ms"] = check;
        state.counters["run_ms"] = run;
        state.counters["ratio_to_run"] = run > 0 ? check / run : 0.0;
        state.counters["failures"] = failures;
    }

    void longestStallWhileTyping (benchmark::State& state)
    {
        juce::SharedResourcePointer<MacrosManager> macros;
        FervalineCommandManager commands;
        FervalineKeyMappingEditorComponent keys (*commands.getKeyMappings());
        ScriptEditor editor (keys);
        editor.setBounds (0, 0, 800, 600);

        const int macro = macros->createNewMacro();
        macros->setScript (macro, makeLongScript (2000));
        editor.setCommandID (macro);
        double longest = 0;

        for (auto _ : state)
        {
            for (int i = 0; i < 20; ++i)
                longest = juce::jmax (longest, msFor ([&]
                {
                    editor.getCodeEditor().moveCaretToEnd (false);
                    editor.getCodeEditor().insertTextAtCaret (" ");
                    editor.commitScript();
                }));
        }

        state.counters["longest_stall_ms"] = longest;
    }
}

BENCHMARK (keyTreeRebuildAgainstBuildingOnce)->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (checkScriptAgainstRunScript)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (longestStallWhileTyping)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The manager saves its library when it goes: keep that out of the user's folder.
    auto scratch = juce::File::createTempFile ("bench-script-editor");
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

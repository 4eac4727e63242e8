// Counts heap allocations made while a warmed-up mixer tree renders blocks, in every mixing mode.
// Replaces the global allocation functions of this process only; prints "mode count" lines.

#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_CombiningAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerThreadPool.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

static std::atomic<bool> counting { false };
static std::atomic<long> allocations { 0 };

static const bool trapOnAllocation = std::getenv ("FERVALINE_TRAP_ALLOCATION") != nullptr;

void* operator new (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
    {
        ++allocations;

        if (trapOnAllocation)   // for finding the culprit in a debugger
            __builtin_trap();
    }

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)                 { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting.load (std::memory_order_relaxed))
        ++allocations;

    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept  { return operator new (size, t); }
void operator delete (void* p) noexcept                 { std::free (p); }
void operator delete[] (void* p) noexcept               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept  { std::free (p); }

using namespace fervaline_engine;

namespace
{
    struct Source  : public AudioNode
    {
        void getNodeProperties (NodeProperties& p) override     { p.hasAudio = true; p.numberOfChannels = 2; }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool) override                { return true; }
        void releaseResources() override                        {}
        void visitNodes (Visitor& v) override                   { v.visit (this); }
        bool isReadyToRender() override                         { return true; }
        void renderAdding (const NodeRenderContext& rc) override { renderAddingUsingRenderOver (rc); }

        void renderOver (const NodeRenderContext& rc) override
        {
            if (rc.destBuffer != nullptr)
                for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                    juce::FloatVectorOperations::fill (rc.destBuffer->getWritePointer (c, rc.bufferStartSample), 0.125f, rc.bufferNumSamples);
        }
    };

    /** A mixer of combining nodes (tracks of clips), rendered through loop wraps. */
    long countFor (bool doublePrecision, bool multiCPU)
    {
        MixerAudioNode mixer (doublePrecision, multiCPU);

        for (int t = 0; t < 16; ++t)
        {
            auto* track = new CombiningAudioNode();

            for (int clip = 0; clip < 8; ++clip)
                track->addInput (clip * 2.0, clip * 2.0 + 1.5, new Source());

            mixer.addInput (track);
        }

        PlayHead playHead;
        playHead.play (0.0, 10.0, true);

        NodePrepareInfo info;
        info.blockSizeSamples = 512;
        info.playHead = &playHead;
        mixer.prepareAudioNodeToPlay (info);

        juce::AudioBuffer<float> out (2, 512);
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &out;
        rc.bufferNumSamples = 512;

        auto renderBlocks = [&] (int first, int count)
        {
            for (int b = first; b < first + count; ++b)
            {
                rc.streamTime = { b * 512 / 48000.0, (b + 1) * 512 / 48000.0 };
                mixer.prepareForNextBlock (rc);
                mixer.renderOver (rc);
            }
        };

        renderBlocks (0, 200);   // warm-up: buffers and pools reach their size
        allocations = 0;
        counting = true;
        renderBlocks (200, 2000);
        counting = false;
        return allocations.load();
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI init;

    std::printf ("float %ld\n", countFor (false, false));
    std::printf ("double %ld\n", countFor (true, false));

    MultiCPU::MixerThreadPool::getInstance().setNumThreads (3);
    juce::Thread::sleep (500);   // a new thread makes its crash-trace stack once, as it starts
    std::printf ("float-threads %ld\n", countFor (false, true));
    std::printf ("double-threads %ld\n", countFor (true, true));
    MultiCPU::MixerThreadPool::getInstance().setNumThreads (0);
    return 0;
}

/* LV2 plug-ins that report what no real plug-in should, the fixtures of the hosting tests' bad
   inputs: one with an audio input and no output, one with no audio ports at all, a stereo
   pass-through that reports a latency of ten minutes, and a stereo pass-through whose URI holds a
   character beyond ASCII and an escaped space. manifest.ttl describes their ports. */

#include <lv2/core/lv2.h>

#include <stdlib.h>
#include <string.h>

typedef struct
{
    double rate;
    const float* in[2];
    float* out[2];
    float* latency;
} Plugin;

static LV2_Handle instantiate (const LV2_Descriptor* d, double rate, const char* bundle, const LV2_Feature* const* features)
{
    (void) d; (void) bundle; (void) features;
    Plugin* p = (Plugin*) calloc (1, sizeof (Plugin));

    if (p != NULL)
        p->rate = rate;

    return p;
}

static void connectNoOutputs (LV2_Handle h, uint32_t port, void* data)
{
    if (port == 0)
        ((Plugin*) h)->in[0] = (const float*) data;
}

static void connectNoAudio (LV2_Handle h, uint32_t port, void* data)
{
    (void) h; (void) port; (void) data;     /* one control input, never read */
}

static void connectStereo (LV2_Handle h, uint32_t port, void* data)
{
    Plugin* p = (Plugin*) h;

    switch (port)
    {
        case 0: p->in[0] = (const float*) data; break;
        case 1: p->in[1] = (const float*) data; break;
        case 2: p->out[0] = (float*) data; break;
        case 3: p->out[1] = (float*) data; break;
        case 4: p->latency = (float*) data; break;
        default: break;
    }
}

static void runNothing (LV2_Handle h, uint32_t n)
{
    (void) h; (void) n;
}

static void runStereo (LV2_Handle h, uint32_t n)
{
    Plugin* p = (Plugin*) h;

    for (int c = 0; c < 2; ++c)
        if (p->in[c] != NULL && p->out[c] != NULL && p->in[c] != p->out[c])
            memcpy (p->out[c], p->in[c], n * sizeof (float));

    /* Ten minutes, in samples, where the port is there: it does not delay its output at all. */
    if (p->latency != NULL)
        *p->latency = (float) (p->rate * 600.0);
}

static void cleanup (LV2_Handle h)
{
    free (h);
}

static const void* extensionData (const char* uri)
{
    (void) uri;
    return NULL;
}

static const LV2_Descriptor descriptors[] =
{
    { "urn:fervaline:tests:lv2:no-outputs", instantiate, connectNoOutputs, NULL, runNothing, NULL, cleanup, extensionData },
    { "urn:fervaline:tests:lv2:no-audio", instantiate, connectNoAudio, NULL, runNothing, NULL, cleanup, extensionData },
    { "urn:fervaline:tests:lv2:huge-latency", instantiate, connectStereo, NULL, runStereo, NULL, cleanup, extensionData },
    { "urn:fervaline:tests:lv2:caf\xc3\xa9%20pass", instantiate, connectStereo, NULL, runStereo, NULL, cleanup, extensionData },
};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index < sizeof (descriptors) / sizeof (descriptors[0]) ? &descriptors[index] : NULL;
}

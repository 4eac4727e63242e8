#pragma once

namespace fervaline_engine::ClickSounds
{

/** The built-in click sounds, whole WAV files (mono, 16-bit PCM, 44.1 kHz, about 20 ms): the
    accented click of a bar's first beat and the normal one. Made by scripts/make-click-sounds.
    A zero byte follows each array; the sizes leave it out. */
extern const unsigned char bigClickWav[];
extern const int bigClickWavSize;
extern const unsigned char littleClickWav[];
extern const int littleClickWavSize;

} // namespace fervaline_engine::ClickSounds

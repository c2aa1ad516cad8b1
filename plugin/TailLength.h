#pragma once

/** How long the output rings on after the input stops: the selected reverb tail, or the
    delay's echoes until they have fallen by 60 dB if they last longer. */
namespace TailLength
{
    /** blend and repeats in percent; infinite when the echoes never fall. */
    double seconds (int reverbTail, float delayBlend, float delayRepeats, int delayMode, float bpm);
}

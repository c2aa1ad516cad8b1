// Plays a sine into a JACK client's two inputs, records its two outputs, and says whether
// what came back is the sine processed: audible, finite, within full scale, and no longer
// a pure sine (the effect distorts it). No framework: only the JACK library, as any
// other program on the server would use it.
//   dazeduv-jack-loop-check CLIENT SECONDS

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int channels = 2;
    constexpr double toneHz = 220.0;
    constexpr float toneGain = 0.25f; // -12 dBFS

    // Shared by main and JACK's process thread. Main fills in everything before jack_activate, and
    // afterwards the callback owns phase and the samples; recordedFrames is the atomic through
    // which the two follow progress.
    struct Loop
    {
        jack_client_t* client = nullptr;
        jack_port_t* sends[channels] {};
        jack_port_t* returns[channels] {};
        double phase = 0.0, phaseStep = 0.0;
        std::vector<float> recorded[channels];
        std::atomic<size_t> recordedFrames { 0 };
    };

    // Runs on JACK's real-time thread, so it must not allocate, lock or print; it only writes into
    // buffers that main sized beforehand.
    int process (jack_nframes_t frames, void* argument)
    {
        auto& loop = *static_cast<Loop*> (argument);
        const auto start = loop.recordedFrames.load (std::memory_order_relaxed);
        const auto room = loop.recorded[0].size() - start;
        // Clips the last block to the space left: with 48000 frames of storage and 47900 recorded,
        // a block of 256 keeps 100. After that it keeps 0, while the tone goes on playing.
        const auto kept = frames < room ? static_cast<size_t> (frames) : room;

        // Each channel starts from its own copy of the phase, so both outputs carry the same sine;
        // the shared phase moves on once, after the loop.
        for (int c = 0; c < channels; ++c)
        {
            auto* out = static_cast<float*> (jack_port_get_buffer (loop.sends[c], frames));
            const auto* in = static_cast<const float*> (jack_port_get_buffer (loop.returns[c], frames));
            auto phase = loop.phase;

            for (jack_nframes_t i = 0; i < frames; ++i, phase += loop.phaseStep)
                out[i] = toneGain * static_cast<float> (std::sin (phase));

            for (size_t i = 0; i < kept; ++i)
                loop.recorded[c][start + i] = in[i];
        }

        // Wrapping keeps the phase small, so its precision does not fade over a long run. At 48
        // kHz a block of 256 frames advances it by about 7.37, which wraps to about 1.09.
        loop.phase = std::fmod (loop.phase + loop.phaseStep * frames, 2.0 * M_PI);
        // Stored after the samples are written; the release pairs with main's acquire loads, so a
        // count main sees covers samples that are already there.
        loop.recordedFrames.store (start + kept, std::memory_order_release);
        return 0;
    }

    // The floor keeps log10 away from zero, so digital silence reads as -240 dB rather than minus
    // infinity.
    double decibels (double gain) { return 20.0 * std::log10 (gain > 1e-12 ? gain : 1e-12); }

    /** The tone's amplitude in a signal, by correlating with it over whole cycles. */
    double toneAmplitude (const float* signal, size_t length, double rate)
    {
        // Two correlations a quarter cycle apart, because the tone returns with an unknown delay;
        // their hypot does not depend on its phase.
        double sine = 0.0, cosine = 0.0;
        const auto step = 2.0 * M_PI * toneHz / rate;

        for (size_t i = 0; i < length; ++i)
        {
            sine += signal[i] * std::sin (step * static_cast<double> (i));
            cosine += signal[i] * std::cos (step * static_cast<double> (i));
        }

        // Over whole cycles a sine of amplitude A sums to A * length / 2, hence the factor 2: an
        // amplitude of 0.25 over 48000 samples sums to 6000, and 2 * 6000 / 48000 gives 0.25 back.
        return 2.0 * std::hypot (sine, cosine) / static_cast<double> (length);
    }

    bool connect (jack_client_t* client, const std::string& from, const std::string& to)
    {
        if (jack_connect (client, from.c_str(), to.c_str()) == 0)
            return true;

        std::fprintf (stderr, "cannot connect %s to %s\n", from.c_str(), to.c_str());
        return false;
    }
}

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: dazeduv-jack-loop-check CLIENT SECONDS\n");
        return 2;
    }

    const std::string target = argv[1];
    const auto seconds = std::atof (argv[2]);
    Loop loop;
    jack_status_t status {};
    // JackNoStartServer makes this fail when no server is running, instead of launching one.
    loop.client = jack_client_open ("dazeduv-loop-check", JackNoStartServer, &status);

    if (loop.client == nullptr)
    {
        std::fprintf (stderr, "no JACK server to connect to (status 0x%x)\n", static_cast<unsigned> (status));
        return 1;
    }

    const auto rate = static_cast<double> (jack_get_sample_rate (loop.client));
    loop.phaseStep = 2.0 * M_PI * toneHz / rate;

    for (int c = 0; c < channels; ++c)
    {
        loop.sends[c] = jack_port_register (loop.client, ("send_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        loop.returns[c] = jack_port_register (loop.client, ("return_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        // Sized before activation, because the callback indexes this storage and takes its size as
        // the limit.
        loop.recorded[c].assign (static_cast<size_t> (rate * seconds), 0.0f);
    }

    jack_set_process_callback (loop.client, process, &loop);

    if (jack_activate (loop.client) != 0)
    {
        std::fprintf (stderr, "cannot activate the JACK client\n");
        return 1;
    }

    auto connected = true;

    // JACK connects only the ports of an active client, so this has to follow jack_activate.
    for (int c = 0; c < channels; ++c)
    {
        const auto number = std::to_string (c + 1);
        // connect stands before && connected so that it runs even after an earlier failure, and
        // each missing connection gets its own message.
        connected = connect (loop.client, jack_port_name (loop.sends[c]), target + ":in_" + number) && connected;
        connected = connect (loop.client, target + ":out_" + number, jack_port_name (loop.returns[c])) && connected;
    }

    // the connections are made while the process callback already records: start afresh
    loop.recordedFrames.store (0, std::memory_order_release);
    const auto wanted = loop.recorded[0].size();
    // Three times the recording length plus five seconds, so 11 s for a 2 s recording; a stalled
    // server ends in the short-recording message below instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (3.0 * seconds + 5.0);

    while (loop.recordedFrames.load (std::memory_order_acquire) < wanted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    // Once this returns the callback no longer runs, so the recording can be read without further
    // synchronisation.
    jack_deactivate (loop.client);
    jack_client_close (loop.client);

    const auto frames = loop.recordedFrames.load (std::memory_order_acquire);
    std::printf ("sent: a %.0f Hz sine at %.1f dBFS into %s:in_1 and %s:in_2 (%.0f Hz)\n",
                 toneHz, decibels (toneGain), target.c_str(), target.c_str(), rate);

    if (! connected || frames < wanted)
    {
        std::printf ("received: %zu of %zu frames\n", frames, wanted);
        return 1;
    }

    // the second half: the effect's fade-in and the first echoes are behind it
    const auto from = wanted / 2;
    const auto length = wanted - from;
    auto processed = true;

    for (int c = 0; c < channels; ++c)
    {
        const auto* signal = loop.recorded[c].data() + from;
        double energy = 0.0, peak = 0.0;
        auto finite = true;

        for (size_t i = 0; i < length; ++i)
        {
            // Tracked separately because std::max keeps the old peak when it is compared with a
            // NaN.
            finite = finite && std::isfinite (signal[i]);
            energy += static_cast<double> (signal[i]) * signal[i];
            peak = std::max (peak, static_cast<double> (std::fabs (signal[i])));
        }

        const auto rms = std::sqrt (energy / static_cast<double> (length));
        const auto tone = toneAmplitude (signal, length, rate);
        // A sine of amplitude tone has the power tone² / 2; what is left of the whole power is
        // everything else. With an RMS of 0.2 and a tone of 0.2 that is sqrt (0.04 - 0.02), about
        // 0.14. The max catches a slightly negative difference from rounding.
        const auto rest = std::sqrt (std::max (0.0, rms * rms - tone * tone / 2.0));
        // The limits are an RMS above -60 dBFS, a peak of at most 0 dBFS, and a remainder above 1%
        // of the RMS (-40 dB), which a sine merely passed through would not reach.
        const auto ok = finite && rms > 1e-3 && peak <= 1.0 && rest > 0.01 * rms;
        processed = processed && ok;

        std::printf ("received from %s:out_%d: RMS %.1f dBFS, peak %.1f dBFS, the tone at %.1f dBFS, "
                     "everything else (harmonics, echoes, reverb) %.1f dB below the whole%s%s\n",
                     target.c_str(), c + 1, decibels (rms), decibels (peak), decibels (tone / std::sqrt (2.0)),
                     decibels (rms) - decibels (rest), finite ? "" : ", NOT FINITE", ok ? "" : "  <- not processed audio");
    }

    return processed ? 0 : 1;
}

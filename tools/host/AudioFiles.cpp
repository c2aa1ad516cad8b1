/*
 * Loads audio files into memory, fits audio to a channel count and writes 24-bit WAV files, with
 * failures to read or write thrown as HostError. Reading checks the path and then the header's
 * figures before it allocates the buffer. The WAV is written in full to the temporary file inside
 * the constructor, so the object exists only once its audio is on file.
 */
#include "AudioFiles.h"

#include "HostError.h"

namespace dazeduv::host
{
    LoadedAudio readAudioFile (const juce::File& file, double maxSeconds)
    {
        const auto path = file.getFullPathName().toStdString();

        if (file.isDirectory())
            throw HostError ("input is a folder, not an audio file: " + path);

        if (! file.existsAsFile())
            throw HostError ("input file not found: " + path);

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            throw HostError ("cannot read " + path + " as WAV, AIFF or FLAC audio");

        if (reader->numChannels < 1 || reader->sampleRate <= 0.0)
            throw HostError ("input file has no channels or no sample rate: " + path);

        auto length = reader->lengthInSamples;

        // Zero or less means no limit. The product is cut to whole samples: 0.5 s at 44100 Hz
        // allows 22050, and a limit shorter than one sample gives 0, which the next check rejects.
        if (maxSeconds > 0.0)
            length = juce::jmin (length, static_cast<juce::int64> (maxSeconds * reader->sampleRate));

        if (length < 1)
            throw HostError ("input file holds no audio: " + path);

        // AudioBuffer counts its samples in int, so the casts below rely on this check.
        if (length > std::numeric_limits<int>::max())
            throw HostError ("input file is too long to render in one piece: " + path);

        LoadedAudio loaded;
        loaded.sampleRate = reader->sampleRate;
        loaded.buffer.setSize (static_cast<int> (reader->numChannels), static_cast<int> (length));

        if (! reader->read (&loaded.buffer, 0, static_cast<int> (length), 0, true, true))
            throw HostError ("input file is truncated or damaged: " + path);

        return loaded;
    }

    juce::AudioBuffer<float> fitChannels (const juce::AudioBuffer<float>& source, int numChannels)
    {
        jassert (numChannels > 0);

        const auto sourceChannels = source.getNumChannels();
        const auto numSamples = source.getNumSamples();

        juce::AudioBuffer<float> result (numChannels, numSamples);
        result.clear();

        // Mono is handled apart, because the folding below would fill channel 0 alone.
        if (sourceChannels == 1)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                result.copyFrom (channel, 0, source, 0, 0, numSamples);

            return result;
        }

        std::vector<int> contributors (static_cast<size_t> (numChannels), 0);

        for (int channel = 0; channel < sourceChannels; ++channel)
        {
            // With 5 channels into 2 the targets run 0, 1, 0, 1, 0: the left sums three and is
            // later scaled by 1/3, the right sums two and is scaled by 1/2.
            const auto target = channel % numChannels;
            result.addFrom (target, 0, source, channel, 0, numSamples);
            ++contributors[static_cast<size_t> (target)];
        }

        // A target with one contributor keeps its level, and one with none stays silent: stereo
        // into 4 leaves channels 2 and 3 cleared.
        for (int channel = 0; channel < numChannels; ++channel)
            if (contributors[static_cast<size_t> (channel)] > 1)
                result.applyGain (channel, 0, numSamples, 1.0f / static_cast<float> (contributors[static_cast<size_t> (channel)]));

        return result;
    }

    PendingWavFile::PendingWavFile (const juce::File& destinationFile, const juce::AudioBuffer<float>& audio, double sampleRate)
        : PendingFile (destinationFile)
    {
        auto stream = getTemporaryFile().createOutputStream();

        if (stream == nullptr)
            throw HostError ("cannot write in " + folderPath());

        juce::WavAudioFormat wav;
        // The writer takes over the stream only if it is made, so the pointer is lent here and
        // released after the null check; on failure the stream is still freed by its own holder.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                              static_cast<unsigned int> (audio.getNumChannels()),
                                                                              24, {}, 0));

        if (writer == nullptr)
            throw HostError ("cannot make a 24-bit WAV with " + std::to_string (audio.getNumChannels())
                             + " channels at " + juce::String (sampleRate).toStdString() + " Hz");

        stream.release(); // the writer owns it now

        // The result is kept until the writer is gone, so the file is already closed when the
        // error is thrown.
        const auto written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        writer.reset(); // finishes the header and closes the file

        if (! written)
            throw HostError ("failed writing " + destinationPath() + " (disk full?)");
    }
}

// Compares two renders sample by sample: the largest difference, where it lies, and
// whether it stays within a tolerance (of full scale).
//   dazeduv-compare-renders A.wav B.wav TOLERANCE
// Exit code 0 within the tolerance, 1 beyond it or when the renders differ in shape,
// 2 for a file that cannot be read.
#include <AudioFiles.h>
#include <HostError.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: " << argv[0] << " A.wav B.wav TOLERANCE" << std::endl;
        return 2;
    }

    try
    {
        const auto a = dazeduv::host::readAudioFile (juce::File (juce::String::fromUTF8 (argv[1])));
        const auto b = dazeduv::host::readAudioFile (juce::File (juce::String::fromUTF8 (argv[2])));
        const auto tolerance = juce::String (argv[3]).getDoubleValue();

        if (a.buffer.getNumChannels() != b.buffer.getNumChannels() || a.buffer.getNumSamples() != b.buffer.getNumSamples()
            || ! juce::approximatelyEqual (a.sampleRate, b.sampleRate))
        {
            std::cout << "different shapes: " << a.buffer.getNumChannels() << " x " << a.buffer.getNumSamples() << " at "
                      << a.sampleRate << " Hz against " << b.buffer.getNumChannels() << " x " << b.buffer.getNumSamples()
                      << " at " << b.sampleRate << " Hz" << std::endl;
            return 1;
        }

        double largest = 0.0;
        int where = 0, channel = 0;

        for (int c = 0; c < a.buffer.getNumChannels(); ++c)
            for (int i = 0; i < a.buffer.getNumSamples(); ++i)
                if (const auto d = std::abs (static_cast<double> (a.buffer.getSample (c, i)) - b.buffer.getSample (c, i)); d > largest)
                {
                    largest = d;
                    where = i;
                    channel = c;
                }

        std::cout << "largest difference " << largest << " (sample " << where << " of channel " << channel << ")" << std::endl;
        return largest <= tolerance ? 0 : 1;
    }
    catch (const std::exception& failure)
    {
        std::cerr << failure.what() << std::endl;
        return 2;
    }
}

/*
 * Fills in the Windows text for --help. As on Linux, the audio system names come from
 * audioSystemArguments and the rest is prose to be kept in step with the code by hand. It has no
 * sections for single audio systems and no list of related pages.
 */
#include "../StandaloneOptions.h"

namespace dazeduv::standalone
{
    CommandLineManual standaloneManual()
    {
        CommandLineManual manual;
        manual.program = "Dazeduv";
        manual.summary = "the Dazeduv distortion effect as an application of its own";
        // Comes out as "[--audio-system wasapi|directsound]", the words the parser accepts, while
        // the prose below uses the names shown in the settings.
        manual.synopsis = { "[--audio-system " + audioSystemArguments ("|") + "]", "--help | --version" };
        manual.description = {
            "Runs the Dazeduv effect with its editor in a window of its own, between the inputs and outputs "
            "of a sound card: a stereo signal through trims, cuts, band-split drive and compression, a "
            "parallel widening branch, reverb tails, a tempo-synced delay, ducking and tilt. The VST3 "
            "plug-in runs the same effect inside a host.",
            "The window's Options button opens the audio and MIDI settings (audio system, devices, sample "
            "rate, buffer size, input muting) and saves or loads the effect's state as a file. Settings, "
            "the window's place and the effect's state are kept from one start to the next.",
        };
        // The sentence about the first start relies on firstStartDeviceType returning nothing
        // here, so that the framework's default applies; a preference set there would need new
        // wording.
        manual.options = {
            { "--audio-system", audioSystemArguments ("|"),
              "play through Windows Audio or DirectSound from this start on (kept for the next starts); "
              "without it, the audio system chosen last, or Windows Audio at the first start" },
            { "--version", "", "print the version and exit" },
            { "--help", "", "print this help and exit" },
        };
        // Backslashes in the paths are doubled for the compiler and print as single ones. The exit
        // codes repeat what main returns: 1 for unreadable or malformed arguments, 0 after help or
        // version.
        manual.sections = {
            { "When something goes wrong",
              { "No sound card, or one that another program holds exclusively: Dazeduv says no audio device "
                "is open; choose one under Options, Audio/MIDI Settings, once it is free.",
                "The input starts muted, so that a microphone near the speakers cannot feed back: press "
                "Settings in the bar at the top of the window, or untick \"Mute audio input\" under Options, "
                "Audio/MIDI Settings." } },
            { "Files",
              { "%APPDATA%\\Dazeduv.settings holds the audio settings, the window's place and the effect's "
                "state. Presets saved from the editor are .zere files in %APPDATA%\\Vadorud\\Dazeduv\\Presets." } },
            { "Exit status",
              { "0 after a normal quit, --help or --version; 1 with a message for a malformed command line." } },
        };
        return manual;
    }
}

/*
 * Fills in the Linux text for --help and the manual page. Only the audio system names are taken
 * from the code, through audioSystemArguments; the rest is prose that repeats behaviour settled
 * elsewhere, such as the exit codes in main and the ALSA offer after JACK is lost. When that
 * behaviour changes, these strings have to be changed by hand.
 */
#include "../StandaloneOptions.h"

namespace dazeduv::standalone
{
    CommandLineManual standaloneManual()
    {
        CommandLineManual manual;
        // The lower-case command name, the same as programName in the application's main file.
        manual.program = "dazeduv";
        manual.summary = "the Dazeduv distortion effect as an application of its own";
        // The first line comes out as "[--audio-system jack|alsa]", in the order of the
        // audioSystems() table. The second stands apart because those options print and exit
        // without opening a window.
        manual.synopsis = { "[--audio-system " + audioSystemArguments ("|") + "]", "--help | --version" };
        // Each element is one paragraph. Neighbouring literals are joined by the language, so a
        // piece needs its trailing space, and a comma in the wrong place would start a new
        // paragraph.
        manual.description = {
            "Runs the Dazeduv effect with its editor in a window of its own, between the inputs and outputs "
            "of a JACK server or an ALSA sound card: a stereo signal through trims, cuts, band-split drive "
            "and compression, a parallel widening branch, reverb tails, a tempo-synced delay, ducking and "
            "tilt. The plug-ins (VST3 and LV2) run the same effect inside a host.",
            "The window's Options button opens the audio and MIDI settings (audio system, devices, sample "
            "rate, buffer size, input muting) and saves or loads the effect's state as a file. Settings, "
            "the window's place and the effect's state are kept from one start to the next.",
        };
        // Each entry holds the option, the values it takes and its explanation. The middle string
        // is empty for the options that the parser refuses with "takes no value" when one is
        // attached.
        manual.options = {
            { "--audio-system", audioSystemArguments ("|"),
              "play through JACK or ALSA from this start on (kept for the next starts); without it, the audio "
              "system chosen last, or at the first start JACK when a JACK server runs and ALSA otherwise" },
            { "--version", "", "print the version and exit" },
            { "--help", "", "print this help and exit" },
        };
        // Each section is a title with a list of paragraphs. The button and menu names quoted
        // here, and the client and port names under JACK, must match what the user sees on screen
        // and in a patchbay.
        manual.sections = {
            { "JACK",
              { "Start the JACK server first (with its own tools, a session manager, or the JACK service of "
                "PipeWire), then dazeduv --audio-system jack. The effect appears in JACK as the client "
                "Dazeduv with the ports in_1, in_2, out_1 and out_2, connected to the system's capture and "
                "playback ports; connect other programs to it with any JACK patchbay or jack_connect(1). "
                "The sample rate and buffer size are the server's.",
                "The input starts muted, so that a microphone near the speakers cannot feed back: press "
                "Settings in the bar at the top of the window, or untick \"Mute audio input\" under Options, "
                "Audio/MIDI Settings." } },
            { "ALSA",
              { "dazeduv --audio-system alsa plays through a sound card directly; choose the card, the sample "
                "rate and the buffer size under Options, Audio/MIDI Settings. A card that JACK or another "
                "program holds cannot be opened." } },
            { "When something goes wrong",
              { "No JACK server running: dazeduv says so, plays through ALSA if it can, and keeps JACK as "
                "the choice for the next start. Start the server and choose JACK in the settings, or start "
                "dazeduv again.",
                "The JACK server stops while dazeduv plays: dazeduv says so, keeps running with its settings "
                "and offers to use ALSA at once; or start the server again and choose JACK in the settings.",
                "No sound card, or one that is busy: dazeduv says no audio device is open; choose one in the "
                "settings once it is there.",
                "Messages go to standard error as well as to the window; dazeduv quits cleanly, saving its "
                "settings, on Ctrl+C or a termination signal." } },
            { "Files",
              { "~/.config/Dazeduv.settings holds the audio settings, the window's place and the effect's "
                "state. Presets saved from the editor are .zere files in ~/.config/Vadorud/Dazeduv/Presets." } },
            { "Exit status",
              { "0 after a normal quit, --help or --version; 1 with a message on standard error for a "
                "malformed command line." } },
        };
        // Page names with their manual section, where 1 stands for user commands; the Windows text
        // leaves this list unset.
        manual.seeAlso = { "dazeduv-host(1)", "jackd(1)", "jack_connect(1)" };
        return manual;
    }
}

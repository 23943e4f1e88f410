// talvek-host: a headless host for TALVEK, for tests and offline work.
#include "host/Commands.h"
#include "host/RenderScript.h"
#include "editor/BuildStamp.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <string_view>

namespace
{
// Turns a command line into a call of one command function, whose int becomes the process's exit
// code. One table of rules serves twice: the arguments are read against the whole of it, then the
// first word picks the row that the rest is checked against. Commands that need no message manager
// are dispatched first; the others run while JUCE's initialiser is alive. Nothing ties the help
// text, the table and the chain of branches together, so a new command needs an entry in all
// three.
const char* const usage =
    "usage: talvek-host COMMAND [options]\n"
    "\n"
    "commands:\n"
    "  params                      one tab-separated row per host parameter: index, id, name,\n"
    "                              kind, minimum, maximum, default, steps (their count, or\n"
    "                              \"continuous\"), and a choice's labels (|)\n"
    "  render --out FILE.wav       render offline; without a script the transport runs on the\n"
    "         [--seconds S]        internal clock. --seed N fixes the pattern and the generator\n"
    "         [--sr 48000]         (bit-identical renders); --script FILE drives a play head,\n"
    "         [--block 512]        transport, parameters, actions and MIDI input (below);\n"
    "         [--seed N]           --midi-out FILE writes every outgoing MIDI message as\n"
    "         [--script FILE]      \"sample<TAB>hex bytes\", one a line. Blocks are cut at\n"
    "         [--midi-out FILE]    event times; the housekeeping timer ticks at 60 Hz of\n"
    "         [--map-out FILE]     rendered time. --map-out FILE writes one line after the\n"
    "                              render: {\"map\": the MIDI map object, \"learned\": what the\n"
    "                              last learn bound, \"revision\": the map's revision,\n"
    "                              \"counter\": the learns completed} (in-process only)\n"
    "                              --device-out FILE (with a script's \"devices\"): what\n"
    "         [--device-out FILE]  went to the stand-in devices, a line\n"
    "                              SAMPLE<TAB>KIND<TAB>DEVICE<TAB>DUE<TAB>DATA per message\n"
    "                              (KIND now or timed, DUE the timed one's rendered ms or \"-\",\n"
    "                              DATA its hex bytes) and per open and close (KIND open or\n"
    "                              close, DATA out or in, SAMPLE the end of the block before);\n"
    "                              with --standalone the port manager runs on the timer and\n"
    "                              each new port notice is a line SAMPLE<TAB>notice<TAB>-<TAB>-\n"
    "                              <TAB>TEXT\n"
    "         [--leds FILE]        --leds FILE: what the Launchpad would show, a JSON line per\n"
    "                              block that sent it LEDs: {\"sample\": the block's start,\n"
    "                              \"via\": \"device\" (its own port) or \"host\" (the host's\n"
    "                              output), \"mode\": \"programmer\", \"live\" or \"unset\", \"sent\":\n"
    "                              the messages, \"leds\": {LED: colour + 256 x the colour it\n"
    "                              flashes to, for every LED ever sent}}, read from the bytes\n"
    "                              sent. --leds, \"devices\", \"lp\" events and --device-out\n"
    "                              need the in-process processor (exit 2 with --plugin)\n"
    "  devices                     the machine's MIDI devices, one a line: out or in, a tab,\n"
    "                              the identifier, a tab, the name, and a fourth column\n"
    "                              \"launchpad\" for a Launchpad's main port\n"
    "  latents --seed N            the 32 latent steps of a seed: 32 arrays of 17 numbers\n"
    "  pattern --seed N            the generated pattern as one JSON object; --knobs is an\n"
    "          [--knobs JSON]      object of knob id to number (missing ids: defaults),\n"
    "          [--overrides JSON]  --overrides an object of rows (acid, dub, acc, cond,\n"
    "                              condDub) of 32 integers (missing rows: zero)\n"
    "  pattern                     without --seed: reads lines {\"seed\", \"knobs\", \"overrides\"}\n"
    "                              from stdin and prints one pattern per line\n"
    "  validate [--no-editor]      a plug-in validator's checks, one PASS/FAIL/SKIP line each;\n"
    "           [--seed N]         the editor check needs a display (xvfb-run)\n"
    "  soak [--minutes 60]         a long offline render with random automation, actions,\n"
    "       [--window 10]          tempo, transport and position changes; checks samples, notes\n"
    "       [--tolerance 1.5]      and the cost of the last window against the first\n"
    "       [--sr 48000] [--block 512] [--seed N]\n"
    "  state save FILE             write the host's state chunk of a fresh instance\n"
    "  state load FILE [--save F2] apply a state chunk (and write the chunk it gives back)\n"
    "  project save FILE           write the project file of a fresh instance (or, with\n"
    "          [--state CHUNK]     --state, of that state chunk)\n"
    "  project load FILE           apply a project file (--save F2 writes it back out)\n"
    "  render --state FILE         (also --project FILE) load it before rendering\n"
    "  view [--seed N]             the engine view, the page's snapshot, as one JSON line.\n"
    "       [--state FILE | --project FILE]   --actions FILE: page action objects, one a\n"
    "       [--actions FILE]       line, applied first (transport stopped). --script FILE\n"
    "       [--script FILE         plays the script as render does, writing no audio, and\n"
    "        [--sr 48000] [--block 512] [--seconds S]]   prints a line at each view event\n"
    "                              and at the end (S, by default the last event's time).\n"
    "                              In-process only\n"
    "  resource PATH [--out FILE]  the file the plug-in window's page is served for a request\n"
    "                              path (\"/\", \"/fonts/Geist-Variable.woff2\"): its type, a\n"
    "                              tab and its size; --out FILE writes its bytes. None: \"-\"\n"
    "                              and exit code 1\n"
    "  compare A.wav B.wav         the null test of two renders of one shape: \"identical\", or\n"
    "          [--max-db D]        the residual B - A's peak and RMS in dB relative to A's peak\n"
    "                              and the first frame that differs; --max-db D: exit code 1\n"
    "                              when the residual peak is above D dB\n"
    "  bridge [--standalone]       the editor's side of the page bridge, with no web view:\n"
    "         [--seed N]           reads JSON lines {\"event\": NAME, \"payload\": OBJECT}\n"
    "         [--state FILE | --project FILE]   (one of the page's nine events),\n"
    "         [--sr 48000] [--block 512]        {\"ticks\": N} (editor ticks, each with two\n"
    "         [--hidden]           housekeeping ticks and 1000/30 ms of the view's clock) and\n"
    "         [--feedback-address ADDR]         {\"render\": SECONDS} (audio, both timers at\n"
    "         [--site-root URL]    their rates of rendered time); writes {\"init\": OBJECT},\n"
    "         [--update JSON]      then {\"event\", \"payload\"} for every event sent,\n"
    "                              {\"size\": [W, H]} and {\"desktop\": {\"open\": URL}}.\n"
    "                              --hidden: the page is not shown and gets nothing;\n"
    "                              --update sets the update on offer ({v, url, note}).\n"
    "         [--now \"YYYY-MM-DD HH:MM:SS\"]  the file side: {\"advance\": MS} (the clock, no\n"
    "         [--events NAME,NAME...]  ticks), {\"dialog\": PATH | null} (the file dialog's\n"
    "                              answer or cancel), {\"dialog\": true | false} (Replace or\n"
    "                              Cancel), {\"openFile\": PATH} (a launch's file) and {\"close\":\n"
    "                              true} (the window closes, input ends); writes {\"desktop\":\n"
    "                              REQUEST} for each dialog, question, reveal, trash or drag.\n"
    "                              Files under HOME; --now starts a clock that only the lines\n"
    "                              move; --events shows only those events\n"
    "                              A bad line: exit 2, \"line N: ...\" on stderr. In-process only\n"
    "  services --data DIR         the online services' start on data folder DIR with these\n"
    "           [--site URL]       addresses (any scheme): the due update check (URL +\n"
    "           [--ping URL]       \"latest.json\") and usage ping run, at most S seconds are\n"
    "           [--format F]       waited for them (default 20), a finished check is picked\n"
    "           [--now MS]         up, and one line is printed: {\"started\": the threads\n"
    "           [--wait S]         started, \"update\": the update on offer or null, \"stats\":\n"
    "                              the switch, \"file\": ping.json's object or null}. F is\n"
    "                              vst3, lv2 or app (default); MS the time in milliseconds\n"
    "                              since 1970 (default now). Exit code 0 whatever the network did\n"
    "  services --data DIR --stats on|off   writes the statistics switch, prints the same line\n"
    "  Every file written (chunk, project, WAV, MIDI trace) takes the old one's place only once\n"
    "  it is whole; a folder is refused and a symbolic link is written through.\n"
    "\n"
    "options for every command that runs the processor (all but latents and pattern):\n"
    "  --standalone                construct the processor as the standalone app does\n"
    "  --plugin PATH               load a built VST3 or LV2 bundle instead of the in-process one:\n"
    "                              scripts keep the in-process parameter ids and plain values,\n"
    "                              state files are the plug-in's own chunks, and a render's seeds\n"
    "                              and start state are built in-process and handed over as one\n"
    "                              chunk (engine actions, slots and pads stay in-process only)\n"
    "  --help                      this text\n"
    "  --version                   alone: \"TALVEK\", the version, and the commit and date of\n"
    "                              the build (\"+\" after the commit: built with changes)\n"
    "\n"
    "exit codes: 0 done; 1 a file could not be written, a plug-in not loaded or a check failed;\n"
    "2 the command line is wrong (an option without its value, a value that is no number or\n"
    "out of its range, an option or word the command does not take) or an input file is not\n"
    "what the command reads; its one line on stderr says which and what is taken.\n";

// What each command takes. A range refuses what cannot be meant (an empty render or one longer
// than a day, a rate no audio interface runs at, an empty block) rather than bend it into
// something else; within it, a value is the caller's choice.
std::vector<CommandRules> commandRules()
{
    // Shared by the rows below. A flag stands alone, while --plugin carries a path. The view and
    // bridge rows list --standalone but not --plugin, since both work on the in-process processor
    // only.
    const Option help { "help", Option::flag }, standalone { "standalone", Option::flag }, plugin { "plugin", Option::path };
    // Optional wherever this shared entry is used: pattern without a seed reads its jobs from
    // stdin instead. The latents row spells out its own entry because there the seed is required,
    // the second of the two booleans being true.
    const Option seed { "seed", Option::seed, 0, 0, false, false, "N" };
    // One entry, so render, soak, view and bridge accept the same rates. The block size is written
    // out in each row instead because its limit differs: soak stops at 8192 frames where the other
    // three go to 65536.
    const Option sr { "sr", Option::number, 8000.0, 384000.0 };
    // Gives a row its own options followed by the three that commands taking --plugin share. The
    // list is copied into a vector because an initializer list's elements live only as long as the
    // call that made them. With an empty list, as for params, the row holds exactly standalone,
    // plugin and help; validate ends up with five. The references captured here are to locals of
    // this function, so the lambda must not be kept beyond it.
    const auto withHost = [&](std::initializer_list<Option> own) {
        std::vector<Option> all(own);
        all.insert(all.end(), { standalone, plugin, help });
        return all;
    };
    // A row is the command's name, the form it is written in, the least and the most words that
    // may follow the name, and its options. In "state save FILE" two words follow "state", hence 2
    // and 2; "resource PATH" has 1 and 1. The boolean right after a range is set where a lower
    // bound of 0 cannot itself be meant, as for a render's seconds; the next one marks a required
    // option, such as render's --out. Pairs that exclude each other, such as --leds with --plugin,
    // are not expressed here: renderCommand refuses them itself.
    return {
        { "params", "'params'", 0, 0, withHost({}) },
        { "render", "'render --out FILE.wav [options]'", 0, 0,
          withHost({ { "out", Option::text, 0, 0, false, true, "FILE.wav" },
                     { "seconds", Option::number, 0.0, 86400.0, true },
                     sr,
                     { "block", Option::whole, 1.0, 65536.0 },
                     seed,
                     { "script" },
                     { "midi-out" },
                     { "map-out" },
                     { "device-out" },
                     { "leds" },
                     { "state" },
                     { "project" } }) },
        { "devices", "'devices'", 0, 0, { help } },
        { "latents", "'latents --seed N'", 0, 0, { { "seed", Option::seed, 0, 0, false, true, "N" }, help } },
        { "pattern", "'pattern --seed N [--knobs JSON] [--overrides JSON]'", 0, 0,
          { seed, { "knobs" }, { "overrides" }, help } },
        { "validate", "'validate [--no-editor] [--seed N]'", 0, 0, withHost({ { "no-editor", Option::flag }, seed }) },
        { "soak", "'soak [options]'", 0, 0,
          withHost({ { "minutes", Option::number, 0.0, 10080.0, true },
                     { "window", Option::number, 0.0, 10080.0, true },
                     { "tolerance", Option::number, 0.0, 1000.0, true },
                     sr,
                     { "block", Option::whole, 1.0, 8192.0 },
                     seed }) },
        { "state", "'state save FILE' or 'state load FILE [--save FILE2]'", 2, 2, withHost({ { "save" } }) },
        { "project", "'project save FILE [--state CHUNK]' or 'project load FILE [--save FILE2]'", 2, 2,
          withHost({ { "save" }, { "state" } }) },
        { "view", "'view [--standalone] [--seed N] [--state FILE | --project FILE] [--actions FILE] [--script FILE [options]]'", 0, 0,
          { standalone,
            seed,
            { "state" },
            { "project" },
            { "actions" },
            { "script" },
            sr,
            { "block", Option::whole, 1.0, 65536.0 },
            { "seconds", Option::number, 0.0, 86400.0 },
            help } },
        { "resource", "'resource PATH [--out FILE]'", 1, 1, { { "out", Option::text, 0, 0, false, false, "FILE" }, help } },
        { "compare", "'compare A.wav B.wav [--max-db D]'", 2, 2, { { "max-db", Option::number, -400.0, 0.0 }, help } },
        { "services", "'services --data DIR [--site URL] [--ping URL] [--format vst3|lv2|app] [--now MS] [--wait S]' or 'services --data DIR --stats on|off'",
          0, 0,
          { { "data", Option::text, 0, 0, false, true, "DIR" },
            { "site", Option::text, 0, 0, false, false, "URL" },
            { "ping", Option::text, 0, 0, false, false, "URL" },
            { "format", Option::text, 0, 0, false, false, "F" },
            { "now", Option::whole, 0.0, 253402300800000.0, false, false, "MS" },
            { "wait", Option::number, 0.0, 3600.0, false, false, "S" },
            { "stats", Option::text, 0, 0, false, false, "on|off" },
            help } },
        { "bridge",
          "'bridge [--standalone] [--seed N] [--state FILE | --project FILE] [--hidden] [--feedback-address ADDR] [--site-root URL] [--update JSON] [--now TIME] [--events NAME,NAME...]'",
          0, 0,
          { standalone,
            seed,
            { "state" },
            { "project" },
            sr,
            { "block", Option::whole, 1.0, 65536.0 },
            { "hidden", Option::flag },
            { "feedback-address", Option::text, 0, 0, false, false, "ADDR" },
            { "site-root", Option::text, 0, 0, false, false, "URL" },
            { "update", Option::text, 0, 0, false, false, "JSON" },
            { "now", Option::text, 0, 0, false, false, "\"YYYY-MM-DD HH:MM:SS\"" },
            { "events", Option::text, 0, 0, false, false, "NAME,NAME..." },
            help } },
    };
}
} // namespace

// Returns 0, 1 or 2 as the help text lists them. The order of the steps matters: the signal is
// ignored before anything can write, since its default action ends the process, whereas an ignored
// one lets the write return an error that the caller can report. A wrong command line is then
// turned away before JUCE's message manager is started, so such a run costs nothing and leaves
// nothing to shut down.
int main(int argc, char** argv)
{
    // A full disk, or a file-size limit, is a write that fails and says so, not the end of the
    // process: renders, saves and recordings report it and leave valid files.
    std::signal(SIGXFSZ, SIG_IGN);
    // The whole line or nothing: with other words it would be a command's option, which none takes.
    if (argc == 2 && std::string_view(argv[1]) == "--version")
    {
        // argc counts the program's own name, so 2 means that --version is the only argument. With
        // "render --version" argc is 3 and the words go through the ordinary rules below. This
        // answer needs neither the table nor JUCE.
        const auto& stamp = talvek::buildStamp();
        std::cout << "TALVEK " << stamp.version << " (" << stamp.commit << ", " << stamp.date << ")\n";
        return 0;
    }
    // Must stay alive and unchanged until the row has been used: the iterator found below points
    // into this vector, and a reallocation would leave it dangling.
    const auto rules = commandRules();
    // Read against the whole table, because which command is meant is known only after the words
    // have been separated from the options. Nothing is rejected at this point; mistakes are asked
    // for further down, once the command's row is at hand.
    const Args args(argc, argv, rules);
    // Help is looked for before the command is looked up or checked, so "render --help" prints the
    // text although --out is absent. The test for no words also guarantees that there is a first
    // word to read afterwards.
    if (args.has("help") || args.words.isEmpty())
    {
        // The text goes to stdout in both cases, even when the exit code reports an error. The
        // script texts are appended here rather than repeated in the usage string, so they have
        // one source.
        std::cout << usage << "\n" << renderScriptHelp << deviceScriptHelp;
        // "talvek-host --help" gives 0, since the text was asked for; "talvek-host" alone prints
        // the same text but gives 2, so a calling script notices that no command ran.
        return args.has("help") ? 0 : 2;
    }
    const auto command = args.words[0];
    // The comparison is exact and case-sensitive, so "Render" finds nothing. The first match wins:
    // a second row with the same name would never be reached.
    const auto own = std::find_if(rules.begin(), rules.end(), [&](const auto& r) { return command == r.name; });
    // Has to come before the row is dereferenced, as the end iterator points at no row. The
    // message goes to stderr, which keeps stdout free for what commands print.
    if (own == rules.end())
    {
        std::cerr << "talvek-host: unknown command '" << command << "' (talvek-host --help lists them)\n";
        return 2;
    }
    // An empty string means that the line fits the command's row. Commands build on this check and
    // do not repeat it: renderCommand reads --out, the rate and the block size without testing
    // them again.
    if (const auto problem = args.problem(*own); problem.isNotEmpty())
    {
        std::cerr << problem << "\n";
        return 2;
    }

    // The engine commands run no processor, so they start without JUCE's message manager.
    if (args.words[0] == "latents")
        return latentsCommand(args);
    if (args.words[0] == "pattern")
        return patternCommand(args);
    // Like compare below, this has neither --standalone nor --plugin in its row and is dispatched
    // before the message manager exists. Its code 1 can also mean that nothing is served for the
    // path, not just that a file could not be written.
    if (args.words[0] == "resource")
        return resourceCommand(args);
    if (args.words[0] == "compare")
        return compareCommand(args);

    // Timers and asynchronous calls of the processor need a message manager; no display is used.
    const juce::ScopedJuceInitialiser_GUI juce;
    // The initialiser above is destroyed when main returns, after the command has finished. A
    // command must therefore have let go of its processor, with its timers, by the time it
    // returns, and must not leave one in a static.
    if (command == "params")
        return paramsCommand(args);
    if (command == "devices")
        return devicesCommand(args);
    // A 2 can still come back from here after the checks above: a script that cannot be read, or
    // options that do not go together, are found only inside the command.
    if (command == "render")
        return renderCommand(args);
    // The row fixes only how many words follow, so telling "save" from "load" is left to the
    // command. The same holds for project.
    if (command == "state")
        return stateCommand(args);
    if (command == "project")
        return projectCommand(args);
    if (command == "validate")
        return validateCommand(args);
    if (command == "view")
        return viewCommand(args);
    if (command == "bridge")
        return bridgeCommand(args);
    if (command == "services")
        return servicesCommand(args);
    // Soak needs no test of its own: the lookup has refused unknown names and each other row has a
    // branch above. A row added without its branch would pass the checks and end up here, starting
    // a soak under another command's name.
    return soakCommand(args);
}

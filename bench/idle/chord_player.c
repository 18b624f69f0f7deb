/* Plays a chord into a JACK MIDI port like a player would: ten notes together every
   interval, released shortly before the next, for a number of seconds. The notes leave
   from the process callback, at the start of a cycle.
   Usage: chord_player CLIENT-NAME DESTINATION-PORT SECONDS [INTERVAL-MS] */
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Frames on the server's clock; endFrame stays 0 until the first cycle, which then anchors the
   whole schedule to its own start time. */
static jack_port_t* out;
static jack_nframes_t rate, nextOn, nextOff, endFrame;
static jack_nframes_t interval;
static volatile int done = 0;
static const unsigned char chord[10] = { 48, 52, 55, 59, 60, 64, 67, 71, 72, 76 };
static int sounding = 0;

static void sendChord (void* buffer, unsigned char status)
{
    for (int i = 0; i < 10; ++i)
    {
        /* Every event goes at offset 0, the start of the cycle; if the buffer has no room left,
           the rest of the chord is dropped. */
        unsigned char* e = jack_midi_event_reserve (buffer, 0, 3);
        if (e == NULL)
            return;
        e[0] = status;
        e[1] = chord[i];
        e[2] = status == 0x90 ? 90 : 64;
    }
}

static int process (jack_nframes_t n, void* arg)
{
    (void) arg;
    void* buffer = jack_port_get_buffer (out, n);
    jack_midi_clear_buffer (buffer);
    const jack_nframes_t now = jack_last_frame_time ((jack_client_t*) arg);
    if (endFrame == 0)
    {
        nextOn = now;
        endFrame = now + (jack_nframes_t) ((double) rate * (double) atof (getenv ("CHORD_SECONDS")));
    }
    /* The differences are cast to int so each comparison still holds when the frame counter wraps
       around. The release comes before the end check, so the last chord is not left sounding. */
    if (sounding && (int) (now - nextOff) >= 0)
    {
        sendChord (buffer, 0x80);
        sounding = 0;
    }
    if ((int) (now - endFrame) >= 0)
    {
        done = 1;
        return 0;
    }
    if (! sounding && (int) (now - nextOn) >= 0)
    {
        sendChord (buffer, 0x90);
        sounding = 1;
        /* The release comes at four fifths of the interval: at 48000 Hz and 250 ms the interval is
           12000 frames, so the chord ends 9600 frames later. nextOn advances from itself, which
           keeps the grid steady. */
        nextOff = now + interval * 4 / 5;
        nextOn += interval;
    }
    return 0;
}

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        fprintf (stderr, "usage: %s CLIENT DESTINATION SECONDS [INTERVAL-MS]\n", argv[0]);
        return 2;
    }
    /* Passed through the environment because process reads the length only on its first cycle. */
    setenv ("CHORD_SECONDS", argv[3], 1);
    jack_client_t* c = jack_client_open (argv[1], JackNoStartServer, NULL);
    if (! c)
    {
        fprintf (stderr, "no jack server\n");
        return 1;
    }
    rate = jack_get_sample_rate (c);
    interval = (jack_nframes_t) ((double) rate * (argc > 4 ? atof (argv[4]) : 250.0) / 1000.0);
    out = jack_port_register (c, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback (c, process, c);
    /* JACK connects ports only for an active client, so activation comes first. */
    if (jack_activate (c) != 0 || jack_connect (c, jack_port_name (out), argv[2]) != 0)
    {
        fprintf (stderr, "cannot connect to %s\n", argv[2]);
        return 1;
    }
    while (! done)
        usleep (20000);
    /* Gives the cycle that set done, with its note-offs, time to go out before the client closes. */
    usleep (100000);
    jack_client_close (c);
    return 0;
}

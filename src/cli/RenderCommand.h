#pragma once

namespace tessarine {

// tessarine --render SETUP.tsn OUT.wav [--sounds DIR] [--rate HZ] [--tail-ms MS]
// Plays the setup's recorded performance through the engine in virtual time
// and writes the mix as a 16-bit stereo PCM WAV. Notes go to stderr. Returns
// the exit code: 0 on success, 1 when the setup cannot be read or the output
// cannot be written, 2 for bad arguments.
int RunRender(int argc, char** argv);

}  // namespace tessarine

/*
 * Runs the passthrough once and makes its HRESULT the exit status.
 */
#include "app/audio_passthrough.h"

int main(int, char*[], char*[]) { return ExitStatusFromResult(RunAudioPassthrough()); }

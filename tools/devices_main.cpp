/*
 * Runs the listing once and exits with 0 on success, 1 on failure.
 */
#include "tools/device_listing.h"

int main(int, char*[], char*[]) { return SUCCEEDED(ListAudioDevices()) ? 0 : 1; }

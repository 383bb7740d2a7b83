/*
 * Notes how many samples a growing recording holds, against the steady clock.
 */
#include <sys/stat.h>

#include <chrono>

#include "soak_recordings.h"

void NoteFileLength(const std::string& path, size_t bytesPerSample, std::vector<soak::RecordingNote>* notes) {
    struct stat file;
    // A file that is absent or still empty adds no note.
    if (stat(path.c_str(), &file) != 0 || file.st_size == 0) return;
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    notes->push_back({now, static_cast<double>(file.st_size) / static_cast<double>(bytesPerSample)});
}

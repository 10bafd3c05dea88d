#pragma once

// Stands in for the host's own window in the embedding example: an OpenGL ES 1
// context on a pbuffer of Mesa's surfaceless EGL platform (no display server),
// and the drawn frame saved as a PNG file.

// Opens the context with a width x height pbuffer and makes it current;
// false, after saying why on standard error, when that fails.
bool openWindow(int width, int height);

// Finishes drawing and writes the pbuffer to path as an 8-bit RGBA PNG, rows
// from the top down; false, after saying why on standard error, when that fails.
bool saveFrame(const char* path);

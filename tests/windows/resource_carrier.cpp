// An executable that carries the client's resources and does nothing, so that they can be read
// back before the client itself is built for Windows.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return 0;
}

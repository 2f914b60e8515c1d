/*
 * Starts the process by handing its instance to the global application object.
 */
#include <windows.h>

#include "launcher/ondalo_app.h"

namespace {
COndaloApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return theApp.Main(instance); }

/*
 * Entry point: passes the module instance to the application object's Main.
 */
#include <windows.h>

#include "app/tessaro_app.h"

namespace {
CTessaroApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return theApp.Main(instance); }

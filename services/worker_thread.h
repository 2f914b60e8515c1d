// The end of a worker thread started by a window: wait for it, close its handle.
#pragma once
#include <windows.h>

// Waits for a worker thread to end (handling sent messages meanwhile), closes its handle and
// clears it. A failed look at its exit code is said in a message box. A null handle is left alone.
void EndWorker(HANDLE& thread);

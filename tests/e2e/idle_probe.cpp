// A process that only waits, so a test can look for it by name and end it.
#include <windows.h>

int main() {
    ::Sleep(120000);  // ends by itself should a test leave it behind
    return 0;
}

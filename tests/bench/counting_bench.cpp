// Times the selection counting over one folder: the real counting code of the data selection
// page, as its worker runs it. Prints "files F folders D seconds S" of the fastest of the runs.
#include <windows.h>

#include <cstdio>
#include <string>

#include "pages/choose/selection_count.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: counting_bench FOLDER [RUNS]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    const int runs = argc > 2 ? _wtoi(argv[2]) : 3;
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    double best = 0;
    int64_t files = 0, folders = 0;
    for (int run = 0; run < runs; ++run) {
        CSelectionCount count;
        st_Drive drive;
        drive.rootPath = folder.substr(0, 3);
        count.drives = {drive};
        count.selectedFolders = {folder};
        count.RequestCount();
        LARGE_INTEGER start, end;
        ::QueryPerformanceCounter(&start);
        count.RunCount();
        ::QueryPerformanceCounter(&end);
        double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
        if (run == 0 || seconds < best) best = seconds;
        files = count.fileCount.load();
        folders = count.folderCount.load();
    }
    std::printf("files %lld folders %lld seconds %.6f\n", static_cast<long long>(files),
                static_cast<long long>(folders), best);
    return files > 0 ? 0 : 1;
}

// Times the selection counting over one folder against the plainest fast walk the system
// offers, on the same PC in the same run: the real counting code of the data selection page
// as its worker runs it, and a one-thread walk that lists each folder with the basic,
// large-fetch listing where the system has it (the classic listing otherwise), run in turns.
// Prints "ours files F seconds S" and "baseline files F seconds S" with the median times.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pages/choose/selection_count.h"

namespace {

// The listing levels and flags of the basic, large-fetch form (absent from older headers).
constexpr int kInfoBasic = 1;         // FindExInfoBasic
constexpr DWORD kLargeFetch = 2;      // FIND_FIRST_EX_LARGE_FETCH

using FindFirstEx = HANDLE(WINAPI*)(LPCWSTR, int, LPVOID, int, LPVOID, DWORD);

struct Baseline {
    FindFirstEx findFirstEx = nullptr;
    bool basicRefused = false;

    Baseline() {
        if (HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll"))
            findFirstEx = reinterpret_cast<FindFirstEx>(
                reinterpret_cast<void*>(::GetProcAddress(kernel, "FindFirstFileExW")));
    }

    HANDLE Open(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
        if (findFirstEx && !basicRefused) {
            HANDLE h = findFirstEx(pattern.c_str(), kInfoBasic, &data, 0 /* name match */, nullptr, kLargeFetch);
            if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_INVALID_PARAMETER) return h;
            basicRefused = true;  // an older system: the classic listing
        }
        return ::FindFirstFileW(pattern.c_str(), &data);
    }

    // Files and bytes below folder, one thread, folders kept on a stack.
    int64_t Walk(const std::wstring& folder, int64_t& bytes) {
        int64_t files = 0;
        std::vector<std::wstring> pending{folder};
        WIN32_FIND_DATAW data;
        while (!pending.empty()) {
            std::wstring current = std::move(pending.back());
            pending.pop_back();
            HANDLE h = Open(current + L"\\*", data);
            if (h == INVALID_HANDLE_VALUE) continue;
            do {
                const wchar_t* n = data.cFileName;
                if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) pending.push_back(current + L"\\" + n);
                } else {
                    ++files;
                    bytes += static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
                }
            } while (::FindNextFileW(h, &data));
            ::FindClose(h);
        }
        return files;
    }
};

double Seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end, const LARGE_INTEGER& frequency) {
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: counting_bench FOLDER [RUNS]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    const int runs = argc > 2 && _wtoi(argv[2]) > 0 ? _wtoi(argv[2]) : 5;
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    std::vector<double> ours, baseline;
    int64_t ourFiles = 0, baseFiles = 0, ourBytes = 0, baseBytes = 0;
    Baseline walk;
    for (int run = 0; run < runs; ++run) {
        // In turns, the first of each pair changing, so that neither always finds warmer caches.
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (run % 2 == 0);
            LARGE_INTEGER start, end;
            if (oursNow) {
                CSelectionCount count;
                st_Drive drive;
                drive.rootPath = folder.substr(0, 3);
                count.drives = {drive};
                count.selectedFolders = {folder};
                count.RequestCount();
                ::QueryPerformanceCounter(&start);
                count.RunCount();
                ::QueryPerformanceCounter(&end);
                ours.push_back(Seconds(start, end, frequency));
                ourFiles = count.fileCount.load();
                ourBytes = count.drives[0].selectedBytes;
            } else {
                int64_t bytes = 0;
                ::QueryPerformanceCounter(&start);
                baseFiles = walk.Walk(folder, bytes);
                ::QueryPerformanceCounter(&end);
                baseline.push_back(Seconds(start, end, frequency));
                baseBytes = bytes;
            }
        }
    }
    std::printf("ours files %lld seconds %.6f\n", static_cast<long long>(ourFiles), Median(ours));
    std::printf("baseline files %lld seconds %.6f\n", static_cast<long long>(baseFiles), Median(baseline));
    // Both walks must have met the same tree.
    if (ourFiles != baseFiles || ourBytes != baseBytes) {
        std::fprintf(stderr, "the walks disagree: %lld files %lld bytes against %lld files %lld bytes\n",
                     static_cast<long long>(ourFiles), static_cast<long long>(ourBytes),
                     static_cast<long long>(baseFiles), static_cast<long long>(baseBytes));
        return 1;
    }
    return ourFiles > 0 ? 0 : 1;
}

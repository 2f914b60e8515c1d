// Times one subnet search of the receiving PC from its start to the found sending PC.
//   discovery_bench.exe <batch size> [port]
// The own address and mask are those of the PC's interface, as the wizard finds them.
// Prints "found <address> in <milliseconds> ms" or "found nothing in <milliseconds> ms".
#include <cstdio>
#include <cstdlib>

#include "net/local_ip_scan.h"

int main(int argc, char** argv) {
    LocalIPScan scan;
    scan.batchSize = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 256;
    if (argc > 2) scan.firstPort = scan.lastPort = std::atoi(argv[2]);
    if (scan.FindLocalInterface() != kScanFinished) {
        std::printf("no usable interface\n");
        return 1;
    }
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    int status = scan.ScanSubnet();
    ::QueryPerformanceCounter(&end);
    const double ms = static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
    if (status != kScanFinished) {
        std::printf("search failed with status %d\n", status);
        return 1;
    }
    std::printf("found %s in %.1f ms\n", scan.foundAddresses.empty() ? "nothing" : scan.foundAddresses[0].c_str(), ms);
    std::fflush(stdout);
    return 0;
}

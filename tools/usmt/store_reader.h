// Reads the store record by record and checks every checksum on the way; anything that does
// not match is reported as a damaged store.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "crc32.h"
#include "store_format.h"
#include "tool_errors.h"

class StoreReader {
public:
    // Receives the data of a record piece by piece; anything but kToolOk stops the read.
    using DataSink = std::function<ToolError(const char* data, DWORD size, std::wstring& error)>;

    StoreReader() = default;
    ~StoreReader();
    StoreReader(const StoreReader&) = delete;
    StoreReader& operator=(const StoreReader&) = delete;

    // Opens the store and checks its header and trailer.
    ToolError Open(const std::wstring& path, std::wstring& error);
    uint64_t FileCount() const { return m_fileCount; }
    uint64_t TotalBytes() const { return m_totalBytes; }

    // The next record's description; atEnd after the last one. The data of the previous
    // record is checked first if ReadData was not called for it.
    ToolError Next(StoredFile& file, bool& atEnd, std::wstring& error);
    // Streams the current record's data to the sink and checks its checksum.
    ToolError ReadData(const DataSink& sink, std::wstring& error);
    // Checks that the records seen are exactly those the trailer names.
    ToolError Finish(std::wstring& error);

private:
    ToolError Damaged(std::wstring& error, const std::wstring& what);

    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::wstring m_path;
    uint64_t m_offset = 0;
    uint64_t m_recordsEnd = 0;
    uint64_t m_fileCount = 0;
    uint64_t m_totalBytes = 0;
    uint32_t m_recordsCrcExpected = 0;
    uint64_t m_seenFiles = 0;
    uint64_t m_seenBytes = 0;
    Crc32 m_recordsCrc;
    bool m_dataPending = false;
    StoredFile m_current;
    uint32_t m_currentHeaderCrc = 0;
};

// Reads the whole store once and reports whether it is intact.
ToolError VerifyStore(const std::wstring& path, std::wstring& error);

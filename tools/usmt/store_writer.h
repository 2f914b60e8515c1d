// Writes the store file by file, streaming each file's bytes through a fixed buffer.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "crc32.h"
#include "store_format.h"
#include "tool_errors.h"

class StoreWriter {
public:
    StoreWriter() = default;
    ~StoreWriter() { Abandon(); }
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Creates the file (replacing one that is there) and writes the header.
    bool Create(const std::wstring& path, std::wstring& error);
    // Appends one file read from source. kToolSourceUnreadable takes the record out again, so
    // the store stays whole; kToolStoreWrite means the store itself failed.
    ToolError AddFile(const StoredFile& file, HANDLE source, const std::function<void(uint64_t)>& onBytes,
                      std::wstring& error);
    // Writes the trailer and closes the file.
    bool Finish(std::wstring& error);
    // Closes and deletes an unfinished store.
    void Abandon();

private:
    bool WriteOut(const void* data, size_t size, std::wstring& error);
    void TruncateTo(uint64_t offset);

    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::wstring m_path;
    uint64_t m_offset = 0;
    uint64_t m_fileCount = 0;
    uint64_t m_totalBytes = 0;
    Crc32 m_recordsCrc;
};

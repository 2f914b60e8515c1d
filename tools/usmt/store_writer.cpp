/*
 * Writes a store in the layout of store_format.h in one pass: Create writes the header, each
 * AddFile appends one record, Finish appends the trailer, flushes and closes. m_offset counts the
 * bytes written, giving each record's start and the trailer's offset; the file count, total bytes
 * and records checksum build up across AddFile calls for the trailer. Abandon, also run by the
 * destructor, closes and deletes a store that Finish has not closed.
 */
#include "store_writer.h"

#include <vector>

#include "store_bytes.h"
#include "win_util.h"

bool StoreWriter::Create(const std::wstring& path, std::wstring& error) {
    m_path = path;
    // Share mode 0 keeps others from opening the store while it is written; CREATE_ALWAYS replaces
    // an existing file.
    m_file = ::CreateFileW(LongPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) {
        error = L"cannot create the store " + path + L": " + SystemMessage(::GetLastError());
        return false;
    }
    BytePacker header;
    header.Raw(kStoreMagic, sizeof(kStoreMagic));
    header.U32(kStoreVersion);
    header.U32(0);
    return WriteOut(header.bytes().data(), header.bytes().size(), error);
}

// Every write that moves m_offset goes through here, so m_offset stays equal to the length
// written.
bool StoreWriter::WriteOut(const void* data, size_t size, std::wstring& error) {
    if (!WriteAll(m_file, data, static_cast<DWORD>(size))) {
        error = L"cannot write the store " + m_path + L": " + SystemMessage(::GetLastError());
        return false;
    }
    m_offset += size;
    return true;
}

// Cuts the file back to the given offset and moves m_offset there, so the next record is written
// over the removed one.
void StoreWriter::TruncateTo(uint64_t offset) {
    LARGE_INTEGER pos{};
    pos.QuadPart = static_cast<LONGLONG>(offset);
    ::SetFilePointerEx(m_file, pos, nullptr, FILE_BEGIN);
    ::SetEndOfFile(m_file);
    m_offset = offset;
}

ToolError StoreWriter::AddFile(const StoredFile& file, HANDLE source, const std::function<void(uint64_t)>& onBytes,
                               std::wstring& error) {
    // Remembered so a record whose source cannot be read can be cut away again.
    const uint64_t recordStart = m_offset;
    BytePacker header;
    header.U32(kRecordTag);
    header.U32(static_cast<uint32_t>(file.account.size()));
    header.U32(static_cast<uint32_t>(file.path.size()));
    header.U32(file.attributes);
    header.U64(file.lastWriteTime);
    header.U64(file.size);
    BytePacker texts;
    texts.Text(file.account);
    texts.Text(file.path);
    Crc32 headerCrc;
    headerCrc.Add(header.bytes().data(), header.bytes().size());
    headerCrc.Add(texts.bytes().data(), texts.bytes().size());
    // The checksum covers the 32 bytes of fixed fields and the texts; appending it makes the
    // 36-byte fixed part the reader expects, followed by the texts.
    header.U32(headerCrc.Value());
    header.Raw(texts.bytes().data(), texts.bytes().size());
    if (!WriteOut(header.bytes().data(), header.bytes().size(), error)) return kToolStoreWrite;

    std::vector<char> buffer(kCopyChunk);
    Crc32 dataCrc;
    // Exactly file.size bytes are read: bytes past that are not stored, and a file that ends
    // sooner stops with an error.
    for (uint64_t left = file.size; left > 0;) {
        DWORD want = left < kCopyChunk ? static_cast<DWORD>(left) : kCopyChunk;
        DWORD got = 0;
        if (!::ReadFile(source, buffer.data(), want, &got, nullptr) || got == 0) {
            DWORD code = ::GetLastError();
            // A read that succeeds with zero bytes and leaves ERROR_SUCCESS as the last error is
            // reported as the file shrinking; otherwise the system message is used.
            error = got == 0 && code == ERROR_SUCCESS ? L"the file became shorter while it was read"
                                                      : SystemMessage(code);
            // The store then ends again at the previous record, so the capture can go on with the
            // next file.
            TruncateTo(recordStart);
            return kToolSourceUnreadable;
        }
        dataCrc.Add(buffer.data(), got);
        if (!WriteOut(buffer.data(), got, error)) return kToolStoreWrite;
        left -= got;
        onBytes(got);
    }
    // Only the data checksum goes to the file here; the pair feeds the records checksum in the
    // order the reader folds it.
    uint32_t crcs[2] = {headerCrc.Value(), dataCrc.Value()};
    if (!WriteOut(&crcs[1], 4, error)) return kToolStoreWrite;
    m_recordsCrc.Add(crcs, sizeof(crcs));
    ++m_fileCount;
    m_totalBytes += file.size;
    return kToolOk;
}

bool StoreWriter::Finish(std::wstring& error) {
    BytePacker trailer;
    trailer.Raw(kTrailerMagic, sizeof(kTrailerMagic));
    trailer.U64(m_fileCount);
    trailer.U64(m_totalBytes);
    // The trailer starts at m_offset, which the reader compares with the position it finds the
    // trailer at.
    trailer.U64(m_offset);
    trailer.U32(m_recordsCrc.Value());
    // Covers the 36 trailer bytes written so far.
    trailer.U32(Crc32Of(trailer.bytes().data(), trailer.bytes().size()));
    if (!WriteOut(trailer.bytes().data(), trailer.bytes().size(), error)) return false;
    // Flushed before closing, so data that cannot reach the disk is reported as a store write
    // failure.
    if (!::FlushFileBuffers(m_file)) {
        error = L"cannot write the store " + m_path + L": " + SystemMessage(::GetLastError());
        return false;
    }
    ::CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    return true;
}

// Returns at once when the handle is already closed, so after a successful Finish the destructor
// leaves the store in place.
void StoreWriter::Abandon() {
    if (m_file == INVALID_HANDLE_VALUE) return;
    ::CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    ::DeleteFileW(LongPath(m_path).c_str());
}

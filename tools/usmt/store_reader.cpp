/*
 * Reads a store written by StoreWriter and checks it layer by layer. Open checks the header mark
 * and version, then reads the trailer from the file's last 40 bytes and checks its checksum and
 * that its stored offset equals where it lies. Next walks the records from offset 16, checking
 * each one's bounds and header checksum; ReadData streams that record's data, checks its checksum
 * and folds the (header, data) checksum pair into a running records checksum. Calls go Open, then
 * Next (with or without ReadData) until atEnd, then Finish, which compares the counts, byte total
 * and records checksum with the trailer.
 */
#include "store_reader.h"

#include <cstring>
#include <vector>

#include "store_bytes.h"
#include "win_util.h"

StoreReader::~StoreReader() {
    if (m_file != INVALID_HANDLE_VALUE) ::CloseHandle(m_file);
}

ToolError StoreReader::Damaged(std::wstring& error, const std::wstring& what) {
    error = L"the store " + m_path + L" is damaged: " + what;
    return kToolStoreDamaged;
}

namespace {
// False when SetFilePointerEx fails; the offset is taken from the start of the file.
bool SeekTo(HANDLE file, uint64_t offset) {
    LARGE_INTEGER pos{};
    pos.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(file, pos, nullptr, FILE_BEGIN) != FALSE;
}
}  // namespace

ToolError StoreReader::Open(const std::wstring& path, std::wstring& error) {
    m_path = path;
    m_file = ::CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) {
        error = L"cannot open the store " + path + L": " + SystemMessage(::GetLastError());
        return kToolStoreDamaged;
    }
    LARGE_INTEGER size{};
    ::GetFileSizeEx(m_file, &size);
    // The smallest store is the 16-byte header plus the 40-byte trailer, so an empty store is
    // exactly 56 bytes.
    if (static_cast<uint64_t>(size.QuadPart) < kStoreHeaderSize + kTrailerSize)
        return Damaged(error, L"it is too short to be a store");

    char header[kStoreHeaderSize];
    if (!ReadExact(m_file, header, sizeof(header))) return Damaged(error, L"its header cannot be read");
    ByteUnpacker headerFields(header, sizeof(header));
    char magic[8];
    headerFields.Raw(magic, 8);
    if (std::memcmp(magic, kStoreMagic, 8) != 0) return Damaged(error, L"it does not begin with the store mark");
    if (headerFields.U32() != kStoreVersion) return Damaged(error, L"it has an unknown version");

    // The trailer is always the last 40 bytes; in a 56-byte empty store it starts at 16.
    uint64_t trailerAt = static_cast<uint64_t>(size.QuadPart) - kTrailerSize;
    char trailer[kTrailerSize];
    if (!SeekTo(m_file, trailerAt) || !ReadExact(m_file, trailer, sizeof(trailer)))
        return Damaged(error, L"its end cannot be read");
    ByteUnpacker fields(trailer, sizeof(trailer));
    fields.Raw(magic, 8);
    if (std::memcmp(magic, kTrailerMagic, 8) != 0) return Damaged(error, L"its end mark is missing (cut short?)");
    m_fileCount = fields.U64();
    m_totalBytes = fields.U64();
    m_recordsEnd = fields.U64();
    m_recordsCrcExpected = fields.U32();
    uint32_t trailerCrc = fields.U32();
    // The trailer checksum covers its first 36 bytes, everything before the checksum itself.
    if (trailerCrc != Crc32Of(trailer, kTrailerSize - 4)) return Damaged(error, L"its end record does not match its checksum");
    // The offset the trailer records must equal where it was found, so bytes added or cut between
    // the records and the trailer fail here; for an empty store both are 16.
    if (m_recordsEnd != trailerAt) return Damaged(error, L"its length does not match its end record");
    // The header's reserved word is read past without being checked.
    m_offset = kStoreHeaderSize;
    if (!SeekTo(m_file, m_offset)) return Damaged(error, L"it cannot be read");
    return kToolOk;
}

ToolError StoreReader::Next(StoredFile& file, bool& atEnd, std::wstring& error) {
    atEnd = false;
    // When the caller skipped the previous record's data, it is read through a sink that drops the
    // bytes, so the data checksum, records checksum and offset stay in step.
    if (m_dataPending) {
        ToolError skipped = ReadData([](const char*, DWORD, std::wstring&) { return kToolOk; }, error);
        if (skipped != kToolOk) return skipped;
    }
    // Bound checks keep m_offset from passing m_recordsEnd, so equality is the only end.
    if (m_offset == m_recordsEnd) {
        atEnd = true;
        return kToolOk;
    }
    if (m_recordsEnd - m_offset < kRecordHeaderSize) return Damaged(error, L"a record is cut short");
    char fixed[kRecordHeaderSize];
    if (!ReadExact(m_file, fixed, sizeof(fixed))) return Damaged(error, L"a record cannot be read");
    ByteUnpacker fields(fixed, sizeof(fixed));
    uint32_t tag = fields.U32();
    uint32_t accountChars = fields.U32();
    uint32_t pathChars = fields.U32();
    StoredFile next;
    next.attributes = fields.U32();
    next.lastWriteTime = fields.U64();
    next.size = fields.U64();
    uint32_t headerCrc = fields.U32();
    // All fixed fields are unpacked before any is checked; every failure returns before m_offset
    // moves.
    if (tag != kRecordTag) return Damaged(error, L"a record mark is missing");
    // A path needs at least one character, while the account may be empty for files outside
    // profiles.
    if (accountChars > kMaxStoredTextChars || pathChars == 0 || pathChars > kMaxStoredTextChars)
        return Damaged(error, L"a record has an impossible name length");
    // Both counts are at most 32767, so textBytes is at most 131068 and the sum cannot overflow.
    uint64_t textBytes = 2ull * (accountChars + pathChars);
    // First there must be room for the texts and the 4-byte data checksum, then the data must fit
    // what is left; written as subtractions, a huge size cannot overflow. Example: 100 bytes after
    // the fixed part with 10 characters of text allow a size of at most 100 - 20 - 4 = 76.
    if (m_recordsEnd - m_offset - kRecordHeaderSize < textBytes + 4 ||
        next.size > m_recordsEnd - m_offset - kRecordHeaderSize - textBytes - 4)
        return Damaged(error, L"a record is longer than the store");
    std::vector<char> texts(static_cast<size_t>(textBytes));
    if (!ReadExact(m_file, texts.data(), static_cast<DWORD>(texts.size())))
        return Damaged(error, L"a record's name cannot be read");
    Crc32 crc;
    crc.Add(fixed, kRecordHeaderSize - 4);
    crc.Add(texts.data(), texts.size());
    if (crc.Value() != headerCrc) return Damaged(error, L"a record's description does not match its checksum");
    ByteUnpacker names(texts.data(), texts.size());
    next.account = names.Text(accountChars);
    next.path = names.Text(pathChars);

    // Only the fixed part and texts are passed here; ReadData adds the data size plus 4.
    m_offset += kRecordHeaderSize + textBytes;
    m_current = next;
    m_currentHeaderCrc = headerCrc;
    m_dataPending = true;
    file = next;
    return kToolOk;
}

ToolError StoreReader::ReadData(const DataSink& sink, std::wstring& error) {
    // Cleared first, so a ReadData that fails part-way is not run again by the next Next.
    m_dataPending = false;
    std::vector<char> buffer(kCopyChunk);
    Crc32 crc;
    // A size of 0 skips the loop but still reads the 4-byte checksum.
    for (uint64_t left = m_current.size; left > 0;) {
        DWORD want = left < kCopyChunk ? static_cast<DWORD>(left) : kCopyChunk;
        if (!ReadExact(m_file, buffer.data(), want)) return Damaged(error, L"the data of " + m_current.path + L" cannot be read");
        crc.Add(buffer.data(), want);
        ToolError sinkResult = sink(buffer.data(), want, error);
        if (sinkResult != kToolOk) return sinkResult;
        left -= want;
    }
    uint32_t stored = 0;
    if (!ReadExact(m_file, &stored, 4)) return Damaged(error, L"the data of " + m_current.path + L" is cut short");
    if (stored != crc.Value()) return Damaged(error, L"the data of " + m_current.path + L" does not match its checksum");
    // The pair goes in the same order the writer used, so a record that is moved, repeated or lost
    // changes the records checksum.
    uint32_t pair[2] = {m_currentHeaderCrc, stored};
    m_recordsCrc.Add(pair, sizeof(pair));
    m_offset += m_current.size + 4;
    ++m_seenFiles;
    m_seenBytes += m_current.size;
    return kToolOk;
}

ToolError StoreReader::Finish(std::wstring& error) {
    // Fails both when the last record's data was never read and when reading stopped before the
    // trailer.
    if (m_dataPending || m_offset != m_recordsEnd) return Damaged(error, L"not every record was read");
    if (m_seenFiles != m_fileCount || m_seenBytes != m_totalBytes)
        return Damaged(error, L"it holds other files than its end record names");
    if (m_recordsCrc.Value() != m_recordsCrcExpected) return Damaged(error, L"its records do not match their checksum");
    return kToolOk;
}

// Calls Next alone, so each record's data is still checked through the skipping path in Next; the
// loop stops at the end or the first error, and Finish runs only when every step returned kToolOk.
ToolError VerifyStore(const std::wstring& path, std::wstring& error) {
    StoreReader reader;
    ToolError result = reader.Open(path, error);
    for (bool atEnd = false; result == kToolOk && !atEnd;) {
        StoredFile file;
        result = reader.Next(file, atEnd, error);
    }
    return result == kToolOk ? reader.Finish(error) : result;
}
